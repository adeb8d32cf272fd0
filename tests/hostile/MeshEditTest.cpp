#include "VKMCldBasicMeshExtendOper.h"
#include "VKMCldBreakLinesOper.h"
#include "VKMCldConverterDiagnosis.h"
#include "VKMCldConverters.h"
#include "VKMCldPolyTrimOper.h"
#include "VKMCldQuickLightCompare.h"
#include "VKMCldSmartMeshExtendOper.h"
#include "VKMCldTopExcavationOper.h"
#include "VKMCldTopMeshMorphingOper.h"
#include "VKMCldTopPortage.h"
#include "VKMCldVertexTrimmer.h"
#include "VKMCldZLevelMeshOper.h"
#include "VKMPolyMesh_FillHole.h"
#include "VKMZqCloudPlanarSectionOper.h"
#include "VKMZqCloudPolygonCutOper.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/meshops/borders/VKMPolyGetHolesOper.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/VKMBody.h"
#include "tests/hostile/HostileInputs.h"

namespace vkm::test {
namespace {

VKMMathPlane CrossPlane(const HostileInput& in) {
  return {{0.3 * in.size, 0.2 * in.size, 0.1 * in.size}, VKMMathVector(1, 2, 3)};
}

/// The mean of the finite points, above which operators find the mesh.
VKMMathPoint CentreOf(const HostileInput& in) {
  VKMMathVector sum;
  int finite = 0;
  for (const VKMMathPoint& point : in.points) {
    if (!point.IsFinite()) continue;
    sum += point.AsVector();
    ++finite;
  }
  return VKMMathPoint(sum / std::max(finite, 1));
}

TEST(Hostile, HoleFilling) {
  ForEachHostileInput([](HostileInput& in) {
    const VKMRef<VKMIPolyMesh> mesh = in.mesh ? in.mesh->GetPolyMesh() : nullptr;
    VKMRawCollint loop{1, 2, 3, 4};
    if (mesh) {
      VKMPolyGetHolesOper finder(*mesh);
      if (SUCCEEDED(finder.Run()) && finder.GetNbHoles() > 0) loop = finder.GetHole(1);
    }
    VKMPolyMesh_FillHole filler(mesh);
    if (FAILED(filler.FillHole(loop))) {
      EXPECT_NE(filler.GetError(), 0);
      return;
    }
    VKMIPolyMesh* patch = nullptr;
    filler.GetMesh2D_Refine(patch);
    ASSERT_NE(patch, nullptr);
    for (int vertex = loop.Size() + 1; vertex <= patch->GetNbVertices(); ++vertex) {
      EXPECT_TRUE(patch->GetVertexPosition(vertex).IsFinite());
    }
  });
}

TEST(Hostile, ConversionAndPlaneCut) {
  ForEachHostileInput([](HostileInput& in) {
    for (VKMCldBody* body : {in.meshBody, in.scanBody, in.cloudBody}) {
      VKMCldConverterDiagnosis report;
      VKMListPtrVKMPolyBody bodies;
      VKMCldConverters::ConvertCldToPolyBody(body, bodies, &report, false);
      for (VKMPolyBody* converted : bodies) {
        VKMCldConverters::ConvertPolyToVKMBody(in.factory, converted, &report);
        converted->Release();
      }

      VKMZqCloudPolygonCutOper cutter(body);
      const VKMMathPlane plane = CrossPlane(in);
      cutter.Run(&plane);
      cutter.InitGetResult();
      for (int count = 0; const float* xyz = cutter.GetResult(count);) {
        EXPECT_TRUE(std::all_of(xyz, xyz + 3 * count, [](float c) { return std::isfinite(c); }));
      }
    }
    VKMZqCloudPlanarSectionOper section(static_cast<float>(0.05 * in.size), in.Floats(),
                                        in.Count());
    const VKMMathPlane plane = CrossPlane(in);
    section.SetPlane(&plane);
    section.Run();
    for (int count = 0; const float* xyz = section.GetResult(count);) {
      EXPECT_TRUE(std::all_of(xyz, xyz + 3 * count, [](float c) { return std::isfinite(c); }));
    }
  });
}

TEST(Hostile, Terrain) {
  ForEachHostileInput(
      [](HostileInput& in) {
        VKMCldZLevelMeshOper levels(
            VKMGeoFactoryProtected::GetFactoryProtectedInterface(in.factory));
        levels.SetScan(in.scanBody);
        VKMCldPolygon* terrain = nullptr;
        if (SUCCEEDED(levels.Run(terrain))) {
          EXPECT_TRUE(HasFinitePoints(terrain));
        }

        VKMCldTopExcavationOper excavation(in.factory);
        excavation.SetParam(0.1 * in.size, 0.5, 0.05 * in.size, 0);
        EXPECT_TRUE(HasFinitePoints(excavation.Run(in.scanBody, nullptr)));

        // Break lines edit the mesh that they are given.
        VKMCldBreakLinesOper lines;
        lines.LoadMesh(in.mesh);
        lines.Run(in.scanBody);
      },
      Inputs::MayBeEdited);
}

TEST(Hostile, Morphing) {
  ForEachHostileInput([](HostileInput& in) {
    const VKMMathPoint centre = CentreOf(in);
    const double summit[] = {centre.x, centre.y, centre.z + 0.2 * in.size};
    const double down[] = {0, 0, -1};
    VKMListPtrVKMGeometry targets;
    targets.Append(VKMCldTopPortage::CreateTopPoint(in.factory, nullptr, summit));
    VKMListPtrVKMGeometry limits;
    // The second round adds the points of the scan as a limit.
    for (const unsigned char isWanted : {0, 1}) {
      VKMCldTopMeshMorphingOper morphing(in.factory, nullptr, in.meshBody, VKMFDFSmoothPropagation,
                                         limits, targets, true, down);
      morphing.InsertTargetPoints(isWanted);
      morphing.InsertLimitPoints(isWanted);
      morphing.Run();
      EXPECT_TRUE(HasFinitePoints(morphing.GetResult()));
      if (in.scanBody) limits.Append(in.scanBody);
    }
  });
}

TEST(Hostile, Trimming) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldVertexTrimmer trimmer(in.factory);
    trimmer.LoadMesh(in.mesh);
    trimmer.LoadLimitLine(in.scanBody);
    double target[3];
    CentreOf(in).CopyTo(target);
    trimmer.LoadTargetPoints(1, target);
    if (trimmer.Run()) {
      int* vertices = nullptr;
      const int count = trimmer.GetInternalVertices(vertices);
      for (int i = 0; i < count; ++i) EXPECT_GE(vertices[i], 1);
    }
  });
  // The curve trim cuts the mesh in place.
  ForEachHostileInput(
      [](HostileInput& in) {
        if (!in.mesh) return;
        VKMCldPolyTrimOper curves(in.mesh, &in.factory->GetTolerance());
        curves.AddTrimPoints(VKMMathSetOfPoints(in.points));
        if (curves.Run() == 0) curves.GetNbComponents();
      },
      Inputs::MayBeEdited);
}

TEST(Hostile, ComparisonAndExtension) {
  ForEachHostileInput(
      [](HostileInput& in) {
        VKMCldQuickLightCompare comparison;
        if (comparison.SetMesh_Data(in.mesh, 0.01, in.mesh, 0.01) == 0) {
          int count = 0, farCount = 0, farTriangleCount = 0;
          float *distances = nullptr, *vectors = nullptr;
          int *farPoints = nullptr, *farTriangles = nullptr;
          comparison.GetDistance_Ref_Src(0.1, count, distances, vectors, farCount, farPoints,
                                         farTriangleCount, farTriangles);
          for (int i = 0; i < count; ++i) EXPECT_TRUE(std::isfinite(distances[i]));
          delete[] distances;
          delete[] vectors;
          delete[] farPoints;
          delete[] farTriangles;
        }

        if (!in.mesh) return;
        VKMCldSmartMeshExtendOper smart(in.mesh);
        smart.SetExtendRatio(0.1);
        int unused = 0;
        if (smart.Extend(unused)) {
          int status = 0;
          EXPECT_TRUE(HasFinitePoints(smart.GetResultPolygon(status)));
        }
        // The basic extension edits the mesh in place.
        VKMCldBasicMeshExtendOper basic;
        VKMRawCollint selection;
        basic.LoadMesh(in.meshBody, selection);
        basic.Extend(0.1 * in.size);
      },
      Inputs::MayBeEdited);
}

}  // namespace
}  // namespace vkm::test
