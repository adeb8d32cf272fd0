/*
 * Runs operators that cut, fill, trim, extend, compare, convert and remesh meshes on the rows of
 * ForEachHostileInput, and checks that successful results hold only finite points. Tests that pass
 * Inputs::MayBeEdited let operators change the row's mesh in place; the others leave the row to be
 * checked as untouched. Many tests use each operator twice, once with the row as the mesh and once
 * with a sound plate as the mesh and the row as the tool. Results that can only copy points are
 * excused where the row itself is not finite, or are compared by their number of such points.
 */
#include <memory>

#include "VKMBvqAlgoServices.h"
#include "VKMCldBasicMeshExtendOper.h"
#include "VKMCldBooleanOper.h"
#include "VKMCldBreakLinesOper.h"
#include "VKMCldConverterDiagnosis.h"
#include "VKMCldConverters.h"
#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldMeshTrimmer.h"
#include "VKMCldNetworkOperServices.h"
#include "VKMCldPolyBodyBuilder.h"
#include "VKMCldPolyTrimOper.h"
#include "VKMCldQuickLightCompare.h"
#include "VKMCldRoughOffsetOper.h"
#include "VKMCldSmartMeshExtendOper.h"
#include "VKMCldTopExcavationOper.h"
#include "VKMCldTopMeshMorphingOper.h"
#include "VKMCldTopPortage.h"
#include "VKMCldTopServices.h"
#include "VKMCldVertexTrimmer.h"
#include "VKMCldZLevelMeshOper.h"
#include "VKMMshCSMCurvatures.h"
#include "VKMMshQuickLightCompareOper.h"
#include "VKMPolyMesh_FillBridge.h"
#include "VKMPolyMesh_FillHole.h"
#include "VKMVarnholtRemesherOper.h"
#include "VKMZqCloudPlanarSectionOper.h"
#include "VKMZqCloudPolygonCutOper.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/math/VKMTolerance.h"
#include "platform/meshops/borders/VKMPolyGetHolesOper.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/model/VKMTopData.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/poly/VKMPolySurfaceBorderLoopsExtractor.h"
#include "platform/topology/VKMBody.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// The plane is placed from the origin and the row's size, not from its points: for size 10 it
// passes through (3, 2, 1). A row that lies far from the origin may therefore not be met, and the
// cut then has an empty result.
VKMMathPlane CrossPlane(const HostileInput& in) {
  return {{0.3 * in.size, 0.2 * in.size, 0.1 * in.size}, VKMMathVector(1, 2, 3)};
}

/// The mean of the finite points, above which operators find the mesh.
VKMMathPoint CentreOf(const HostileInput& in) {
  // Only finite points count, as one NaN would spoil the whole sum. From (0, 0, 0), (2, 0, 0) and
  // a NaN point comes (1, 0, 0).
  VKMMathVector sum;
  int finite = 0;
  for (const VKMMathPoint& point : in.points) {
    if (!point.IsFinite()) continue;
    sum += point.AsVector();
    ++finite;
  }
  // The lower bound of 1 avoids a division by zero: without any finite point the result is the
  // origin, so callers get a finite point in every row.
  return VKMMathPoint(sum / std::max(finite, 1));
}

TEST(Hostile, HoleFilling) {
  ForEachHostileInput([](HostileInput& in) {
    const VKMRef<VKMIPolyMesh> mesh = in.mesh ? in.mesh->GetPolyMesh() : nullptr;
    // Stands in where there is no mesh or no hole was found, so that the filler also meets a loop
    // that need not be a border, or that has no mesh at all.
    VKMRawCollint loop{1, 2, 3, 4};
    if (mesh) {
      VKMPolyGetHolesOper finder(*mesh);
      // Holes are numbered from 1, so the first one exists as soon as the number of holes is
      // positive.
      if (SUCCEEDED(finder.Run()) && finder.GetNbHoles() > 0) loop = finder.GetHole(1);
    }
    VKMPolyMesh_FillHole filler(mesh);
    if (FAILED(filler.FillHole(loop))) {
      // A refusal must say why: a failed status with error 0 would leave the caller without a
      // reason.
      EXPECT_NE(filler.GetError(), 0);
      return;
    }
    VKMIPolyMesh* patch = nullptr;
    filler.GetMesh2D_Refine(patch);
    ASSERT_NE(patch, nullptr);
    // The first vertices of the patch are taken as the loop's own, which may be NaN because the
    // row's border is. Only those that the filler added are checked: for a loop of 4, from vertex
    // 5 on.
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
      // The returned status is not looked at. If nothing could be converted, the list is empty and
      // the loop below does nothing.
      VKMCldConverters::ConvertCldToPolyBody(body, bodies, &report, false);
      for (VKMPolyBody* converted : bodies) {
        VKMCldConverters::ConvertPolyToVKMBody(in.factory, converted, &report);
        // The caller holds a reference to each converted body and has to give it back, after the
        // last use.
        converted->Release();
      }

      VKMZqCloudPolygonCutOper cutter(body);
      const VKMMathPlane plane = CrossPlane(in);
      cutter.Run(&plane);
      // Sets the reading of the results to the first one, so it has to come before the loop over
      // GetResult.
      cutter.InitGetResult();
      // Each pass fetches the next polyline and its number of points, until a null pointer ends
      // the loop. The coordinates are packed, so 2 points are 6 floats.
      for (int count = 0; const float* xyz = cutter.GetResult(count);) {
        EXPECT_TRUE(std::all_of(xyz, xyz + 3 * count, [](float c) { return std::isfinite(c); }));
      }
    }
    // This operator takes loose coordinates instead of a body. The width of its slice is a
    // twentieth of the row's size, so that it scales with the row. In the row "null" it gets a
    // null pointer and a count of 0.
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
          // A success that leaves the terrain null passes, because HasFinitePoints accepts null.
          EXPECT_TRUE(HasFinitePoints(terrain));
        }

        VKMCldTopExcavationOper excavation(in.factory);
        excavation.SetParam(0.1 * in.size, 0.5, 0.05 * in.size, 0);
        // The excavation reports failure through its returned pointer, so null counts as an answer
        // here.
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
    // The summit lies a fifth of the row's size above the mean of its finite points and the
    // direction points down at it, so the target is finite even in rows with NaN points.
    const double summit[] = {centre.x, centre.y, centre.z + 0.2 * in.size};
    const double down[] = {0, 0, -1};
    VKMListPtrVKMGeometry targets;
    targets.Append(VKMCldTopPortage::CreateTopPoint(in.factory, nullptr, summit));
    VKMListPtrVKMGeometry limits;
    // The second round adds the points of the scan as a limit.
    for (const unsigned char isWanted : {0, 1}) {
      VKMCldTopMeshMorphingOper morphing(in.factory, nullptr, in.meshBody, VKMFDFSmoothPropagation,
                                         limits, targets, true, down);
      // Both switches follow the round: off while there are no limits, on once the scan is among
      // them.
      morphing.InsertTargetPoints(isWanted);
      morphing.InsertLimitPoints(isWanted);
      morphing.Run();
      EXPECT_TRUE(HasFinitePoints(morphing.GetResult()));
      // Added after the run, so it takes effect in the next round. In the row "null" there is no
      // scan, and the second round differs from the first by its switches alone.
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
    // One target, given as three packed doubles. Because it comes from CentreOf it is finite,
    // which leaves the mesh and the limit line as the sources of trouble.
    trimmer.LoadTargetPoints(1, target);
    if (trimmer.Run()) {
      int* vertices = nullptr;
      const int count = trimmer.GetInternalVertices(vertices);
      // Vertices are numbered from 1, so 0 or a negative number would not name one.
      for (int i = 0; i < count; ++i) EXPECT_GE(vertices[i], 1);
    }
  });
  // The curve trim cuts the mesh in place.
  ForEachHostileInput(
      [](HostileInput& in) {
        if (!in.mesh) return;
        VKMCldPolyTrimOper curves(in.mesh, &in.factory->GetTolerance());
        // The curve is made of the row's own points, in their order, so it runs through the mesh's
        // vertices and may cross itself.
        curves.AddTrimPoints(VKMMathSetOfPoints(in.points));
        // The components are counted only after a run that returned 0; the number itself is not
        // checked.
        if (curves.Run() == 0) curves.GetNbComponents();
      },
      Inputs::MayBeEdited);
}

TEST(Hostile, ComparisonAndExtension) {
  ForEachHostileInput(
      [](HostileInput& in) {
        VKMCldQuickLightCompare comparison;
        // The mesh is compared with itself, so the row is reference and source at once. The
        // tolerance is fixed here and does not follow the row's size, unlike in MeshComparison.
        if (comparison.SetMesh_Data(in.mesh, 0.01, in.mesh, 0.01) == 0) {
          int count = 0, farCount = 0, farTriangleCount = 0;
          float *distances = nullptr, *vectors = nullptr;
          int *farPoints = nullptr, *farTriangles = nullptr;
          comparison.GetDistance_Ref_Src(0.1, count, distances, vectors, farCount, farPoints,
                                         farTriangleCount, farTriangles);
          for (int i = 0; i < count; ++i) EXPECT_TRUE(std::isfinite(distances[i]));
          // The call allocates the arrays and hands them over, so each has to be freed with
          // delete[].
          delete[] distances;
          delete[] vectors;
          delete[] farPoints;
          delete[] farTriangles;
        }

        // Placed after the comparison, so that the comparison still gets the null mesh.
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
        // The selection stays empty. This operator comes last because the ones before it should
        // see the row's mesh as it was built.
        basic.LoadMesh(in.meshBody, selection);
        basic.Extend(0.1 * in.size);
      },
      Inputs::MayBeEdited);
}

/// A sound surface near the row's dome, to compare and cut it with.
IndexedMesh Plate() {
  // The inner move comes first and lays the grid at height 9, around the z axis; the skew motion
  // then turns it out of the coordinate planes.
  return Moved(Moved(GridMesh(8, 8, 2), VKMMathVector(-8, -8, 9)), kSkewMotion);
}

// `count` is a number of floats, not of points, so callers with packed coordinates pass 3 * count.
// With a count of 0 nothing is read, and null values pass.
bool IsFinite(const float* values, int count) {
  for (int i = 0; i < count; ++i) {
    if (!std::isfinite(values[i])) return false;
  }
  return true;
}

/// Edits in place may keep the points that were not finite, but add none.
template <class Points>
int NonFiniteCount(const Points& points) {
  // Works on any range of VKMMathPoint. Tests take the number before and after an edit and
  // compare: a row with 2 NaN points must still have 2.
  return static_cast<int>(
      std::ranges::count_if(points, [](const VKMMathPoint& point) { return !point.IsFinite(); }));
}

std::vector<VKMMathPoint> PointsOf(const VKMIPolyMesh& mesh) {
  std::vector<VKMMathPoint> points;
  // Goes by the numbers that GetVertices lists instead of counting up from 1, so gaps left by
  // removed vertices do not matter.
  for (const int vertex : mesh.GetVertices()) points.push_back(mesh.GetVertexPosition(vertex));
  return points;
}

testing::AssertionResult HasFiniteVertices(const VKMIPolyMesh* mesh) {
  // A null mesh yields an empty list and passes, in line with HasFinitePoints, so callers need not
  // test for null. The message names the first vertex that fails.
  for (const int vertex : mesh ? mesh->GetVertices() : std::vector<int>()) {
    if (!mesh->GetVertexPosition(vertex).IsFinite()) {
      return testing::AssertionFailure() << "vertex " << vertex << " is not finite";
    }
  }
  return testing::AssertionSuccess();
}

TEST(Hostile, MeshComparison) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldPolygon* plate = MakeMesh(in.factory, Plate());
    // The plate is built twice because the two comparison operators take different kinds of mesh:
    // one works on the cloud polygon, the other on the polyhedral mesh.
    const VKMRef<VKMIPolyMesh> polyPlate = MakePolyMesh(Plate());
    const double tolerance = in.size / 100;
    for (const bool rowIsReference : {false, true}) {
      VKMCldQuickLightCompare onCells;
      const std::unique_ptr<VKMMshQuickLightCompareOper> onMeshes(
          VKMMshQuickLightCompareOper::NewOper());
      // The first mesh of SetMesh_Data is the reference and the second the source, so the two
      // branches swap the roles of row and plate. 0 means that both meshes were accepted.
      const bool isSet = rowIsReference
                             ? onCells.SetMesh_Data(in.mesh, tolerance, plate, tolerance) == 0
                             : onCells.SetMesh_Data(plate, tolerance, in.mesh, tolerance) == 0;
      const bool isPolySet =
          rowIsReference
              ? onMeshes->SetMesh_Data(in.polyMesh, tolerance, polyPlate, tolerance) == 0
              : onMeshes->SetMesh_Data(polyPlate, tolerance, in.polyMesh, tolerance) == 0;
      // Holds the outputs for one measurement, so that the four calls below share the same checks
      // and cleanup. `measure` fills them by reference and returns 0 on success.
      const auto check = [&](auto&& measure) {
        int count = 0, farCount = 0, farTriangleCount = 0;
        float* distances = nullptr;
        float* vectors = nullptr;
        int* farPoints = nullptr;
        int* farTriangles = nullptr;
        if (measure(count, distances, vectors, farCount, farPoints, farTriangleCount,
                    farTriangles) == 0) {
          EXPECT_TRUE(IsFinite(distances, count) && IsFinite(vectors, 3 * count));
        }
        // Freed after a failed measurement too; the pointers start as null, and deleting null does
        // nothing.
        delete[] distances;
        delete[] vectors;
        delete[] farPoints;
        delete[] farTriangles;
      };
      if (isSet) {
        // The pack passes the seven outputs on as references, so the call writes straight into the
        // variables of `check`. Both directions are measured, from the source to the reference and
        // back.
        check([&](auto&... out) { return onCells.GetDistance_Ref_Src(tolerance, out...); });
        check([&](auto&... out) { return onCells.GetDistance_Src_Ref(tolerance, out...); });
      }
      if (isPolySet) {
        check([&](auto&... out) { return onMeshes->GetDistance_Ref_Src(tolerance, out...); });
        check([&](auto&... out) { return onMeshes->GetDistance_Src_Ref(tolerance, out...); });
      }
    }
  });
}

TEST(Hostile, MeshCuts) {
  ForEachHostileInput([](HostileInput& in) {
    // Passes through the row's first point, so it meets rows far from the origin too, unlike
    // CrossPlane. An empty row falls back to a default point, and if the first point is not
    // finite, neither is the plane.
    const VKMMathPlane plane(in.points.empty() ? VKMMathPoint() : in.points.front(),
                             kSkewMotion * VKMMathVector(0.2, 0.1, 1));
    VKMZqCloudPolygonCutOper cut(in.meshBody);
    cut.Run(&plane);
    cut.InitGetResult();
    for (int count = 0; const float* xyz = cut.GetResult(count);) {
      // ASSERT_TRUE leaves the lambda at the first bad polyline, which saves a flood of messages
      // but also skips the slice below for this row.
      ASSERT_TRUE(IsFinite(xyz, 3 * count));
    }
    VKMZqCloudPlanarSectionOper slice(static_cast<float>(in.size / 20), in.Floats(), in.Count());
    slice.SetPlane(&plane);
    slice.Run();
    int count = 0;
    // Reads one result, where ConversionAndPlaneCut reads them all. Null means that the slice is
    // empty.
    if (const float* xyz = slice.GetResult(count)) {
      EXPECT_TRUE(IsFinite(xyz, 3 * count));
    }
  });
}

TEST(Hostile, MeshQueries) {
  using Cleaner = VKMCldMeshCleanerOpr;
  ForEachHostileInput([](HostileInput& in) {
    // Each query runs on all elements and then on the active ones, which differ in the row with
    // removed and hidden elements.
    for (const unsigned char onlyActive : {0, 1}) {
      Cleaner::VKMHWBBucketsOfInt triangles;
      Cleaner::VKMHWBBucketsOfZones zones;
      Cleaner::VKMHWBBucketsOfEdges edges;
      Cleaner::VKMHWBBucketsOfConfusedPoints points;
      // None of these answers is checked: what counts is that each query returns for null and
      // broken meshes, and leaves the mesh as it was. Several queries share one bucket, which
      // nothing here empties in between.
      Cleaner::GetConnectedTriangles(in.mesh, 2, triangles, onlyActive);
      Cleaner::GetConnectedTriangles(in.mesh, 2, 0.5, triangles, onlyActive);
      Cleaner::GetConnectedZones(in.mesh, zones, onlyActive);
      Cleaner::GetOrientedZones(in.mesh, zones, onlyActive);
      Cleaner::GetConfusedPoints(in.mesh, points, onlyActive);
      Cleaner::GetCorruptedTriangles(in.mesh, triangles, onlyActive);
      Cleaner::GetDuplicatedTriangles(in.mesh, triangles, onlyActive);
      Cleaner::GetNonManifoldEdges(in.mesh, edges, onlyActive);
      Cleaner::GetNonManifoldVertices(in.mesh, triangles, onlyActive);
      Cleaner::GetNonOrientableTriangles(in.mesh, edges, onlyActive);
      Cleaner::GetLongEdgesTriangles(in.mesh, in.size / 10, triangles, onlyActive);
    }

    VKMListPtrVKMPolyBody bodies;
    VKMCldConverterDiagnosis report;
    VKMCldConverters::ConvertCldToPolyBody(in.meshBody, bodies, &report, false);
    for (VKMPolyBody* body : bodies) {
      // Adopt takes over the reference that the conversion handed out, so the body is released at
      // the end of each pass.
      const VKMRef<VKMPolyBody> owned = VKMRef<VKMPolyBody>::Adopt(body);
    }
  });
}

TEST(Hostile, MeshRebuilding) {
  ForEachHostileInput([](HostileInput& in) {
    VKMTolerance tolerance;
    const VKMRef<VKMSoftwareConfiguration> configuration = MakeRef<VKMSoftwareConfiguration>();
    for (const bool wraps : {false, true}) {
      VKMVarnholtRemesherOper remesher(&tolerance, configuration);
      remesher.SetPolygon(in.polyMesh);
      // The length follows the row's size to keep the number of triangles similar at every scale.
      // A fixed length that suits the dome would give a vast number of triangles on the huge row.
      remesher.SetMeshSizeParams(in.size / 10);
      // For the remesher 1 is success, where many operators in these tests return 0.
      if ((wraps ? remesher.RunWrapper() : remesher.Run()) == 1) {
        VKMIPolyMesh* result = nullptr;
        remesher.GetResult(result);
        // Takes ownership before the check, so the result is released whatever the check finds.
        // `result` stays valid meanwhile because `owned` lives to the end of the block.
        const VKMRef<VKMIPolyMesh> owned = VKMRef<VKMIPolyMesh>::Adopt(result);
        EXPECT_TRUE(HasFiniteVertices(result));
      }
    }

    for (const int mode : {0, 1}) {
      // The operator writes into this mesh, which therefore starts empty and is read only after a
      // successful run.
      VKMCldPolygon* offset = MakeMesh(in.factory, {});
      VKMCldRoughOffsetOper oper(in.mesh, offset);
      // The offset is two voxels wide at every scale: a row of size 40 gets an offset of 2 and
      // voxels of 1, so the grid has about 40 voxels along the diagonal.
      oper.SetOffsetSize(in.size / 20);
      oper.SetVoxelSize(in.size / 40);
      if (oper.Run(mode)) {
        EXPECT_TRUE(HasFinitePoints(offset));
      }
    }
  });
}

TEST(Hostile, PolyhedralForms) {
  ForEachHostileInput([](HostileInput& in) {
    VKMListPtrVKMPolyBody bodies;
    VKMCldConverterDiagnosis report;
    if (VKMCldConverters::ConvertCldToPolyBody(in.meshBody, bodies, &report, false)) {
      for (VKMPolyBody* body : bodies) {
        const VKMRef<VKMPolyBody> owned = VKMRef<VKMPolyBody>::Adopt(body);
        // The conversion back may give null, which counts as an answer. The edges are checked
        // instead of the points because the result is an exact body.
        EXPECT_TRUE(
            HasFiniteEdges(VKMCldConverters::ConvertPolyToVKMBody(in.factory, body, &report)));
      }
    }

    VKMCldPolyBodyBuilder builder;
    builder.BuildPolyBody(in.meshBody);
    VKMRawCollfloat steps;
    int count = 0;
    float* vertices = nullptr;
    builder.AnalysePolyBody(steps, count, vertices);
    // This operator carries points over as they are, so rows with NaN or infinite points are
    // excused. If nothing was built, the count of 0 passes with null vertices.
    EXPECT_TRUE(!in.IsFinite() || IsFinite(vertices, 3 * count));
    delete[] vertices;

    const std::unique_ptr<VKMMshCSMCurvatures> curvatures(VKMMshCSMCurvatures::NewOper());
    curvatures->SetMesh(in.polyMesh);
    // Vertices are numbered from 1, and every fifth is taken to keep the run short: 1, 6, 11 and
    // so on. In the row "null" the count is 0 and the loop does not start.
    for (int vertex = 1; vertex <= in.Count(); vertex += 5) {
      double first = 0, second = 0, directions[6] = {};
      // The array holds two vectors of three doubles, the second from offset 3 on, in the order of
      // the two curvatures.
      if (curvatures->GetCurvatures(vertex, in.size / 5, first, second, directions,
                                    directions + 3) == 0) {
        EXPECT_TRUE(std::isfinite(first + second) && VKMMathPoint(directions).IsFinite() &&
                    VKMMathPoint(directions + 3).IsFinite());
      }
    }

    if (!in.polyMesh) return;
    VKMPolySurfaceBorderLoopsExtractor borders(*in.polyMesh);
    if (FAILED(borders.Run()) || borders.GetLoops().empty()) return;
    const std::vector<int>& loop = borders.GetLoops().front();
    // Four vertices are the fewest that give two edges without a common vertex. For 4, `across` is
    // 2 and the edges are 0-1 and 2-3; for 3 it would be 1, and the edges 0-1 and 1-2 would meet.
    if (loop.size() < 4) return;
    const std::size_t across = loop.size() / 2;
    const VKMRawCollint firstEdge{loop[0], loop[1]}, secondEdge{loop[across], loop[across + 1]};
    // Both edges belong to the same mesh, so the bridge spans its own hole. The new mesh comes
    // back with a reference that the caller has to release.
    const VKMRef<VKMIPolyMesh> bridge = VKMRef<VKMIPolyMesh>::Adopt(
        VKMPolyMesh_FillBridge::CreateBridge(in.polyMesh, firstEdge, in.polyMesh, secondEdge, 0,
                                             0.5F, VKMHWBScaleCategory::Standard));
    EXPECT_TRUE(HasFiniteVertices(bridge));
  });
}

/// A closed loop across the plate and the row's dome, seen from above.
std::vector<VKMMathPoint> Loop() {
  // The last point repeats the first, which closes the loop. The five entries have to agree with
  // the count of 5 given to CreatePolyline below.
  return Moved(
      std::vector<VKMMathPoint>{{-3, -3, 12}, {4, -3, 12}, {4, 4, 12}, {-3, 4, 12}, {-3, -3, 12}});
}

// An empty vector need not return null from data(), so this makes sure that operators see null
// along with a count of 0. It gives write access, so callers pass a copy of the row's doubles.
double* Data(std::vector<double>& values) { return values.empty() ? nullptr : values.data(); }

TEST(Hostile, TerrainsAndTrims) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldBody* loop = MakeScanBody(in.factory, Loop(), true);
    VKMCldZLevelMeshOper levels(VKMGeoFactoryProtected::GetFactoryProtectedInterface(in.factory));
    levels.SetScan(in.scanBody);
    VKMCldPolygon* terrain = nullptr;
    if (SUCCEEDED(levels.Run(terrain))) {
      EXPECT_TRUE(HasFinitePoints(terrain));
    }

    VKMCldTopExcavationOper excavation(in.factory);
    excavation.SetParam(in.size / 10, 1, in.size / 20, 0);
    EXPECT_TRUE(HasFinitePoints(excavation.Run(in.scanBody, nullptr)));

    VKMTopData data(MakeRef<VKMSoftwareConfiguration>());
    const double down[] = {0, 0, -1};
    // First the row's mesh is pulled to a single sound point, then the sound plate is pulled to
    // the row's cloud. Both are limited by the loop.
    const std::pair<VKMCldBody*, VKMListPtrVKMGeometry> morphs[] = {
        {in.meshBody, {MakeCloudBody(in.factory, Moved(std::vector<VKMMathPoint>{{0, 1, 11}}))}},
        {MakeMeshBody(in.factory, Plate()), {in.cloudBody}}};
    for (const auto& [body, targets] : morphs) {
      VKMCldTopMeshMorphingOper morphing(in.factory, &data, body, VKMFDFSmoothPropagation, {loop},
                                         targets, 1, down);
      morphing.Run();
      EXPECT_TRUE(HasFinitePoints(morphing.GetResult()));
    }

    // The row's mesh is trimmed by the sound loop, and the plate by the row's scan. The comparison
    // with in.mesh below picks the line, and it also holds in the row "null", where both are null.
    for (VKMCldPolygon* mesh : {in.mesh, MakeMesh(in.factory, Plate())}) {
      VKMCldVertexTrimmer trimmer(in.factory);
      trimmer.LoadMesh(mesh);
      trimmer.LoadLimitLine(mesh == in.mesh ? loop : in.scanBody);
      std::vector<double> targets = in.doubles;
      trimmer.LoadTargetPoints(in.Count(), Data(targets));
      if (!trimmer.Run()) continue;
      double* xyz = nullptr;
      const int count = trimmer.GetProjectedTargetPoints(xyz);
      // There is no excuse for rows with NaN points here: a target that cannot be projected must
      // not appear in the result as NaN.
      for (int i = 0; i < 3 * count; ++i) EXPECT_TRUE(std::isfinite(xyz[i]));
    }
  });
}

/// Regions of a mesh under a wire, and the part of a mesh inside a face: a sound wire or face over
/// the row's mesh, and a wire through the row's points over a plate.
TEST(Hostile, RegionsUnderCurves) {
  ForEachHostileInput([](HostileInput& in) {
    std::vector<double> loop = Flattened(Loop());
    std::vector<double> own = in.doubles;
    // The row's mesh lies under a sound wire in the first case; in the second a wire through the
    // row's points lies over the plate.
    const std::pair<VKMCldPolygon*, VKMBody*> cases[] = {
        {in.mesh, VKMCldTopServices::CreatePolyline(in.factory, 5, loop.data(), 0)},
        {MakeMesh(in.factory, Plate()),
         VKMCldTopServices::CreatePolyline(in.factory, in.Count(), Data(own), 1)}};
    VKMTopData data(MakeRef<VKMSoftwareConfiguration>());
    for (const auto& [mesh, wire] : cases) {
      // CreatePolyline may give null, for example when the row has no points to connect. The case
      // is then skipped, as there is no curve to segment with.
      if (!wire) continue;
      VKMListPtrVKMBody curves{wire};
      VKMRawCollint* vertices = nullptr;
      VKMRawCollint* triangles = nullptr;
      VKMCldNetworkOperServices::MeshSegmentation(in.factory, &data, mesh, curves, 1, vertices,
                                                  triangles);
      // The segmentation allocates two arrays of lists. The owners free them with delete[] at the
      // end of each pass, also when they are still null.
      const std::unique_ptr<VKMRawCollint[]> owners[] = {
          std::unique_ptr<VKMRawCollint[]>(vertices), std::unique_ptr<VKMRawCollint[]>(triangles)};
    }

    const VKMMathPlane top(kSkewMotion * VKMMathPoint(0, 0, 9.5),
                           kSkewMotion * VKMMathVector(1, 0, 0),
                           kSkewMotion * VKMMathVector(0, 1, 0));
    const VKMListPtrVKMFace faces =
        VKMBvqAlgoServices::GetFaceListFromBody(MakeBrepFaceWithHole(in.factory, top, 6, 1));
    VKMCldMeshTrimmer trimmer;
    // The order of the conditions matters: the list of faces is tested for being empty before its
    // first element, number 1, is read, and Run comes after both loads.
    if (FAILED(trimmer.LoadMesh(in.mesh)) || faces.IsEmpty() ||
        FAILED(trimmer.LoadFace(faces[1])) || !trimmer.Run()) {
      return;
    }
    EXPECT_TRUE(!in.IsFinite() || HasFinitePoints(trimmer.GetInteriorMesh(in.size / 100)));
  });
}

/// These edit the row's mesh, as they are meant to.
TEST(Hostile, MeshEditsInPlace) {
  ForEachHostileInput(
      [](HostileInput& in) {
        if (in.polyMesh) {
          // The operators below work on the same row one after another, so each meets what the
          // ones before it left. This count is taken from the polyhedral mesh, which is separate
          // from in.mesh.
          const int before = NonFiniteCount(PointsOf(*in.polyMesh));
          VKMPolySurfaceBorderLoopsExtractor borders(*in.polyMesh);
          if (SUCCEEDED(borders.Run())) {
            // The loops were collected before the first fill, so later fills work on a mesh that
            // earlier ones have already changed.
            for (const std::vector<int>& loop : borders.GetLoops()) {
              VKMPolyMesh_FillHole filler(in.polyMesh);
              VKMRawCollint vertices;
              for (const int vertex : loop) vertices.Append(vertex);
              filler.FillHole(vertices);
            }
          }
          // Filling may neither add a point that is not finite nor lose one: if 1 was NaN before,
          // exactly 1 has to be NaN after all loops are filled.
          EXPECT_EQ(NonFiniteCount(PointsOf(*in.polyMesh)), before);
        }

        const VKMTolerance tolerance;
        VKMCldPolyTrimOper trim(in.mesh, &tolerance);
        trim.AddTrimPoints(VKMMathSetOfPoints(Loop()));
        if (trim.Run() == 0) trim.GetNbComponents();
        // The roles are swapped here: a sound plate is cut along a curve through the row's points.
        VKMCldPolyTrimOper across(MakeMesh(in.factory, Plate()), &tolerance);
        across.AddTrimPoints(VKMMathSetOfPoints(in.points));
        if (across.Run() == 0) across.GetNbComponents();

        VKMCldBreakLinesOper breaks;
        breaks.LoadMesh(in.mesh);
        breaks.Run(MakeScanBody(in.factory, Loop(), true));
        VKMCldBreakLinesOper across2;
        VKMCldPolygon* plate = MakeMesh(in.factory, Plate());
        across2.LoadMesh(plate);
        across2.Run(in.scanBody);
        // The row's points become part of the plate, so NaN in the scan may show up in it. Only
        // finite rows are held to a finite plate.
        EXPECT_TRUE(!in.IsFinite() || HasFinitePoints(plate));

        for (const int code : {0, 2}) {  // the result replaces the row's mesh
          // Each pass gets a new plate, but the second works on the row's mesh as the first left
          // it.
          VKMCldBooleanOper oper(in.mesh, MakeMesh(in.factory, Plate()));
          oper.SetBooleanOperation(code);
          if (SUCCEEDED(oper.Run()) && in.IsFinite()) {
            EXPECT_TRUE(HasFinitePoints(in.mesh));
          }
        }

        VKMCldSmartMeshExtendOper smart(in.mesh);
        smart.SetParameter(static_cast<float>(in.size / 10));
        int unused = 0, status = 0;
        if (smart.Extend(unused)) {
          if (const VKMCldPolygon* result = smart.GetResultPolygon(status)) {
            // Compared with the mesh as it is now, after the edits above, and not with the row as
            // it was built. The extension may carry over points that are not finite, but adds
            // none.
            EXPECT_EQ(NonFiniteCount(result->GetPoints()), NonFiniteCount(in.mesh->GetPoints()));
          }
        }

        VKMCldBasicMeshExtendOper basic;
        VKMRawCollint selection;
        basic.LoadMesh(in.meshBody, selection);  // copies the border, as it is
        // Counted after LoadMesh, whose copies of the border may repeat NaN points. If both NaN
        // points of a body lie on its border, the count may already be 4 here, and Extend has to
        // leave it at 4. A count taken before loading would blame Extend for the copies.
        const int copied = in.meshBody ? NonFiniteCount(in.meshBody->GetPoints()) : 0;
        if (basic.Extend(in.size / 10) == 0) {
          EXPECT_EQ(NonFiniteCount(in.meshBody->GetPoints()), copied);
        }
      },
      Inputs::MayBeEdited);
}

}  // namespace
}  // namespace vkm::test
