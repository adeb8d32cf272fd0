#include <memory>

#include "VKMCldCSMCurvatures.h"
#include "VKMCldMeshSegmentOper.h"
#include "VKMCldOctreeOper.h"
#include "VKMCldOrientedBoundingBoxOper.h"
#include "VKMCldPrimDetectOctreeOper.h"
#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"
#include "platform/model/VKMTopData.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/CapturedOutput.h"

namespace vkm::test {
namespace {

bool IsFinite(const float* xyz) {
  return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

TEST(Hostile, SeededDetection) {
  ForEachHostileInput([](HostileInput& input) {
    for (VKMCldBody* body : {input.cloudBody, input.meshBody}) {
      if (!body) continue;
      VKMCldOctreeOper builder;
      builder.BuildOctree(body, input.size / 8);
      builder.AttachOctree(body);
      for (const int algorithm : {0, 1, 2, 3, 4}) {
        VKMCldPrimDetectOctreeOper detector;
        detector.SetAlgo(VKMCldPrimDetectOper::Algorithm(algorithm));
        detector.SetDistError(input.size / 100);
        if (!detector.Init(body)) continue;
        detector.SetSeed(body->GetPointCount() / 2 + 1);
        float centre[3], base[3], axis[3], radius = 0, error = 0;
        double height = 0, sphereRadius = 0, angle = 0;
        if (detector.BestCylinder() && detector.GetCylinder(centre, axis, radius, error)) {
          EXPECT_TRUE(IsFinite(centre) && IsFinite(axis) && std::isfinite(radius));
        }
        if (detector.BestSphere() && detector.GetSphere(centre, sphereRadius)) {
          EXPECT_TRUE(IsFinite(centre) && std::isfinite(sphereRadius));
        }
        if (detector.BestCone() &&
            detector.GetCone(centre, base, axis, height, sphereRadius, angle)) {
          EXPECT_TRUE(IsFinite(centre) && IsFinite(base) && std::isfinite(angle));
        }
        VKMMathPoint corners[4];
        if (detector.BestPlane() &&
            detector.GetPlane(corners[0], corners[1], corners[2], corners[3])) {
          for (const VKMMathPoint& corner : corners) EXPECT_TRUE(corner.IsFinite());
        }
      }
    }
  });
}

TEST(Hostile, MeshSegmentation) {
  const CapturedOutput output;
  ForEachHostileInput([](HostileInput& input) {
    VKMTopData data;
    VKMCldBody* segments =
        VKMCldMeshSegmentOper::RunPartitionOper(input.factory, &data, input.mesh);
    EXPECT_TRUE(!input.mesh || !segments || segments->GetCellCount() >= 0);

    const std::unique_ptr<VKMCldCSMCurvatures> curvatures{VKMCldCSMCurvatures::NewOper()};
    if (input.mesh) curvatures->LoadMesh(input.mesh);
    for (const int vertex : {1, input.Count() / 2, input.Count()}) {
      double first = 0, second = 0, firstDirection[3] = {}, secondDirection[3] = {};
      if (curvatures->GetCurvatures(vertex, input.size / 4, first, second, firstDirection,
                                    secondDirection) == 0) {
        EXPECT_TRUE(std::isfinite(first) && std::isfinite(second));
      }
    }
  });
}

TEST(Hostile, CloudPrimitivesAndBoxes) {
  const CapturedOutput output;
  ForEachHostileInput([](HostileInput& input) {
    if (input.cloudBody) {
      VKMPolyDetectPrimitivesInCloud detector(input.Count(), input.Doubles());
      VKMPolyDetectPrimitivesInCloud* pointer = &detector;
      VKMCldMeshSegmentOper::AutoDetectPrimitiveInCloud(input.cloudBody, input.factory, nullptr,
                                                        pointer, input.size / 50, 0, 0, 0, 0);
    }
    VKMListPtrVKMGeometry geometries;
    for (VKMCldBody* body : {input.cloudBody, input.meshBody}) {
      if (body) geometries.Append(body);
    }
    VKMCldOrientedBoundingBoxOper box(geometries);
    if (box.Run()) {
      double low[3], high[3];
      box.GetMin(low);
      box.GetMax(high);
      EXPECT_TRUE(box.GetBarycenter().IsFinite());
      EXPECT_TRUE(VKMMathPoint(low).IsFinite() && VKMMathPoint(high).IsFinite());
    }
  });
}

}  // namespace
}  // namespace vkm::test
