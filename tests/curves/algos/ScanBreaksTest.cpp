#include <gtest/gtest.h>

#include "VKMCldCurveOnSupportAlgos.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Algos = VKMCldCurveOnSupportAlgos;

/// An L of 101 points with its corner at 41.
class ScanBreaks : public testing::Test {
protected:
  ScanBreaks() {
    for (int i = 0; i <= 100; ++i) {
      _points.Append(kSkewMotion * VKMMathPoint(std::min(i, 40), std::max(i - 40, 0), 0));
      _vectors.Append(VKMMathVector(i + 1, 0, 0));
    }
  }

  HRESULT Prepare(int mode, int index = -1) {
    return Algos::PrepareScanToCurvesConversion(_mesh, _points, _vectors, _breakPoints, _indices,
                                                _breakVectors, _tangents, _starts, 0, 0, mode,
                                                index);
  }

  ScopedFactory _factory;
  VKMCldPolygon* _mesh = MakeMesh(_factory, GridMesh(1, 1));
  VKMListValVKMMathPoint _points, _breakPoints;
  VKMListValVKMMathVector _vectors, _breakVectors, _tangents;
  VKMRawCollint _indices, _starts;
};

TEST_F(ScanBreaks, BreakAtTheCornerAndFollowTheLegs) {
  const ScopedEnvironment smoothing("CLD_TANGENTE_SMOOTH", nullptr);
  ASSERT_EQ(Prepare(2), S_OK);
  ASSERT_EQ(Prepare(3), S_OK);
  EXPECT_EQ(_indices, (VKMRawCollint{1, 41, 101}));
  EXPECT_EQ(_starts, VKMRawCollint{1});
  EXPECT_EQ(_breakPoints[2], _points[41]);
  ASSERT_EQ(_tangents.Size(), 5);
  EXPECT_TRUE(Near(_tangents[3], kSkewMotion * VKMMathVector(14, 0, 0), 1e-6));
  EXPECT_TRUE(_tangents[4].IsZero());
  EXPECT_TRUE(Near(_tangents[5], kSkewMotion * VKMMathVector(0, 21, 0), 1e-6));

  smoothing.Set("");
  Algos::calculTangente(_mesh, _indices, _tangents, _points);
  EXPECT_TRUE(Near(_tangents[6], kSkewMotion * VKMMathVector(1, 0, 0), 1e-6));
  EXPECT_TRUE(Near(_tangents[8], kSkewMotion * VKMMathVector(0, 1, 0), 1e-6));

  VKMListValVKMMathPoint corners;
  Algos::PrepareScanToCurveConversion(_mesh, _points, corners);
  EXPECT_EQ(corners, _breakPoints);

  // The legs are straight: only rounding would tell their points from their chords.
  for (int more = 0; more < 3; ++more) EXPECT_EQ(Prepare(3), E_FAIL);
  EXPECT_EQ(_indices, (VKMRawCollint{1, 41, 101}));
}

TEST_F(ScanBreaks, InsertAGivenPointOrRefuse) {
  EXPECT_EQ(Prepare(3), E_FAIL);
  ASSERT_EQ(Prepare(2), S_OK);
  EXPECT_EQ(Prepare(6, 70), S_OK);
  EXPECT_EQ(Prepare(6, 200), S_OK);
  EXPECT_EQ(Prepare(6, 0), E_FAIL);
  EXPECT_EQ(_indices, (VKMRawCollint{1, 70, 101}));
  for (const VKMMathVector& vector : _breakVectors) EXPECT_EQ(vector, _vectors[70]);
  _vectors.RemovePosition(1);
  EXPECT_EQ(Prepare(2), E_FAIL);
}

}  // namespace
}  // namespace vkm::test
