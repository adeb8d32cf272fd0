/*
 * Exercises the route from a triangle mesh to an exact body: a mesh is partitioned into segments,
 * each segment carries an attribute with its surface type, radii and faces, and the build step
 * joins those faces into a solid or a sheet. The fixture keeps the current body, its segments and
 * the open edges between these steps, so a test partitions or makes one segment first and builds
 * afterwards. Other tests skip the partition and run the recognition directly on a whole mesh, by
 * two different paths. Expected values come from the analytic shapes, and some tests also look for
 * messages in the captured output.
 */
#include <gtest/gtest.h>

#include "VKMCldMeshSegmentOper.h"
#include "VKMCldSegmentAttr.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldSubPolygon.h"
#include "platform/meshops/recognition/VKMPolyGeometricForm.h"
#include "platform/model/VKMTopData.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Topology.h"
#include "tests/support/BrepMeasures.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/PartShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Oper = VKMCldMeshSegmentOper;

// A cylinder of radius 10 and height 20 gives 2000 pi; a frustum with radii 10 and 5 and height 10
// gives pi * 10 / 3 * (100 + 50 + 25) = pi * 1750 / 3.
constexpr double kBottleVolume = VKMPI * (2000 + 1750.0 / 3);

// Passing 1 yields an attribute even for a cell that has none yet, so merely reading through this
// helper can create one. To test for absence, call GetSegmentAttr with 0 instead.
VKMCldSegmentAttr& AttributeOf(VKMCldCell* cell) {
  return *VKMCldSegmentAttr::GetSegmentAttr(cell, 1);
}

// Value is deduced from the getter's output parameter. It is value-initialised, so a getter that
// writes nothing reads as 0 or null instead of garbage.
template <class Value>
Value Read(VKMCldCell* cell, void (VKMCldSegmentAttr::*getter)(Value&) const) {
  Value value{};
  (AttributeOf(cell).*getter)(value);
  return value;
}
// In these tests 2 is a plane, 4 a cylinder, 5 a cone, 6 a sphere, 7 a torus and 9 a free form; 0
// means that no form was recognised or that the segment is to get no face.
int TypeOf(VKMCldCell* cell) { return Read(cell, &VKMCldSegmentAttr::GetType); }
double FirstRadius(VKMCldCell* cell) { return Read(cell, &VKMCldSegmentAttr::GetRad1); }
double SecondRadius(VKMCldCell* cell) { return Read(cell, &VKMCldSegmentAttr::GetRad2); }
VKMBody* FaceOf(VKMCldCell* cell) { return Read(cell, &VKMCldSegmentAttr::GetBodyFace); }
VKMListPtrVKMBody TrimmedOf(VKMCldCell* cell) {
  return Read(cell, &VKMCldSegmentAttr::GetBodyTrimmed);
}

IndexedMesh WavySheetMesh() {
  return HeightFieldMesh(30, 30, 20, 20,
                         [](double x, double y) { return std::sin(x / 2) * std::cos(y / 3); });
}

// A segment numbers its triangles on its own, so they are mapped to the numbers of the parent mesh
// before segments are compared.
std::vector<int> ParentTriangles(const VKMCldSubPolygon& segment) {
  std::vector<int> triangles;
  for (const int t : segment.GetValidTriangles()) triangles.push_back(segment.GetParentTriangle(t));
  return triangles;
}

/// About a hundred of the points.
std::vector<VKMMathPoint> SomePoints(const VKMCldPolygon& mesh) {
  std::vector<VKMMathPoint> points;
  // Points are numbered from 1. The step is at least 1, so a mesh of fewer than 100 points is
  // taken whole, while 250 points give a step of 3 and 84 samples.
  for (int i = 1; i <= mesh.GetPointCount(); i += 1 + mesh.GetPointCount() / 100) {
    points.push_back(mesh.GetPointAt(i));
  }
  return points;
}

// Holds the state that passes from partition to build. Members are destroyed in reverse order, so
// the factory, declared first, outlives the lists and the map. The body and segment pointers are
// plain and are not deleted here.
class MeshSegments : public testing::Test {
protected:
  // Places the shape askew, so nothing can rely on faces being parallel to the axes. Reference
  // points and axes must go through the same motion.
  VKMCldPolygon* Tilted(const IndexedMesh& shape) {
    return MakeMesh(factory, Moved(shape, kSkewMotion));
  }
  // Replaces body and segments; a test that still needs the earlier segments must copy the vector
  // first.
  void Partition(const IndexedMesh& shape) {
    body = Oper::RunPartitionOper(factory, &data, Tilted(shape));
    segments = body->GetCellsOf<VKMCldSubPolygon>();
  }
  /// The whole mesh as one segment of a type.
  void MakeOneSegment(VKMCldPolygon* mesh, int type) {
    body = factory->CreateCldBody(mesh);
    segments = {factory->CreateCldSubPolygon(mesh)};
    segments[0]->AddParentTriangles(mesh->GetValidTriangles());
    AttributeOf(segments[0]).SetType(type);
    body->AddCell(segments[0]);
  }
  // Fills openEdges anew, leaving it empty when the faces close up or when nothing is built. A
  // nonzero localUpdate lets segments keep the trimmed faces of an earlier build.
  VKMBody* Build(int localUpdate = 0) {
    return Oper::BuildBody(factory, &data, body, openEdges, localUpdate);
  }
  // The caller owns the returned body and must adopt it or hand it on. The map from faces to
  // segments is kept by the fixture, and a second call deletes the first map.
  VKMPolyBody* BuildPolyBody() {
    VKMMapOfPtrToPtr* map = nullptr;
    VKMPolyBody* polyBody = Oper::BuildPolyBody(factory, &data, body, map);
    segmentsByFace.reset(map);
    return polyBody;
  }
  bool HasPrinted(const char* text) const { return output.Text().find(text) != std::string::npos; }

  ScopedFactory factory;
  VKMTopData data;
  CapturedOutput output;
  VKMCldBody* body = nullptr;
  std::vector<VKMCldSubPolygon*> segments;
  VKMListPtrVKMCell openEdges;
  std::unique_ptr<VKMMapOfPtrToPtr> segmentsByFace;
};

TEST_F(MeshSegments, TurnAMeshIntoAnExactSolid) {
  Partition(Bottle(5));
  ASSERT_EQ(segments.size(), 4U);
  std::vector<int> types, triangles;
  for (VKMCldSubPolygon* segment : segments) {
    types.push_back(TypeOf(segment));
    EXPECT_NE(FaceOf(segment), nullptr);
    for (const int t : segment->GetValidTriangles())
      triangles.push_back(segment->GetParentTriangle(t));
  }
  // Equality with the parent's list shows that the segments cover the mesh exactly once: a
  // triangle in two segments would lengthen the list and a forgotten one would shorten it.
  std::ranges::sort(triangles);
  EXPECT_EQ(triangles, segments[0]->GetParent()->GetValidTriangles());
  ASSERT_EQ(types, (std::vector{2, 4, 5, 2}));
  EXPECT_NEAR(FirstRadius(segments[1]), 10, 1e-3);
  EXPECT_NEAR(FirstRadius(segments[2]), 10, 1e-3);
  EXPECT_NEAR(SecondRadius(segments[2]), 5, 1e-3);

  const auto polyBody = VKMRef<VKMPolyBody>::Adopt(BuildPolyBody());
  ASSERT_EQ(polyBody->GetNbFaces(), 4);
  for (int k = 1; k <= 4; ++k) {
    // Faces count from 1 and segments from 0, and both must come in the same order.
    EXPECT_EQ((*segmentsByFace)[polyBody->GetFace(k)], segments[k - 1]);
    EXPECT_EQ(polyBody->GetFace(k)->GetMesh()->GetNbTriangles(),
              segments[k - 1]->GetTriangleCount());
  }

  EXPECT_NEAR(SolidVolume(Build()), kBottleVolume, 1e-3);
  EXPECT_TRUE(openEdges.IsEmpty());
  EXPECT_NEAR(SolidVolume(Oper::CreateBodyFromPolyBody(factory, &data, polyBody, 1)), kBottleVolume,
              1e-3);
  // With a last argument of 0 the faces stay a sheet of dimension 2, whereas 1 above gives a solid
  // with a volume.
  EXPECT_EQ(Oper::CreateBodyFromPolyBody(factory, &data, polyBody, 0)->GetDimension(), 2);
}

TEST_F(MeshSegments, KeepTheirTrimmedFacesThroughALocalUpdate) {
  Partition(Bottle(5));
  Build();
  std::vector<VKMListPtrVKMBody> before;
  for (VKMCldSubPolygon* segment : segments) before.push_back(TrimmedOf(segment));
  // Recomputing the attributes of segment 1 drops its trimmed face, so the local build below
  // reuses 3 of 4 and only that entry differs from before.
  Oper::UpdatePolygonAttr(factory, &data, segments[1], nullptr, 0);

  EXPECT_NEAR(SolidVolume(Build(1)), kBottleVolume, 1e-3);
  EXPECT_TRUE(HasPrinted("Update Local, NbBody = 3 sur 4 Zones\n"));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(TrimmedOf(segments[i]).Size(), 1);
    EXPECT_EQ(TrimmedOf(segments[i]) == before[i], i != 1);
  }
  // A full build makes the trimmed faces again, even for segments that did not change.
  Build(0);
  EXPECT_FALSE(TrimmedOf(segments[0]) == before[0]);
}

TEST_F(MeshSegments, DoNotHandTheFaceOfOnePieceToAnotherThatFailed) {
  // One segment of type 9 covers two separate pieces, a sphere and a flat grid. One piece yields
  // the single face and the other must be reported as an error, also when a local update is asked
  // for.
  MakeOneSegment(Tilted(Joined(IcosphereMesh(1, 1), Moved(GridMesh(4, 4), VKMMathVector(5, 0, 0)))),
                 9);
  for (const int localUpdate : {0, 1}) EXPECT_EQ(Build(localUpdate)->GetAllFaces().size(), 1U);
  EXPECT_TRUE(HasPrinted("SizeListOfFacesWithError = 1\n"));
  EXPECT_FALSE(HasPrinted("Update Local"));
}

TEST_F(MeshSegments, OfTypeZeroLeaveOpenEdges) {
  Partition(Bottle(5));
  AttributeOf(segments[0]).SetType(0);
  EXPECT_EQ(Build()->GetDimension(), 2);
  double length = 0;
  for (const VKMCell* edge : openEdges) length += static_cast<const VKMEdge*>(edge)->CalcLength();
  // The segment set to type 0 is the base disc of radius 10, so the gap it leaves is bounded by a
  // circle of length 2 * pi * 10.
  EXPECT_NEAR(length, 20 * VKMPI, 1e-4);

  for (VKMCldSubPolygon* segment : segments) AttributeOf(segment).SetType(0);
  EXPECT_EQ(Build(), nullptr);
  // The edges of the previous build must not linger after a build without result.
  EXPECT_TRUE(openEdges.IsEmpty());
  EXPECT_TRUE(HasPrinted("  Polygone to BRep: PAS DE RESULTAT\n"));
}

TEST_F(MeshSegments, CloseAcrossTheTangentJoinsOfANoisyBlock) {
  const IndexedMesh block = FilletedBlock();
  Partition(Noisy(block, 0.01));
  ASSERT_EQ(segments.size(), 7U);
  int right = 0;
  for (VKMCldSubPolygon* segment : segments) {
    const bool isFillet = TypeOf(segment) == 4;
    EXPECT_NEAR(FirstRadius(segment), isFillet ? 5 : 0, 0.1);
    for (const int triangle : segment->GetValidTriangles()) {
      // Corners come from the block without noise, so the centroid test is exact. Triangle numbers
      // start at 1 but the array at 0, and the mesh must keep the triangle order of the block.
      const auto [a, b, c] = block.triangles[segment->GetParentTriangle(triangle) - 1];
      const VKMMathPoint p = Centroid(block.points[a], block.points[b], block.points[c]);
      // Adds 1 when position and type agree, for fillet and flat triangles alike. The limits on y
      // keep out the end faces at 0 and 15, whose triangles may also have positive x and z.
      right += (p.x > 0 && p.z > 0 && p.y > 0.01 && p.y < 14.99) == isFillet;
    }
  }
  EXPECT_GE(right, 0.95 * block.triangles.size());
  // The section is 200 plus a quarter disc of radius 5, which is 25 * pi / 4 = 6.25 * pi, and it
  // is 15 deep.
  EXPECT_NEAR(SolidVolume(Build()), 15 * (200 + 6.25 * VKMPI), 1.5);

  // The same mesh, in a body of its own, is partitioned the same way.
  const std::vector<VKMCldSubPolygon*> first = segments;
  // Noisy has to displace the points identically in both calls, because the radii are compared
  // below without tolerance.
  Partition(Noisy(block, 0.01));
  ASSERT_EQ(segments.size(), first.size());
  for (std::size_t k = 0; k < first.size(); ++k) {
    EXPECT_EQ(TypeOf(segments[k]), TypeOf(first[k]));
    EXPECT_EQ(ParentTriangles(*segments[k]), ParentTriangles(*first[k]));
    EXPECT_EQ(FirstRadius(segments[k]), FirstRadius(first[k]));
  }
}

TEST_F(MeshSegments, OfAWavySheetAreFreeFormAndGetAFittedFace) {
  Partition(WavySheetMesh());
  // Taken now because MakeOneSegment replaces the segments that lead to the mesh.
  VKMCldPolygon* mesh = segments[0]->GetParent();
  double freeArea = 0;
  for (VKMCldSubPolygon* segment : segments)
    freeArea += (TypeOf(segment) == 9) * Area(ArraysOf(*segment));
  // Some patches may pass for simpler forms, so only 80 percent of the area must be free form. The
  // motion keeps areas, so the untilted sheet serves as reference.
  EXPECT_GT(freeArea, 0.8 * Area(WavySheetMesh()));

  MakeOneSegment(mesh, 9);
  const VKMBody* sheet = Build();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(openEdges.Size(), 4);
  EXPECT_LT(FarthestFrom(*sheet, SomePoints(*mesh)), 0.1);
}

TEST_F(MeshSegments, AreRecognisedAgainByEitherPath) {
  const IndexedMesh halfTube = Without(TubeMesh(10, 20), [](const auto& p) { return p.y < 0; });
  const IndexedMesh holedSheet = Without(
      WavySheetMesh(), [](const VKMMathPoint& p) { return std::hypot(p.x - 10, p.y - 10) < 2; });
  const struct {
    const char* name;
    IndexedMesh shape;
    int byRecogniser, byQuadric;
    double firstRadius, secondRadius;
  } cases[] = {
      {"tube", TubeMesh(10, 20), 4, 4, 10, 0},       {"half tube", halfTube, 4, 0, 10, 0},
      {"frustum", ConeMesh(5, 10, 10), 5, 5, 10, 5}, {"cap", SphereCapMesh(10, 1), 6, 6, 10, 0},
      {"plate", GridMesh(5, 3), 2, 2, 0, 0},         {"sheet", WavySheetMesh(), 9, 9, 0, 0},
      {"sheet with a hole", holedSheet, 9, 0, 0, 0},
  };
  for (const auto& c : cases) {
    for (const bool byQuadric : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << ", by quadric " << byQuadric);
      VKMCldPolygon* mesh = Tilted(c.shape);
      // A stale radius that recognition must overwrite: each case expects 0 or 5 afterwards, even
      // where the type comes out as 0.
      AttributeOf(mesh).SetRad2(77);
      byQuadric ? Oper::UpdatePolygonAttrWithQuadricOper(mesh, &data)
                : Oper::UpdatePolygonAttr(factory, &data, mesh, nullptr, 0);
      const int type = byQuadric ? c.byQuadric : c.byRecogniser;
      EXPECT_EQ(TypeOf(mesh), type);
      EXPECT_NEAR(FirstRadius(mesh), type ? c.firstRadius : 0, 1e-3);
      EXPECT_NEAR(SecondRadius(mesh), c.secondRadius, 1e-3);
      // A recognised form stores its face, except that the recogniser path stores none for type 9;
      // the quadric path does.
      EXPECT_EQ(FaceOf(mesh) != nullptr, type != 0 && (type != 9 || byQuadric));
      const VKMBody* face = Oper::BuildCanonicBody(mesh, factory, &data, 1);
      // Types 0 and 9 have no canonic body, so the distance check below falls back to 0 for them.
      ASSERT_EQ(face != nullptr, type != 0 && type != 9);
      EXPECT_LT(face ? FarthestFrom(*face, SomePoints(*mesh)) : 0, 1e-3);
    }
  }
}

TEST_F(MeshSegments, AreRecognisedFarFromTheOriginAsAtHome) {
  const VKMMathVector far(1e6, -7e5, 4e5);
  const struct {
    const char* name;
    IndexedMesh shape;
  } cases[] = {{"tube", TubeMesh(10, 20)},
               {"frustum", ConeMesh(5, 10, 10)},
               {"cap", SphereCapMesh(10, 1)},
               {"plate", GridMesh(5, 3)}};
  for (const auto& c : cases) {
    for (const bool byQuadric : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << ", by quadric " << byQuadric);
      const auto recognise = [&](VKMCldPolygon* mesh) {
        AttributeOf(mesh).SetRad2(77);
        byQuadric ? Oper::UpdatePolygonAttrWithQuadricOper(mesh, &data)
                  : Oper::UpdatePolygonAttr(factory, &data, mesh, nullptr, 0);
        const VKMBody* face = Oper::BuildCanonicBody(mesh, factory, &data, 1);
        // Each shape here must yield a face, so a null one counts as distance 1 and fails.
        EXPECT_LT(face ? FarthestFrom(*face, SomePoints(*mesh)) : 1, 1e-3);
      };
      VKMCldPolygon* home = Tilted(c.shape);
      VKMCldPolygon* moved = MakeMesh(factory, Moved(Moved(c.shape, kSkewMotion), far));
      recognise(home);
      recognise(moved);
      EXPECT_EQ(TypeOf(moved), TypeOf(home));
      // The fits take floats, about a point of the mesh.
      EXPECT_NEAR(FirstRadius(moved), FirstRadius(home), 1e-6 * FirstRadius(home));
      // The tolerance is relative: a radius of 10 allows 1e-5, while an expected 0 allows no
      // difference at all, so a plate must give exactly 0 in both places.
      EXPECT_NEAR(SecondRadius(moved), SecondRadius(home), 1e-6 * SecondRadius(home));
    }
  }
}

TEST_F(MeshSegments, TakeAWantedTypeOrGiveUp) {
  VKMCldPolygon* tube = Tilted(TubeMesh(10, 20));
  EXPECT_EQ(Oper::CheckAndUpdatePolygonAttribute(factory, &data, tube, 9), 0);
  Oper::UpdatePolygonAttrWithQuadricOper(tube, nullptr);
  // Neither the refused type nor the call with null data may leave an attribute behind. Asking
  // with 0 matters, since the helpers above would create one.
  EXPECT_EQ(VKMCldSegmentAttr::GetSegmentAttr(tube, 0), nullptr);
  EXPECT_EQ(Oper::CheckAndUpdatePolygonAttribute(factory, &data, tube, 8), 1);
  EXPECT_NEAR(FirstRadius(tube), 10, 1e-3);
  EXPECT_EQ(FaceOf(tube), nullptr);
  // The same request was refused at the start, when the tube had no attribute; it succeeds now
  // that the call for type 8 has made one. The order of these steps is therefore part of the test.
  EXPECT_EQ(Oper::CheckAndUpdatePolygonAttribute(factory, &data, tube, 9), 1);
  Oper::UpdatePolygonAttrAdvanced(factory, &data, tube);
  EXPECT_EQ(TypeOf(tube), 9);

  VKMCldPolygon* plate = Tilted(GridMesh(100, 50));
  Oper::UpdatePolygonAttrAdvanced(factory, &data, plate);
  EXPECT_EQ(TypeOf(plate), 2);
  EXPECT_EQ(Oper::CheckAndUpdatePolygonAttribute(factory, &data, plate, 4), 0);
  // The triangle is removed at once, so the valid triangles are those of the flat plate again, yet
  // the next call must give type 9 and no face.
  plate->RemoveTriangle(plate->AddTriangle(1, 2, 500));
  Oper::UpdatePolygonAttrAdvanced(factory, &data, plate);
  EXPECT_EQ(TypeOf(plate), 9);
  EXPECT_EQ(FaceOf(plate), nullptr);
}

/// A patch of a spindle torus, scaled until its axis circle is the resolution: its sides cannot be
/// told apart there, so the segment keeps its torus without a face instead of failing the caller.
TEST_F(MeshSegments, KeepTheirFormWhereNoFaceCanBeBuilt) {
  for (const double scale : {1.0, 1e-3}) {
    SCOPED_TRACE(scale);
    const IndexedMesh patch = ParametricMesh(8, 6, [&](double u, double v) {
      const double around = 4 * u;
      const double across = 5 * (v - 0.5);
      // The tube radius is twice the axis radius, so the surface crosses its own axis: at v = 1,
      // across is 2.5 and fromAxis is scale * (1 - 1.60), which is negative.
      const double fromAxis = scale * (1 + 2 * std::cos(across));
      return VKMMathPoint(fromAxis * std::cos(around), fromAxis * std::sin(around),
                          2 * scale * std::sin(across));
    });
    VKMCldPolygon* mesh = Tilted(patch);
    VKMPolyGeometricForm torus;
    torus.SetTorus(kSkewMotion * VKMMathPoint(), kSkewMotion * VKMMathVector(0, 0, 1), scale,
                   2 * scale);
    ASSERT_NO_THROW(Oper::InitPolygonAttr(factory, &data, mesh, torus));
    EXPECT_EQ(TypeOf(mesh), 7);
    // The tight tolerance holds because the radius is taken from the given form instead of being
    // fitted to the mesh.
    EXPECT_NEAR(SecondRadius(mesh), 2 * scale, 1e-12);
    EXPECT_EQ(FaceOf(mesh) != nullptr, scale == 1.0);
  }
}

TEST_F(MeshSegments, CoverOnlyActiveTrianglesAndEndWithTheSlivers) {
  VKMCldPolygon* mesh =
      Tilted(Joined(GridMesh(3, 3), {{{0, 0, 5}, {1, 0, 5}, {2, 0, 5}}, {{0, 1, 2}}}));
  mesh->SetActiveAt(6, false);
  body = Oper::RunPartitionOper(factory, &data, mesh);
  segments = body->GetCellsOf<VKMCldSubPolygon>();
  // The grid has 18 triangles and the sliver, whose points are collinear, adds one. Position 6 is
  // an inner grid point shared by 6 triangles, so 19 - 6 = 13 remain.
  EXPECT_EQ(ArraysOf(*body).triangles.size(), 13U);
  EXPECT_EQ(TypeOf(segments.back()), 0);

  VKMCldSubPolygon* copy = Oper::DuplicateAndReplaceSubPolygon(segments[0], body);
  // Cells count from 1. The copy is last while the number of cells is unchanged, so the original
  // has left the body; its pointer still serves for the comparison below.
  EXPECT_EQ(body->GetCell(std::ssize(segments)), copy);
  EXPECT_EQ(copy->GetTriangleCount(), segments[0]->GetTriangleCount());
  EXPECT_EQ(TypeOf(copy), 2);

  for (const int position : mesh->GetPositions()) mesh->SetActiveAt(position, false);
  EXPECT_EQ(Oper::RunPartitionOper(factory, &data, mesh), nullptr);
}

TEST_F(MeshSegments, ConvertAListUpToAnInterruptionAndReleaseItAll) {
  Partition(Bottle(2));
  auto* untidy = new VKMPolyBody;
  untidy->MakeFace(
      MakePolyMesh(Joined(GridMesh(2, 2), Moved(GridMesh(2, 2), VKMMathVector(0, 0, 1)))));
  // An empty face, which the cleaned body drops, while the two separate grids above become a face
  // each.
  untidy->MakeFace(MakePolyMesh());
  const auto cleaned = VKMRef<VKMPolyBody>::Adopt(Oper::ComputeModifiedPolyBody(factory, untidy));
  ASSERT_EQ(cleaned->GetNbFaces(), 2);
  EXPECT_EQ(cleaned->GetFace(2)->GetMesh()->GetNbTriangles(), 8);
  untidy->Release();

  VKMListPtrVKMBody bodies{nullptr};
  // Positions count from 1, so the run stops at the fourth entry before converting it. The third,
  // the first bottle, is still converted and ends up as bodies[2].
  const auto stopsAtTheLast = [](void*, const int& position, const int& total) -> unsigned char {
    return position == total;
  };
  // The poly bodies are handed over with the list; the test keeps no pointer through which to
  // release them.
  Oper::CreateBodyList(factory, &data, {new VKMPolyBody, nullptr, BuildPolyBody(), BuildPolyBody()},
                       bodies, nullptr, stopsAtTheLast);
  ASSERT_EQ(bodies.Size(), 2);
  EXPECT_NEAR(SolidVolume(bodies[2]), kBottleVolume, 1e-3);
  EXPECT_TRUE(HasPrinted("  PolyBody: 3 => NbFaces: 4\n"));
}

}  // namespace
}  // namespace vkm::test
