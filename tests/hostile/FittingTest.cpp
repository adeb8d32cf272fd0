/*
 * Feeds the rows of ForEachHostileInput to the code that recognises shapes and measures them:
 * primitive detection, segmentation, oriented boxes, octrees, curvatures and colour maps.
 * Tolerances and cell sizes are mostly fractions of the row's size, so that they follow the scale
 * of the geometry. Refusing a row is accepted. Once an operator reports success, the values
 * checked must be finite or within their range, and the outputs are not read before that.
 */
#include <functional>
#include <memory>

#include "VKMCldCSMCurvatures.h"
#include "VKMCldCone.h"
#include "VKMCldCurvatureMap.h"
#include "VKMCldCurvatures.h"
#include "VKMCldCylinder.h"
#include "VKMCldMeshSegmentOper.h"
#include "VKMCldOctree.h"
#include "VKMCldOctreeOper.h"
#include "VKMCldOrientedBoundingBoxOper.h"
#include "VKMCldPlane.h"
#include "VKMCldPrimDetectOctreeOper.h"
#include "VKMCldSegmentAttr.h"
#include "VKMCldSegmentByISOCurvature.h"
#include "VKMCldSphere.h"
#include "VKMCldTorus.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"
#include "platform/model/VKMTopData.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/CapturedOutput.h"

namespace vkm::test {
namespace {

// Reads exactly three floats, so the pointer must lead to a whole point or vector.
bool IsFinite(const float* xyz) {
  return std::isfinite(xyz[0]) && std::isfinite(xyz[1]) && std::isfinite(xyz[2]);
}

TEST(Hostile, SeededDetection) {
  ForEachHostileInput([](HostileInput& input) {
    for (VKMCldBody* body : {input.cloudBody, input.meshBody}) {
      if (!body) continue;
      VKMCldOctreeOper builder;
      // The octree has to be built and attached before a detector is set up on the body. It is
      // made once per body and serves all five algorithms.
      builder.BuildOctree(body, input.size / 8);
      builder.AttachOctree(body);
      for (const int algorithm : {0, 1, 2, 3, 4}) {
        VKMCldPrimDetectOctreeOper detector;
        detector.SetAlgo(VKMCldPrimDetectOper::Algorithm(algorithm));
        detector.SetDistError(input.size / 100);
        if (!detector.Init(body)) continue;
        // Seeds count from 1. A body of 100 points gets seed 51, and one with a single point gets
        // 0 + 1 = 1. An empty body that passes Init also gets 1, which is then past its end.
        detector.SetSeed(body->GetPointCount() / 2 + 1);
        float centre[3], base[3], axis[3], radius = 0, error = 0;
        double height = 0, sphereRadius = 0, angle = 0;
        // The Best call does the search and the Get call reads the shape it found, so the order
        // matters. The && keeps a failed search from being read.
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
    // Without a mesh nothing is loaded, yet the queries below still run, so the operator also has
    // to answer while it is empty.
    if (input.mesh) curvatures->LoadMesh(input.mesh);
    // The first, a middle and the last vertex. For a count of 0 this gives 1, 0 and 0, and for a
    // count of 1 it gives 1, 0 and 1, so numbers outside the mesh are asked for as well.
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
      // The detector is a local that the call below only borrows: it is gone at the end of this
      // block. Nothing is asserted about the outcome, so what counts is that the call comes back
      // and leaves the row unchanged.
      VKMPolyDetectPrimitivesInCloud detector(input.Count(), input.Doubles());
      VKMPolyDetectPrimitivesInCloud* pointer = &detector;
      VKMCldMeshSegmentOper::AutoDetectPrimitiveInCloud(input.cloudBody, input.factory, nullptr,
                                                        pointer, input.size / 50, 0, 0, 0, 0);
    }
    VKMListPtrVKMGeometry geometries;
    for (VKMCldBody* body : {input.cloudBody, input.meshBody}) {
      // Null bodies are left out, so the null row tests a box around an empty list.
      // BoxesAndCurvatures puts the pointers in unchecked instead.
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

using MakePrimitive = std::function<std::unique_ptr<VKMCldPrimitive>(VKMCldBody&)>;

// Wraps the constructor of one model type in a common signature, so that a single array can hold
// makers for unrelated types and the test can loop over them.
template <class Model>
MakePrimitive Maker() {
  return [](VKMCldBody& body) { return std::make_unique<Model>(body); };
}

TEST(Hostile, PrimitiveModels) {
  const MakePrimitive makers[] = {Maker<VKMCldPlane>(), Maker<VKMCldSphere>(),
                                  Maker<VKMCldCylinder>(), Maker<VKMCldCone>(),
                                  Maker<VKMCldTorus>()};
  ForEachHostileInput([&](HostileInput& in) {
    if (!in.cloudBody) return;
    for (const MakePrimitive& make : makers) {
      const std::unique_ptr<VKMCldPrimitive> model = make(*in.cloudBody);
      // A new copy for each model, because the buffer is handed over as writable. Whatever one
      // model does to it cannot reach the next model or the row.
      std::vector<double> xyz = in.doubles;
      // An empty vector may still return a pointer that is not null from data(), so null is passed
      // explicitly when there are no coordinates.
      if (!model->InitEquation(in.Count(), xyz.empty() ? nullptr : xyz.data())) continue;
      EXPECT_TRUE(model->Center().IsFinite() && model->Axis().IsFinite());
      double first = 0, second = 0, third = 0, fourth = 0;
      if (model->GetDeviationValues(first, second, third, fourth)) {
        // One check on the sum covers all four values: a NaN or an infinity in any of them makes
        // the sum NaN or infinite.
        EXPECT_TRUE(std::isfinite(first + second + third + fourth));
      }
    }
  });
}

TEST(Hostile, BoxesAndCurvatures) {
  ForEachHostileInput([](HostileInput& in) {
    // One list for the mesh body and one for the cloud, each with a single entry. For the null row
    // that entry is a null pointer.
    for (VKMListPtrVKMGeometry geometries :
         {VKMListPtrVKMGeometry{in.meshBody}, VKMListPtrVKMGeometry{in.cloud}}) {
      VKMCldOrientedBoundingBoxOper box(geometries);
      if (!box.Run()) continue;
      double low[3], high[3];
      box.GetMin(low);
      box.GetMax(high);
      EXPECT_TRUE(VKMMathPoint(low).IsFinite() && VKMMathPoint(high).IsFinite() &&
                  box.GetBarycenter().IsFinite());
    }

    VKMCldCurvatures curvatures(in.Count(), in.Floats());
    double first = 0, second = 0;
    VKMMathVector firstDirection, secondDirection, normal;
    if (curvatures.Run({0.1, 0.2, 1}, first, second, firstDirection, secondDirection, normal)) {
      EXPECT_TRUE(std::isfinite(first + second) && firstDirection.IsFinite() &&
                  secondDirection.IsFinite() && normal.IsFinite());
    }

    const std::unique_ptr<VKMCldCSMCurvatures> onMesh(VKMCldCSMCurvatures::NewOper());
    onMesh->LoadMesh(in.mesh);
    // Every fifth vertex is enough of a sample: a count of 12 gives vertices 1, 6 and 11. An empty
    // row skips the loop.
    for (int vertex = 1; vertex <= in.Count(); vertex += 5) {
      // One array for two vectors: the first direction goes to elements 0 to 2, the second to 3 to
      // 5.
      double directions[6] = {};
      if (onMesh->GetCurvatures(vertex, in.size / 5, first, second, directions, directions + 3) ==
          0) {
        EXPECT_TRUE(std::isfinite(first + second) && VKMMathPoint(directions).IsFinite());
      }
    }

    VKMCldSegmentByISOCurvature segmenter;
    segmenter.LoadMesh(in.mesh);
    double least = 0, most = 0;
    segmenter.GetMinMaxCurvatures(in.size / 5, VKMCldCSMCurvatures::Mean, least, most);
    // The limit is the largest curvature just measured, so the measuring has to come first. If
    // nothing was written, it is still 0.
    segmenter.Run(most);
    // Zones are numbered from 1, and none can have more triangles than the whole mesh.
    for (int zone = 1; zone <= segmenter.GetNbSharpZones(); ++zone) {
      int* triangles = nullptr;
      EXPECT_LE(segmenter.GetTrianglesOfSharpZone(zone, triangles), in.mesh->GetTriangleCount());
    }
  });
}

TEST(Hostile, Octrees) {
  using Strategy = VKMCldOctree::Strategy;
  ForEachHostileInput([](HostileInput& in) {
    for (const Strategy::Mode mode :
         {Strategy::CountAndSize, Strategy::CountOrSize, Strategy::SizeOnly, Strategy::CountOnly}) {
      VKMCldOctree octree;
      octree.Build(
          in.cloudBody,
          {.maxPointCount = 4, .minSize = in.size / 8, .maxSize = in.size / 4, .mode = mode});
      if (!octree.Root()) continue;
      EXPECT_TRUE(std::isfinite(octree.RootSize()));
      // Coincident points stay together however often a cell is divided. A rule that goes by the
      // number of points would never be met for them, so the depth limit has to end the division.
      EXPECT_LE(octree.GetInfo().Height(), VKMCldOctree::kMaxDepth);
    }
  });
}

TEST(Hostile, CurvatureColours) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldCurvatureMap map(in.mesh);
    std::map<int, std::array<double, 3>> colours;
    if (!map.ComputeMapAndGetColor(colours)) return;
    for (const auto& [vertex, rgb] : colours) {
      // NaN fails both comparisons, so this also catches a channel that is not a number.
      for (const double channel : rgb) EXPECT_TRUE(channel >= 0 && channel <= 1) << vertex;
    }
  });
}

TEST(Hostile, SegmentForms) {
  ForEachHostileInput([](HostileInput& in) {
    VKMTopData data;
    EXPECT_TRUE(
        HasFinitePoints(VKMCldMeshSegmentOper::RunPartitionOper(in.factory, &data, in.mesh)));

    // A form that is recognised is a measure of the segment.
    if (!in.mesh) return;
    // Kind 0 goes through the quadric function, the others through the general one. The attribute
    // is written to in.mesh itself, which the check for changed input does not notice, as it
    // compares only points and triangles.
    for (const int kind : {0, 1, 2, 4}) {
      if (kind == 0) {
        VKMCldMeshSegmentOper::UpdatePolygonAttrWithQuadricOper(in.mesh, &data);
      } else {
        VKMCldMeshSegmentOper::UpdatePolygonAttr(in.factory, &data, in.mesh, nullptr, kind);
      }
      const VKMCldSegmentAttr* form = VKMCldSegmentAttr::GetSegmentAttr(in.mesh, 0);
      int type = 0;
      // The comma operator fills in the type before it is compared. Forms of type 0 and 9 are
      // passed over, and their measures are not read.
      if (!form || (form->GetType(type), type == 0 || type == 9)) continue;
      VKMMathVector axis;
      VKMMathPoint first, second;
      double radius1 = 0, radius2 = 0;
      form->GetAxis1(axis);
      form->GetCenter1(first);
      form->GetCenter2(second);
      form->GetRad1(radius1);
      form->GetRad2(radius2);
      EXPECT_TRUE(axis.IsFinite() && first.IsFinite() && second.IsFinite() &&
                  std::isfinite(radius1 + radius2))
          << "type " << type;
    }
  });
}

}  // namespace
}  // namespace vkm::test
