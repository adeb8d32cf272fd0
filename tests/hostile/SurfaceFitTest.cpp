#include <cmath>
#include <cstdlib>

#include "VKMBvqPowerFit.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/EdgeShapes.h"

namespace vkm::test {
namespace {

TEST(Hostile, PowerFit) {
  ForEachHostileInput([](HostileInput& input) {
    // A square about the first finite point, as large as the points, and no boundary at all.
    VKMMathPoint centre;
    for (const VKMMathPoint& point : input.points)
      if (point.IsFinite()) {
        centre = point;
        break;
      }
    const double half = input.size / 2;
    const VKMMathPoint corners[] = {
        centre + VKMMathVector(-half, -half, 0), centre + VKMMathVector(half, -half, 0),
        centre + VKMMathVector(half, half, 0), centre + VKMMathVector(-half, half, 0)};
    VKMListPtrVKMCell square, faces;
    VKMRawCollint codes;
    for (int i = 0; i < 4; ++i) {
      square.Append(
          static_cast<VKMCell*>(MakeLineEdge(input.factory, corners[i], corners[(i + 1) % 4])));
      faces.Append(nullptr);
      codes.Append(i % 2);
    }
    for (const bool hasBoundary : {true, false}) {
      for (const bool fromMesh : {true, false}) {
        VKMBvqPowerFit fit(input.factory, nullptr);
        fit.SetG0Points(0.01 * input.size);
        fit.SetG0GlobalCourbes(0.001 * input.size);
        fit.SetAlgoQualite(1);
        if (fromMesh)
          fit.SetPolygon(input.mesh);
        else
          fit.SetCloudOfPoints(const_cast<float*>(input.Floats()), input.Count());
        if (hasBoundary) fit.SetCurves(square, faces, codes, 1);
        VKMBody* body = nullptr;
        VKMFace* face = nullptr;
        if (fit.MakeFace(body, face) != 0) {
          EXPECT_FALSE(face || body);
          continue;
        }
        ASSERT_TRUE(face && face->GetSurface());
        const VKMSurface& surface = *face->GetSurface();
        EXPECT_TRUE(surface.EvalPoint(surface.GetLimits().At(0.5, 0.5)).IsFinite());
        double largest = 0, mean = 0, deviation = 0;
        fit.GetErreurStatistique(largest, mean, deviation);
        EXPECT_TRUE(std::isfinite(largest) && std::isfinite(mean) && std::isfinite(deviation));
        int* indices = nullptr;
        int count = 0;
        double percent = 0;
        fit.GetErreurSupValue(0.0, indices, count, percent);
        std::free(indices);
      }
    }
  });
}

}  // namespace
}  // namespace vkm::test
