/*
 * Tessellates bodies whose volume or topology is known beforehand and judges the meshes by
 * geometry and counts, not by stored results. The fixture supplies the factory and frame that the
 * shapes of a test share, and its mesh helper runs the tessellator and reports a bad status. A
 * probe then projects sampled triangles back on to the exact surfaces and compares the deviations
 * with the settings. Other tests enter elsewhere: through a store that receives strips and fans
 * face by face, or through the curve and edge tessellators.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldSetOfPoints.h"
#include "platform/geometry/VKMCircle.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/measure/SurfaceDistance.h"
#include "platform/math/Simplex.h"
#include "platform/modeler/tessellation/TesselateInCl.h"
#include "platform/modeler/tessellation/VKMBodyTessellator.h"
#include "platform/modeler/tessellation/VKMCurveTessellator.h"
#include "platform/modeler/tessellation/VKMTessellate.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {
namespace {

using Record = VKMTessCldTessVertexInfo;
// Given as a step or an angle, it switches that criterion off, and the comparison with it holds
// for whatever was measured.
constexpr double kOff = VKMMathInfinite;

class Tessellation : public testing::Test {
protected:
  VKMCldPolygon* NewMesh() { return factory->CreateCldPolygon(factory->CreateCldSetOfPointsD()); }

  VKMCldPolygon& Mesh(const VKMBody* body, const VKMTessSettings& settings) {
    VKMCldPolygon* mesh = NewMesh();
    // A fatal assertion needs a function returning void, so after a failure the caller goes on
    // with whatever the mesh holds.
    EXPECT_EQ(TesselateInCl(body, settings, mesh, true, true), VKMTessOK);
    return *mesh;
  }

  VKMFace* Patch(const NurbsSurfaceData& shape) {
    return BuildPatchFace(*factory->CreateNurbsSurface(shape), shape.GetRange());
  }

  /// A planar disc of radius 10 with a round hole.
  VKMBody* Washer(const VKMMathPoint2D& center, double radius) {
    const VKMMathPlane holeFrame(frame.EvalPoint(center), frame.EvalVector({0.8, 0.6}),
                                 frame.EvalVector({-0.6, 0.8}));
    std::vector<std::vector<LoopEdge>> loops(2);
    for (VKMEdge* edge : BuildQuarterEdges(*factory->CreateCircle(10, frame)))
      loops[0].push_back({edge});
    // The hole must run against the outer loop. Reversed edges join end to start only if their
    // order is reversed too, hence the insertion in front.
    for (VKMEdge* edge : BuildQuarterEdges(*factory->CreateCircle(radius, holeFrame)))
      loops[1].insert(loops[1].begin(), {edge, kReversed});
    return BuildShellBody(*factory, {{BuildFace(*factory->CreatePlane(frame), loops)}});
  }

  /// A sphere with a hole so near its north pole that a coarse fan there would cover it.
  VKMBody* PiercedSphere() {
    const VKMFace* whole = MakeBrepSphere(factory, frame, 3)->GetAllFaces()[0];
    // This plane holds surface parameters, not places in space. The hole reaches up to v = 1.5 and
    // the pole lies at pi / 2, about 1.571, which on a radius of 3 leaves some 0.21 between them.
    const VKMMathPlane center(VKMMathPoint(2, 1.3, 0), VKMMathVector(1, 0, 0),
                              VKMMathVector(0, 1, 0));
    VKMCurve* hole = factory->CreatePCurve(whole->GetSurface(), NurbsCircle(center, 0.2), {0, 4});
    std::vector<std::vector<LoopEdge>> loops(2);
    for (const auto& [edge, side] : whole->GetLoop(1)->GetEdges())
      loops[0].push_back({edge, side, edge->GetGeometryOnFace(whole, side)});
    for (VKMEdge* edge : BuildQuarterEdges(*hole))
      loops[1].insert(loops[1].begin(), {edge, kReversed});
    return BuildShellBody(*factory, {{BuildFace(*whole->GetSurface(), loops)}});
  }

  ScopedFactory owner;
  VKMGeoFactory* factory = &*owner;
  VKMMathPlane frame = SkewFrame();
};

/// Measures against the exact surfaces, by a projection that knows nothing of the tessellator.
void ExpectSettingsMet(const VKMCldPolygon& mesh, const VKMTessSettings& settings) {
  constexpr int kTrianglesProbed = 400;
  double sag = 0, step = 0, angle = 0, leastArea = kOff;
  std::map<const VKMFace*, SurfaceDistance> distances;
  for (const int triangle : mesh.GetValidTriangles()) {
    const auto [a, b, c] = mesh.GetCornerPoints(triangle);
    step = std::max({step, a.DistanceTo(b), b.DistanceTo(c), c.DistanceTo(a)});
    leastArea = std::min(leastArea, TriangleArea(a, b, c));
    // Step and area are checked on every triangle, the costly projections on a sample. With 1000
    // triangles the stride is 1 + 1000 / 400 = 3; below 400 it is 1 and none is skipped.
    if (triangle % (1 + mesh.GetTriangleCount() / kTrianglesProbed) != 0) continue;

    const VKMFace* face = static_cast<Record*>(mesh.GetTriangleRecord(triangle))->GetFace();
    const VKMSurface& surface = *face->GetSurface();
    auto& distance = distances.try_emplace(face, surface, surface.GetLimits()).first->second;
    const auto normalAt = [&](const VKMMathPoint& point) {
      return surface.EvalNormal(distance.Nearest(point)->parameter);
    };
    // Corners that lie on the surface show no sag, so the probe looks at the centroid and, below,
    // at the middle of each side.
    sag = std::max(sag, distance.Nearest(Centroid(a, b, c))->distance);
    for (const auto& [from, to] : {std::pair(a, b), std::pair(b, c), std::pair(c, a)}) {
      sag = std::max(sag, distance.Nearest(Midpoint(from, to))->distance);
      // Just inside the ends, since an apex has no normal.
      const VKMMathVector inset = 1e-3 * (to - from);
      if (settings.IsAngleActive())
        angle = std::max(angle, normalAt(from + inset).GetAngleTo(normalAt(to - inset)));
    }
  }
  EXPECT_LE(sag, settings.GetSag() * (1 + 1e-6));
  EXPECT_LE(step, settings.GetStep() * (1 + 1e-6));
  EXPECT_LE(angle, settings.GetAngle() * (1 + 1e-6));
  EXPECT_GT(leastArea, 1e-8);
}

// The arguments are sag, step and angle. The last entry asks for next to nothing: a sag of 1000
// exceeds the size of the shapes, so only the need for a valid mesh still forces points.
const VKMTessSettings kSettings[] = {VKMTessSettings(0.02), VKMTessSettings(1, 1.5),
                                     VKMTessSettings(1, kOff, 0.3), VKMTessSettings(1000)};

TEST_F(Tessellation, GivesEachSolidAClosedOutwardMeshThatMeetsTheSettings) {
  // The volumes follow from the dimensions, such as pi * 9 * 5 / 3 for the cone, 4/3 * pi * 27 for
  // the sphere and 2 * pi^2 * 4 * 1 for the torus. The Euler number of a closed mesh is 2 without
  // a handle and 0 with one.
  const struct {
    const char* name;
    VKMBody* body;
    int euler;
    double volume;
  } cases[] = {
      {"block", MakeBrepBlock(factory, frame, 3, 4, 5), 2, 60},
      {"cylinder", MakeBrepCylinder(factory, frame, 3, 10), 2, 90 * VKMPI},
      {"cone", MakeBrepCone(factory, frame, 3, 5), 2, 15 * VKMPI},
      {"sphere", MakeBrepSphere(factory, frame, 3), 2, 36 * VKMPI},
      {"torus", MakeBrepTorus(factory, frame, 4, 1), 0, 8 * VKMPI * VKMPI},
      {"NURBS sphere", BuildSolidBody(*factory, {{Patch(NurbsSphere(frame, 3))}}), 2, 36 * VKMPI},
  };
  for (const auto& c : cases) {
    for (const VKMTessSettings& settings : kSettings) {
      SCOPED_TRACE(testing::Message() << c.name << ", settings " << &settings - kSettings);
      const VKMCldPolygon& mesh = Mesh(c.body, settings);
      const IndexedMesh arrays = mesh.GetArrays();
      EXPECT_TRUE(mesh.IsClosed());
      EXPECT_TRUE(IsConsistentlyWound(arrays));
      EXPECT_EQ(EulerNumber(arrays), c.euler);
      EXPECT_GT(Volume(arrays), 0);
      // A surface off by at most the sag encloses a volume off by roughly sag times area, for the
      // sphere at 0.02 about 2.3. At a sag of 1000 this bound says little, and the sign check
      // above is what catches an inverted mesh.
      EXPECT_NEAR(Volume(arrays), c.volume, settings.GetSag() * Area(arrays));
      ExpectSettingsMet(mesh, settings);
    }
  }
}

TEST_F(Tessellation, MeetsTheSettingsOnOpenFaces) {
  VKMSurface* sphere = factory->CreateSphere(frame, 3);
  // The range of u crosses the seam at 2 pi, about 6.28, and v ends at the pole, where one side of
  // the patch shrinks to a point.
  const VKMSurLimits wedge(VKMSurParam(5, 0.2), VKMSurParam(7, VKMPIBY2));
  // The Euler number is 1 for a disc, which a sphere with one hole also is, and 0 for a ring. In
  // the last case the hole lies near x + y = 13.8, beyond the chord x + y = 10 of its quarter arc,
  // so a coarse mesh must cut that arc further than the settings ask.
  const struct {
    const char* name;
    VKMBody* body;
    int euler;
  } cases[] = {
      {"plane", MakeBrepFaceWithHole(factory, frame, 10, 2), 0},
      {"saddle", MakeBrepNurbsFaceWithHole(factory, frame, 10, 2, 0.2), 0},
      {"waves", BuildShellBody(*factory, {{Patch(WavySheet(frame, 10, 1, 5))}}), 1},
      {"wedge", BuildShellBody(*factory, {{BuildPatchFace(*sphere, wedge)}}), 1},
      {"hole near a pole", PiercedSphere(), 1},
      {"thin washer", Washer({0, 0}, 9.99), 0},
      {"hole outside the chords", Washer({6.9, 6.9}, 0.05), 0},
  };
  for (const auto& c : cases) {
    for (const VKMTessSettings& settings : kSettings) {
      SCOPED_TRACE(testing::Message() << c.name << ", settings " << &settings - kSettings);
      const VKMCldPolygon& mesh = Mesh(c.body, settings);
      EXPECT_EQ(EulerNumber(mesh.GetArrays()), c.euler);
      EXPECT_TRUE(IsConsistentlyWound(mesh.GetArrays()));
      ExpectSettingsMet(mesh, settings);
    }
  }
}

TEST_F(Tessellation, AddsNothingThatTheSettingsDoNotNeed) {
  EXPECT_EQ(Mesh(MakeBrepBlock(factory, frame, 3, 4, 5), VKMTessSettings(0)).GetPointCount(), 8);
  // An angle of pi / 6 makes 12 segments on each rim. A step of 0 sets no limit, so the height of
  // 100 brings no rows in between.
  EXPECT_EQ(Mesh(MakeBrepCylinder(factory, frame, 3, 100), VKMTessSettings(1, 0, VKMPI / 6))
                .GetPointCount(),
            2 * 12);
}

TEST_F(Tessellation, FollowsACreaseWithoutChasingItsAngle) {
  std::vector<VKMMathPoint> poles;
  for (const auto& [x, z] : {std::pair(0, 0), std::pair(3, 4), std::pair(10, 0)}) {
    for (const double y : {0, 10}) poles.emplace_back(x, y, z);
  }
  // Linear in u with a simple knot at 0.3, so the surface has a ridge along x = 3. The slopes 4/3
  // and -4/7 meet there at a turn of about 1.45 radians, which no subdivision can bring under 0.3.
  const NurbsSurfaceData roof({1, false, {0, 0.3, 1}, {2, 1, 2}}, {1, false, 1, {0, 1}}, poles);
  const VKMCldPolygon& mesh =
      Mesh(BuildShellBody(*factory, {{Patch(roof)}}), VKMTessSettings(0.05, kOff, 0.3));
  // Checked without the angle, which cannot be met across the ridge; the bound on the count shows
  // that refinement stopped.
  ExpectSettingsMet(mesh, VKMTessSettings(0.05));
  EXPECT_LT(mesh.GetTriangleCount(), 5000);
}

TEST_F(Tessellation, RecordsEveryFaceAtAVertexAndThenItsEdgeOrVertex) {
  const VKMCldPolygon& mesh = Mesh(MakeBrepCone(factory, frame, 3, 5), VKMTessSettings(0.05));
  int corners = 0;
  for (int vertex = 1; vertex <= mesh.GetPointCount(); ++vertex) {
    // A multiset, so that a face recorded twice at one vertex makes the two sequences differ in
    // length.
    std::multiset<VKMFace*> recorded;
    std::set<VKMFace*> around;
    for (const int triangle : mesh.GetTrianglesAround(vertex))
      around.insert(static_cast<Record*>(mesh.GetTriangleRecord(triangle))->GetFace());
    for (auto* record = static_cast<Record*>(mesh.GetRecordAt(vertex)); record;
         record = record->GetNextRecord()) {
      VKMMathPoint place;
      if (VKMFace* face = record->GetFace()) {
        double u, v;
        record->GetUVParameters(u, v);
        place = face->GetSurface()->EvalPoint({u, v});
        recorded.insert(face);
      } else {
        EXPECT_FALSE(record->GetNextRecord());
        corners += record->GetVertex() != nullptr;
        place = record->GetEdge() ? record->GetEdge()->EvalPoint(record->GetWParameter())
                                  : record->GetVertex()->GetPosition();
      }
      EXPECT_LT(place.DistanceTo(mesh.GetPointAt(vertex)), 1e-6);
    }
    EXPECT_TRUE(std::ranges::equal(recorded, around));
  }
  EXPECT_EQ(corners, 5);
}

TEST_F(Tessellation, AppendsTheMeshOfAPolyhedralBodyAsItIs) {
  const auto source = MakeRef<VKMPolyBody>();
  source->MakeFace(MakePolyMesh(BoxMesh({1, 1, 1}, {2, 3, 4})));
  const VKMBody* body = BuildPolyhedralBody(*factory, *source);
  VKMCldPolygon& mesh = Mesh(MakeBrepBlock(factory, frame, 1, 1, 1), VKMTessSettings(1));
  // The box measures 1 by 2 by 3, and a step of 0.1 would cut it finely if it were applied. Its 12
  // triangles follow the 12 of the block, so they start at number 13, and its points start at 9,
  // after the block's 8 corners.
  ASSERT_EQ(TesselateInCl(body, VKMTessSettings(1, 0.1), &mesh, true, true), VKMTessOK);
  EXPECT_EQ(mesh.GetTriangleCount(), 24);
  EXPECT_NEAR(Volume(mesh.GetArrays()), 1 + 6, 1e-9);
  EXPECT_EQ(static_cast<Record*>(mesh.GetTriangleRecord(13))->GetFace(), body->GetAllFaces()[0]);
  EXPECT_EQ(static_cast<Record*>(mesh.GetRecordAt(9))->GetFace(), body->GetAllFaces()[0]);
}

/// Unpacks strips, fans and lone triangles.
struct Collector : VKMTessStore {
  void StoreFace(const VKMFace*, bool hasTriangles, bool, short sense,
                 const VKMTessPointIter* points) override {
    ASSERT_TRUE(hasTriangles);
    const int first = static_cast<int>(mesh.points.size());
    const std::vector<float> xyz = points->GetPointXyzAll();
    for (std::size_t i = 0; i < xyz.size(); i += 3)
      mesh.points.emplace_back(xyz[i], xyz[i + 1], xyz[i + 2]);
    const auto read = [&](auto runs, bool isStrip) {
      for (; !runs.IsExhausted(); ++runs) {
        const auto run = runs.GetIndices();
        for (std::size_t j = 2; j < run.size(); ++j) {
          std::array corners{first + run[isStrip ? j - 2 : 0], first + run[j - 1], first + run[j]};
          // Every second triangle of a strip is wound the other way, and a negative sense turns
          // the whole face; both together cancel. The strip 0 1 2 3 gives 0 1 2 and then 2 1 3.
          if ((isStrip && j % 2 == 1) != (sense < 0)) std::swap(corners[0], corners[1]);
          mesh.triangles.push_back(corners);
        }
      }
    };
    read(VKMTessStripeIter(points->GetFaceData()), true);
    read(VKMTessFanIter(points->GetFaceData()), false);
    read(VKMTessTrianIter(points->GetFaceData()), false);
  }

  IndexedMesh mesh;
};

TEST_F(Tessellation, HandsAStoreFacesThatWeldByTheirBits) {
  const VKMBody* cylinder = MakeBrepCylinder(factory, frame, 3, 4);
  const VKMTessSettings settings(0.05, 1);
  Collector store;
  VKMTessellate(cylinder, settings).Run(&store);
  const IndexedMesh welded = Welded(store.mesh);
  EXPECT_EQ(FreeEdgeCount(welded), 0);
  EXPECT_TRUE(IsConsistentlyWound(welded));
  EXPECT_NEAR(Volume(welded), Volume(Mesh(cylinder, settings).GetArrays()), 1e-3);
}

TEST_F(Tessellation, CoversAFaceWithoutLoopsAndRefusesOneWithoutARegion) {
  VKMFace* face = factory->CreateBody()->CreateFace();
  const VKMBody* body = BuildShellBody(*factory, {{face}});
  VKMCldPolygon* mesh = NewMesh();
  EXPECT_EQ(TesselateInCl(body, VKMTessSettings(0.1), mesh), VKMTessFailed);
  // The hole spans x from 3 to 13 and so crosses the outer circle at 10.
  EXPECT_EQ(TesselateInCl(Washer({8, 0}, 5), VKMTessSettings(0.1), mesh), VKMTessFailed);
  EXPECT_EQ(TesselateInCl(nullptr, VKMTessSettings(0.1), mesh), VKMTessFailed);
  // An empty body is no failure. The count below also covers the refused calls, which were given
  // the same mesh.
  EXPECT_EQ(TesselateInCl(factory->CreateBody(), VKMTessSettings(0.1), mesh), VKMTessOK);
  EXPECT_EQ(mesh->GetPointCount(), 0);

  face->SetSurface(factory->CreateSphere(frame, 2));
  EXPECT_TRUE(Mesh(body, VKMTessSettings(0.1)).IsClosed());
}

TEST_F(Tessellation, CutsACircleIntoTheFewestSegments) {
  VKMCurve* circle = factory->CreateCircle(10, frame);
  // On a radius of 10, a sag of 0.1 needs pi / acos(0.99) = 22.2 segments, so 23, with step 0 and
  // angle -1 counting as unset. A step of 2 needs pi / asin(0.1) = 31.4, so 32. A sag that is not
  // a number still gives a finite count, the one a sag of 0.001 would need.
  const struct {
    double sag, step, angle;
    int segments;
  } cases[] = {{5, kOff, VKMPIBY4, 8}, {0.1, 0, -1, 23}, {5, 2, kOff, 32}, {NAN, kOff, kOff, 223}};
  for (const auto& c : cases) {
    VKMCurveTessellator tessellator(c.sag, c.angle);
    tessellator.SetStep(c.step);
    tessellator.AddCurve(circle, circle->GetLimits());
    tessellator.Run();
    int count = 0;
    const double* xyz = nullptr;
    tessellator.GetCurve(circle, count, xyz);
    EXPECT_EQ(count, c.segments + 1);
  }
}

TEST_F(Tessellation, RunsAlongAnEdgeThroughItsCornerAndPastItsCusp) {
  const std::vector<VKMMathPoint> poles{{0, 0, 0}, {9, 9, 0}, {0, 9, 0}, {9, 0, 0},
                                        {9, 0, 1}, {9, 0, 2}, {9, 0, 3}};
  // The knot at 1 has multiplicity 3, equal to the degree, which allows the corner there. At 0.5
  // the first derivative vanishes and the tangent turns straight back, a cusp; the span after the
  // corner is a straight line.
  VKMCurve* curve = factory->CreateNurbsCurve({3, false, {0, 1, 1.7}, {4, 3, 4}}, poles);
  VKMEdge* edge = factory->CreateBody()->CreateEdge();
  edge->SetCurve(factory->CreateSimCurve(curve), kReversed);
  VKMBodyTessellator tessellator(BuildWireBody(*factory, {{edge}}), 0.01, 0.2);
  tessellator.Run();

  const auto& [points, params] = *tessellator.GetEdge(edge);
  ASSERT_EQ(points.size(), params.size());
  EXPECT_LT(points.size(), 100u);
  // The edge runs against its curve, from 1.7 down to 0, and the straight span takes one segment
  // that ends exactly on the corner.
  EXPECT_EQ(params[0], 1.7);
  EXPECT_EQ(params[1], 1);
  EXPECT_EQ(params.back(), 0);
  for (std::size_t i = 1; i < params.size(); ++i) {
    const VKMMathPoint middle = curve->EvalPoint((params[i - 1] + params[i]) / 2);
    EXPECT_LE(NearestPoint(Simplex(points[i - 1], points[i]), middle).point.DistanceTo(middle),
              0.01);
  }
}

}  // namespace
}  // namespace vkm::test
