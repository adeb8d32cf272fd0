/*
 * Tests how a scanned list of points is cut at break points and given tangents there. The
 * fixture's lists go into every Prepare call and carry over from one call to the next, so mode 2
 * has to set up the breaks before modes 3 and 6 can add to them. The second suite repeats the run
 * on copies of a bent scan and compares breaks and tangents once each copy's motion is undone.
 * Positions in these lists count from 1.
 */
#include <gtest/gtest.h>

#include <optional>

#include "VKMCldCurveOnSupportAlgos.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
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
  // Loop index i lands at position i + 1: i = 40 gives the corner (40, 0) at 41, and i = 100 gives
  // (40, 60) at 101. The x of each vector equals its position, so a vector taken from the wrong
  // place shows up.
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

  // Must stay above _mesh, whose initializer uses it: members are built in order of declaration.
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
  // Tangents pile up over the calls. Mode 2 leaves two, for breaks 1 and 101, and mode 3 appends
  // three, so entries 3 to 5 belong to breaks 1, 41 and 101.
  ASSERT_EQ(_tangents.Size(), 5);
  EXPECT_TRUE(Near(_tangents[3], kSkewMotion * VKMMathVector(14, 0, 0), 1e-6));
  EXPECT_TRUE(_tangents[4].IsZero());
  EXPECT_TRUE(Near(_tangents[5], kSkewMotion * VKMMathVector(0, 21, 0), 1e-6));

  smoothing.Set("");
  // Appends three more tangents for the same breaks, entries 6 to 8. With the variable changed,
  // the two ends give (1, 0, 0) and (0, 1, 0) before the motion, not lengths 14 and 21.
  Algos::calculTangente(_mesh, _indices, _tangents, _points);
  EXPECT_TRUE(Near(_tangents[6], kSkewMotion * VKMMathVector(1, 0, 0), 1e-6));
  EXPECT_TRUE(Near(_tangents[8], kSkewMotion * VKMMathVector(0, 1, 0), 1e-6));

  VKMListValVKMMathPoint corners;
  Algos::PrepareScanToCurveConversion(_mesh, _points, corners);
  EXPECT_EQ(corners, _breakPoints);

  // The legs are straight: only rounding would tell their points from their chords.
  for (int more = 0; more < 3; ++more) EXPECT_EQ(Prepare(3), E_FAIL);
  // The failed calls must leave the breaks as they were.
  EXPECT_EQ(_indices, (VKMRawCollint{1, 41, 101}));
}

TEST_F(ScanBreaks, InsertAGivenPointOrRefuse) {
  // The lists are still empty, and mode 3 has no breaks to start from.
  EXPECT_EQ(Prepare(3), E_FAIL);
  ASSERT_EQ(Prepare(2), S_OK);
  EXPECT_EQ(Prepare(6, 70), S_OK);
  // Position 200 is past the 101 points: the call succeeds but adds no break, whereas position 0
  // is refused.
  EXPECT_EQ(Prepare(6, 200), S_OK);
  EXPECT_EQ(Prepare(6, 0), E_FAIL);
  EXPECT_EQ(_indices, (VKMRawCollint{1, 70, 101}));
  for (const VKMMathVector& vector : _breakVectors) EXPECT_EQ(vector, _vectors[70]);
  // Leaves 100 vectors for 101 points, so the two lists no longer pair up.
  _vectors.RemovePosition(1);
  EXPECT_EQ(Prepare(2), E_FAIL);
}

/// A scan of 141 points 1.5 apart: a leg, a corner of 120 degrees at 41, a leg, and from 81 a bend
/// of radius 30 out of their plane, tilted and off the origin. Its tangent at the end turns by 3
/// radians from the second leg towards z.
constexpr double kScanStep = 1.5;
const VKMMathVector kSecondLeg(std::cos(VKMPI / 3), std::sin(VKMPI / 3), 0);

VKMListValVKMMathPoint BentScan() {
  VKMListValVKMMathPoint scan;
  const VKMMathPoint bendStart = VKMMathPoint(40, 0, 0) + 40 * kSecondLeg;
  for (int i = 0; i <= 140; ++i) {
    VKMMathPoint point(std::min(i, 40), 0, 0);
    if (i > 40) point += std::min(i - 40, 40) * kSecondLeg;
    if (i > 80) {
      // The radius is 20 before scaling, so 1/20 radian a step keeps the points 1 apart along the
      // arc. The last step reaches (140 - 80) / 20 = 3 radians.
      const double angle = (i - 80) / 20.0;
      point = bendStart + 20 * std::sin(angle) * kSecondLeg +
              VKMMathVector(0, 0, 20 * (1 - std::cos(angle)));
    }
    scan.Append(kSkewMotion * (VKMMathPoint() + kScanStep * (point - VKMMathPoint())));
  }
  return scan;
}

TEST(ScanBreaksOnCopies, AreTheSameBreaksAndTangentsOnEveryCopy) {
  const ScopedEnvironment smoothing("CLD_TANGENTE_SMOOTH", "");
  const VKMListValVKMMathPoint scan = BentScan();
  const VKMMathVector startTangent = kSkewMotion * VKMMathVector(1, 0, 0);
  const VKMMathVector endTangent =
      kSkewMotion * (std::cos(3.0) * kSecondLeg + VKMMathVector(0, 0, std::sin(3.0)));
  // The mesh only lends its factory; its copies carry the motions.
  const ScopedFactory factory;
  std::optional<VKMRawCollint> firstIndices;
  std::vector<VKMMathVector> firstTangents;
  for (const MeshVariant& copy : InvarianceTableAndFar(Moved(GridMesh(4, 4, 60), kSkewMotion))) {
    SCOPED_TRACE(copy.name);
    VKMCldPolygon* const mesh = MakeMesh(factory, copy.mesh);
    VKMListValVKMMathPoint points, breakPoints;
    VKMListValVKMMathVector vectors, breakVectors, tangents;
    for (const VKMMathPoint& point : scan) {
      points.Append(copy.motion * point);
      vectors.Append(copy.motion * VKMMathVector(0, 0, 1));
    }
    VKMRawCollint indices, starts;
    int index = -1;
    // Mode 2 gives two breaks and each 3 adds one, so the calls append 2, 3, 4 and 5 tangents. The
    // last call's are entries 10 to 14.
    for (const int mode : {2, 3, 3, 3}) {
      EXPECT_EQ(
          Algos::PrepareScanToCurvesConversion(mesh, points, vectors, breakPoints, indices,
                                               breakVectors, tangents, starts, 0, 0, mode, index),
          S_OK);
    }
    EXPECT_EQ(indices[2], 41);
    VKMListValVKMMathPoint corners;
    Algos::PrepareScanToCurveConversion(mesh, points, corners);
    EXPECT_EQ(corners, (VKMListValVKMMathPoint{points[1], points[41], points[141]}));

    // The tangents of the last call, at its five breaks, as on the scan itself.
    const VKMMathTransformation back = *copy.motion.Inverse();
    // Undoing a motion that scales by s also divides a tangent's length by s, hence the factor
    // copy.scale: at scale 10 a unit tangent comes back 0.1 long and is restored to 1.
    std::vector<VKMMathVector> unturned;
    for (int i = tangents.Size() - 4; i <= tangents.Size(); ++i)
      unturned.push_back(copy.scale * (back * tangents[i]));
    EXPECT_TRUE(Near(unturned.front(), startTangent, 1e-6));
    EXPECT_TRUE(Near(unturned.back(), endTangent, 1e-3));
    // The first copy sets the reference that all later copies are held to.
    if (!firstIndices) {
      firstIndices = indices;
      firstTangents = unturned;
    }
    EXPECT_EQ(indices, *firstIndices);
    for (std::size_t i = 0; i < unturned.size(); ++i)
      EXPECT_TRUE(Near(unturned[i], firstTangents[i], 1e-5));
  }
}

}  // namespace
}  // namespace vkm::test
