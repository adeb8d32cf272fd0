/*
 * Checks that copies of meshes, clouds, scans, grids and vectors keep the right points, data and
 * winding. It covers duplication filtered by point status, full duplication, flattening onto a
 * plane, which takes the active points, and CopyMesh, which turns closed inward pieces outwards.
 * The fixture derives the colour and the mark of a point from its coordinates, so a copied point
 * can be checked without knowing its old position. Tests outside the fixture build their own
 * factory, mostly with tilted shapes whose edges follow no axis.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "VKMCldColorServices.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldProjectCloudOnPlane.h"
#include "VKMCldSegmentAttr.h"
#include "VKMCldSurveyPntAttr.h"
#include "VKMCldTopServices.h"
#include "VKMCloudSmartDuplicateOper.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace {

using namespace vkm::test;

// The cell must carry the attribute. A result of -1 means that the position has no mark.
int MarkAt(const VKMCldUniCell& cell, int position) {
  int mark = -1;
  cell.GetAttribute<VKMCldSurveyPntAttr>()->GetAttribute(position, mark);
  return mark;
}

/// A 7 x 4 grid without its square (5..6, 1..2), whose right half, of area 11, is active and has
/// the status 1. Colours and marks tell the coordinates.
class CloudCopies : public testing::Test {
protected:
  // With x from 0 to 7 the first channel runs from 0 to 210 and fits a byte.
  static VKMCldColor ColorOf(const VKMMathPoint& p) {
    return {static_cast<std::uint8_t>(30 * p.x), 0, 0, 0};
  }
  // Distinct for each grid point, as y stays below 10: (5, 2) gives 52.
  static int MarkOf(const VKMMathPoint& p) { return static_cast<int>(10 * p.x + p.y); }

  void SetUp() override {
    auto* const marks = new VKMCldSurveyPntAttr;
    _mesh->PutAttribute(marks);
    for (const int position : _mesh->GetPositions()) {
      const VKMMathPoint point = _mesh->GetPointAt(position);
      _mesh->SetColorAt(position, ColorOf(point));
      marks->SetAttribute(position, MarkOf(point));
      // Activity and status select the same part, so both kinds of copy can be held to the same
      // figures: 4 x 5 = 20 points, and 3 x 4 squares less the removed one, which is the area 11.
      _mesh->SetActiveAt(position, point.x >= 4);
      _mesh->SetStatusByNumber(_mesh->GetPointNumberAt(position), point.x >= 4);
    }
    for (const int triangle : _mesh->GetValidTriangles()) {
      const auto [a, b, c] = _mesh->GetCornerPoints(triangle);
      // The two centroids in that square lie about 0.24 from its centre, those of the neighbouring
      // squares more than 0.8. Only triangles go; the corners stay as points.
      if (Centroid(a, b, c).DistanceTo({5.5, 1.5, 0}) < 0.4) _mesh->RemoveTriangle(triangle);
    }
  }

  /// A 3 x 3 grid in a set, two scans that share a point in another, and a vectors cell.
  VKMCldBody* MakeMixedBody() {
    VKMCldBody* const body = MakeCloudBody(_factory);
    for (const VKMMathPoint& point : GridMesh(2, 2).points) body->GetPointSet()->AddPoint(point);
    VKMCldGrid* const grid = _factory->CreateCldGrid(body);
    // Numbers 1 to 9 fill the grid row by row, so number and position agree in it.
    for (const int first : {1, 4, 7}) grid->AddRow(std::array{first, first + 1, first + 2});
    VKMCldSetOfGrids* const grids = _factory->CreateCldSetOfGrids(body);
    grids->AddGrid(grid);
    VKMCldSetOfScans* const scans = _factory->CreateCldSetOfScans(body);
    for (const int end : {6, 8}) {
      VKMCldScan* const scan = _factory->CreateCldScan(body);
      // The scans are 5, 9, 6 and 5, 9, 8. Neither uses number 1, on which the grid and one vector
      // depend.
      for (const int number : {5, 9, end}) scan->AddPointByNumber(number);
      scan->SetClosed(true);
      scans->AddScan(scan);
    }
    VKMCldVectors* const vectors = _factory->CreateCldVectors(body);
    vectors->SetSetting(3);
    // The vector at number n has x = n, so the one that is left after a filter can be told.
    for (const int number : {1, 9}) vectors->AddVectorByNumber(number, {1.0 * number, 0, 0}, true);
    for (VKMCldCell* cell : std::array<VKMCldCell*, 3>{grids, scans, vectors}) body->AddCell(cell);
    return body;
  }

  // Members are initialised in this order and destroyed in reverse: the body needs the factory,
  // and the mesh needs the body.
  const vkm::ScopedFactory _factory;
  VKMCldBody* _body = MakeCloudBody(_factory);
  VKMCldPolygon* _mesh = AddMesh(_body, GridMesh(7, 4));
};

TEST_F(CloudCopies, FilteredDuplicateKeepsDataWithItsPointsAndOutlivesTheSource) {
  VKMCldSegmentAttr::GetSegmentAttr(_mesh, 1)->SetType(2);
  VKMCloudSmartDuplicateOper duplication(_body, 1);
  ASSERT_TRUE(duplication.Run());
  // The source goes before the checks, so whatever they read has to belong to the copy.
  _factory->Remove(_body, VKMRemoval::WithDependencies);

  VKMCldPolygon* const copy = duplication.GetResult()->GetMeshes().at(0);
  EXPECT_NEAR(Area(ArraysOf(*copy)), 11, 1e-9);
  int count = 0;
  copy->GetAttribute<VKMCldSurveyPntAttr>()->GetNbAttributes(count);
  // The status decides and not the triangles, so the corners of the missing square count among the
  // 20.
  EXPECT_EQ(count, 20);
  for (int position = 1; position <= count; ++position) {
    EXPECT_EQ(copy->GetColorAt(position), ColorOf(copy->GetPointAt(position)));
    EXPECT_EQ(MarkAt(*copy, position), MarkOf(copy->GetPointAt(position)));
  }
  int type = 0;
  VKMCldSegmentAttr::GetSegmentAttr(copy, 0)->GetType(type);
  EXPECT_EQ(type, 2);

  // A point inside a kept triangle takes the colour of the linear law, truncated.
  for (const int triangle : copy->GetValidTriangles()) {
    const auto [a, b, c] = copy->GetCornerPoints(triangle);
    // The weights 0.5, 0.2 and 0.3 put the point strictly inside. The corner colours are exactly
    // 30 * x, so truncation alone, less than 1, separates the result from the linear law.
    const VKMMathPoint inside = a + 0.2 * (b - a) + 0.3 * (c - a);
    const auto corners = copy->GetCorners(triangle);
    const int position = copy->AddPoint(inside);
    VKMCldColorServices::SetPointColorFromTriangle(copy, position, corners[0], corners[1],
                                                   corners[2]);
    EXPECT_NEAR(copy->GetColorAt(position).value()[0], 30 * inside.x, 1);
  }
  EXPECT_FALSE(VKMCloudSmartDuplicateOper(nullptr, 0).Run());
}

TEST(FilteredDuplicate, KeepsTheSenseOfAMixedMeshAndTheRunOfALoopWhereverItStarts) {
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  // Undoes the tilt, so that points can be chosen by the x of the flat sheet.
  const auto local = [](const VKMMathPoint& point) { return *kSkewMotion.Inverse() * point; };

  // A tilted 7 x 4 sheet whose three left columns are wound the other way: the whole reads by its
  // larger part, upwards, and so must the copy of the left part, where the other winding is all.
  vkm::IndexedMesh sheet = GridMesh(7, 4);
  for (auto& corners : sheet.triangles) {
    if (Centroid(sheet.points[corners[0]], sheet.points[corners[1]], sheet.points[corners[2]]).x <
        3) {
      std::swap(corners[1], corners[2]);
    }
  }
  sheet = Moved(sheet, kSkewMotion);
  {
    const vkm::ScopedFactory factory;
    VKMCldBody* const body = MakeCloudBody(factory);
    const VKMCldPolygon* const mesh = AddMesh(body, sheet);
    for (const int position : mesh->GetPositions()) {
      // The 1e-9 absorbs the rounding of the motion and its inverse, which can push a point at x =
      // 3 slightly over.
      body->SetStatusByNumber(mesh->GetPointNumberAt(position),
                              local(mesh->GetPointAt(position)).x <= 3 + 1e-9);
    }
    ASSERT_GT(Dot(mesh->GetTriangleNormal(1), up), 0);
    VKMCloudSmartDuplicateOper duplication(body, 1);
    ASSERT_TRUE(duplication.Run());
    const VKMCldPolygon* const copy = duplication.GetResult()->GetMeshes().at(0);
    // Three columns of four squares give 24 triangles. All of them are stored turned, so a copy of
    // the stored corners would read downwards as a whole.
    ASSERT_EQ(copy->GetValidTriangleCount(), 24);
    for (const int triangle : copy->GetValidTriangles()) {
      EXPECT_GT(Dot(copy->GetTriangleNormal(triangle), up), 0) << "triangle " << triangle;
    }
  }

  // A closed tilted ellipse of 12 points that loses three in a row is the run of the other nine,
  // from whichever point the scan starts.
  const auto onEllipse = [](int k) {
    const double angle = 2 * M_PI * k / 12;
    return kSkewMotion * VKMMathPoint(5 * std::cos(angle), 3 * std::sin(angle), 0);
  };
  std::vector<VKMMathPoint> run;
  // Points 4, 5 and 6 are lost, so the run goes from 7 to 11 and on through 0 to 3.
  for (int k = 7; k < 7 + 9; ++k) run.push_back(onEllipse(k % 12));
  // The start decides where the gap falls. With start 0 the kept points are positions 1 to 4 and 8
  // to 12, which must join across the closing segment; with start 5 the gap itself spans the ends,
  // at positions 12, 1 and 2.
  for (int start = 0; start < 12; ++start) {
    SCOPED_TRACE(testing::Message() << "start " << start);
    const vkm::ScopedFactory factory;
    std::vector<VKMMathPoint> points;
    for (int i = 0; i < 12; ++i) points.push_back(onEllipse((start + i) % 12));
    VKMCldBody* const body = MakeCloudBody(factory);
    const VKMCldScan* const scan = AddScan(body, points, true);
    for (int position = 1; position <= 12; ++position) {
      const int k = (start + position - 1) % 12;
      body->SetStatusByNumber(scan->GetPointNumberAt(position), k < 4 || k > 6);
    }
    VKMCloudSmartDuplicateOper duplication(body, 1);
    ASSERT_TRUE(duplication.Run());
    const VKMCldScan* const copy = duplication.GetResult()->GetScans().at(0);
    // A loop that has lost a stretch must come out open, since closing it would bridge the gap.
    EXPECT_FALSE(copy->IsClosed());
    EXPECT_EQ(PolylinesOf(*copy).at(0), run);
  }

  // Holes are no stretch of the loop: with the points at 1 to 3 removed and the one at 8 dropped,
  // the loop is cut at 8 alone, though the chord across the holes is the wider.
  {
    const vkm::ScopedFactory factory;
    std::vector<VKMMathPoint> points;
    for (int k = 0; k < 12; ++k) points.push_back(onEllipse(k));
    VKMCldBody* const body = MakeCloudBody(factory);
    VKMCldScan* const scan = AddScan(body, points, true);
    for (int position = 1; position <= 12; ++position) {
      // Position is k + 1, so 9 is the point at 8. The statuses are set while all twelve positions
      // still hold a point.
      body->SetStatusByNumber(scan->GetPointNumberAt(position), position != 9);
    }
    for (const int position : {2, 3, 4}) ASSERT_TRUE(scan->RemovePointAt(position));
    VKMCloudSmartDuplicateOper duplication(body, 1);
    ASSERT_TRUE(duplication.Run());
    const VKMCldScan* const copy = duplication.GetResult()->GetScans().at(0);
    EXPECT_FALSE(copy->IsClosed());
    std::vector<VKMMathPoint> expected;
    // The run begins just after the cut and passes from 0 straight to 4, over the holes.
    for (const int k : {9, 10, 11, 0, 4, 5, 6, 7}) expected.push_back(onEllipse(k));
    EXPECT_EQ(PolylinesOf(*copy).at(0), expected);
  }
}

// The copy holds each kept triangle with the corners that the source reads, in the source's
// order, whether the source has one winding, a mixed one, none at all, an edge of three triangles,
// or one winding again after edits that turned triangles back. Within an edit the source reads by
// the flags that it held when the edit began, and so does the copy.
TEST(FilteredDuplicate, WritesEachKeptTriangleAsTheSourceReadsItOnEveryCopy) {
  const vkm::IndexedMesh sheet = GridMesh(7, 4);
  vkm::IndexedMesh mixed = sheet;
  for (auto& corners : mixed.triangles) {
    const auto& p = mixed.points;
    if (Centroid(p[corners[0]], p[corners[1]], p[corners[2]]).x < 3) {
      std::swap(corners[1], corners[2]);
    }
  }
  // A fin on the edge from (2, 1) to (3, 2), running along it as the sheet's triangle there does.
  vkm::IndexedMesh fin = sheet;
  // The apex stands above the middle of a square's diagonal. Points go row by row, 8 to a row, so
  // (2, 1) has the index 8 + 2 = 10 and (3, 2) has 16 + 3 = 19.
  fin.points.emplace_back(2.5, 1.5, 1);
  const int apex = static_cast<int>(fin.points.size()) - 1;
  for (const auto& corners : sheet.triangles) {
    const int side = vkm::SideOf(corners, 10, 19);
    if (side < 0) continue;
    fin.triangles.push_back({corners[side], corners[vkm::NextCorner(side)], apex});
    // One fin makes an edge of three triangles. The size check below fails if no triangle had the
    // edge.
    break;
  }
  ASSERT_EQ(fin.triangles.size(), sheet.triangles.size() + 1);
  const struct {
    const char* name;
    vkm::IndexedMesh arrays;
    bool isRewrittenAsRead;  // each triangle is rewritten in the order that the mesh reads
    bool isCopiedWithinTheEdit;
  } cases[] = {
      {"one winding", sheet, false, false},
      {"mixed winding", mixed, false, false},
      {"a Moebius band", MoebiusMesh(4, 2, 12), false, false},
      {"a fin on an edge", fin, false, false},
      {"one winding again", mixed, true, false},
      {"one winding again, within the edit", mixed, true, true},
  };
  for (const auto& c : cases) {
    // Taken before the motion, so that the part to copy is chosen by the same x in each variant.
    const std::vector<VKMMathPoint> local = c.arrays.points;
    for (const MeshVariant& variant : InvarianceTableAndFar(Moved(c.arrays, kSkewMotion))) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << variant.name);
      const vkm::ScopedFactory factory;
      VKMCldBody* const body = MakeCloudBody(factory);
      VKMCldPolygon* const mesh = AddMesh(body, variant.mesh);
      // The edit opens before the rewriting, so the mesh goes on reading by the flags of the mixed
      // winding while the stored corners change.
      if (c.isCopiedWithinTheEdit) mesh->BeginEdit();
      if (c.isRewrittenAsRead) {
        for (const int triangle : mesh->GetValidTriangles()) {
          // This alters the triangles whose stored order differs from the order read, and leaves
          // the mesh with one winding.
          mesh->SetTriangle(triangle, mesh->GetOrientedCorners(triangle));
        }
      }
      for (std::size_t i = 0; i < local.size(); ++i) {
        // pointOf leads from an index in the table's mesh to the index in the variant, both from
        // 0; the + 1 makes it a position.
        body->SetStatusByNumber(mesh->GetPointNumberAt(variant.pointOf[i] + 1), local[i].x <= 3.5);
      }
      std::vector<vkm::TriangleCorners> expected;
      for (const int triangle : mesh->GetValidTriangles()) {
        vkm::TriangleCorners corners = mesh->GetOrientedCorners(triangle);
        // Corners are compared as point numbers, because the copy has positions of its own while
        // it refers to the same numbers as the source.
        for (int& corner : corners) corner = mesh->GetPointNumberAt(corner);
        if (std::ranges::all_of(corners, [&](int n) { return body->GetStatusByNumber(n) == 1; })) {
          expected.push_back(corners);
        }
      }
      // With next to nothing kept, the comparison below would prove little.
      ASSERT_GT(expected.size(), 10U);

      VKMCloudSmartDuplicateOper duplication(body, 1);
      ASSERT_TRUE(duplication.Run());
      const VKMCldPolygon* const copy = duplication.GetResult()->GetMeshes().at(0);
      std::vector<vkm::TriangleCorners> copied;
      for (const int triangle : copy->GetValidTriangles()) {
        // These are the corners as stored, not as oriented. The copy must therefore hold the
        // source's reading itself, in the same order of triangles and from the same first corner.
        vkm::TriangleCorners corners = copy->GetCorners(triangle);
        for (int& corner : corners) corner = copy->GetPointNumberAt(corner);
        copied.push_back(corners);
      }
      EXPECT_EQ(copied, expected);
      // The edit ends after the copy has been made and compared; ending it sooner would turn this
      // case into the one before.
      if (c.isCopiedWithinTheEdit) mesh->EndEdit();
    }
  }
}

TEST_F(CloudCopies, WholeCellsAreSharedUnlessTheTypeForbidsIt) {
  VKMCldBody* const body = MakeMixedBody();
  // The other numbers have the status 0. Cells that use number 1 have to be rebuilt without it,
  // whereas the scans do not use it, so both bodies hold the very same set of scans.
  body->SetStatusByNumber(1, 7);
  const int before = vkm::CountObjects(_factory);
  VKMCloudSmartDuplicateOper duplication(body, 0);
  ASSERT_TRUE(duplication.Run());
  const VKMCldBody* const filtered = duplication.GetResult();
  EXPECT_EQ(filtered->GetCell(2), body->GetCell(2));
  EXPECT_EQ(vkm::CountObjects(_factory), before + 4);  // the body, a set, its grid, the vectors
  const VKMCldGrid* const grid = filtered->GetCellsOf<VKMCldGrid>().at(0);
  // A grid keeps its shape: the lost point leaves a hole at 1, and number 9 stays at position 9.
  // Vectors close up instead, so the one of number 9 moves to position 1.
  EXPECT_FALSE(grid->IsValidAt(1));
  EXPECT_EQ(grid->GetPointNumberAt(9), 9);
  const VKMCldVectors* const vectors = filtered->GetCellsOf<VKMCldVectors>().at(0);
  EXPECT_EQ(vectors->GetVectorAt(1).x, 9);
  EXPECT_EQ(vectors->GetSetting(), 3);

  duplication.SetCriterium(5);
  // No point has the status 5. The run still succeeds and gives a body without cells.
  ASSERT_TRUE(duplication.Run());
  EXPECT_EQ(duplication.GetResult()->GetCellCount(), 0);

  const VKMCldBody* const full = VKMCldTopServices::SmartFullDuplicateCldBody(body);
  EXPECT_EQ(full->GetPointNumbers(), body->GetPointNumbers());
  // The full duplicate makes new scans, even though no point is filtered out and the filtered copy
  // shared them.
  EXPECT_NE(full->GetScans().at(0), body->GetScans().at(0));
  EXPECT_DOUBLE_EQ(ScanLength(*full), ScanLength(*body));
}

TEST_F(CloudCopies, FlatteningStartsFromTheSourceAtEveryRun) {
  VKMCldProjectCloudOnPlane flattening;
  ASSERT_TRUE(flattening.SetObjectToProject(_body));
  // Without a plane the run fails, but SetObjectToProject has already made the copy, and it still
  // has the shape of the active part.
  EXPECT_FALSE(flattening.Run());
  VKMCldGenEntity* result = nullptr;
  ASSERT_TRUE(flattening.GetResult(result));
  const VKMCldPolygon* const copy = result->GetMeshes().at(0);
  EXPECT_NEAR(Area(ArraysOf(*copy)), 11, 1e-9);

  const std::vector<VKMMathPoint> points = _mesh->GetActivePoints();
  ASSERT_EQ(copy->GetPointCount(), std::ssize(points));
  const VKMMathPoint origin(1, -2, 3);
  // The normals have the lengths 6 and 5, so SetPlane must cope with vectors that are not of unit
  // length. The second plane would give other feet if the run started from the points flattened by
  // the first.
  for (const VKMMathVector& normal : {VKMMathVector(2, 4, 4), VKMMathVector(-3, 0, 4)}) {
    ASSERT_TRUE(flattening.SetPlane(origin.ToArray().data(), normal.ToArray().data()));
    ASSERT_TRUE(flattening.Run());
    for (int i = 0; i < std::ssize(points); ++i) {
      const VKMMathPoint foot = points[i] - (points[i] - origin).Along(normal);
      // The copy holds the active points in the source's order, so index i is position i + 1. The
      // same copy is rewritten by each run.
      EXPECT_TRUE(Near(copy->GetPointAt(i + 1), foot, 1e-5));
      EXPECT_EQ(copy->GetColorAt(i + 1), ColorOf(points[i]));
    }
  }
  ASSERT_TRUE(flattening.SetPlane('Y', 5.0) && flattening.Run());
  // The first active point is (4, 0, 0), and the plane Y = 5 replaces its y alone, without
  // rounding.
  EXPECT_TRUE(Near(copy->GetPointAt(1), {4, 5, 0}, 0));
  // Both calls must fail. The unknown axis is refused and also discards the plane Y = 5, with
  // which Run would otherwise succeed.
  EXPECT_FALSE(flattening.SetPlane('W', 1.0) || flattening.Run());
  const double zero[3] = {};
  EXPECT_FALSE(flattening.SetPlane(zero, zero));
  // A plane whose normal was zero or not a number is no plane, whatever frame it holds.
  for (const VKMMathVector& normal : {VKMMathVector(), VKMMathVector(NAN, 0, 1)}) {
    // A valid plane comes first, so that Run would succeed if the refused one left it in place.
    ASSERT_TRUE(flattening.SetPlane('Y', 5.0));
    EXPECT_FALSE(flattening.SetPlane(VKMMathPlane(origin, normal)) || flattening.Run());
  }

  // Neither a refused source nor the removal of the old one touches the copy handed out before: 11
  // squares are still 22 triangles.
  EXPECT_FALSE(flattening.SetObjectToProject(nullptr));
  _factory->Remove(_body, VKMRemoval::WithDependencies);
  EXPECT_EQ(copy->GetValidTriangleCount(), 22);
}

// Activity belongs to a cell: a point that one cell hides stays out of that cell's copy, though
// another cell shows it and so has it copied.
TEST(ProjectCloudOnPlane, KeepsInEachCellThePointsActiveThere) {
  const vkm::ScopedFactory factory;
  const auto local = [](const VKMMathPoint& point) { return *kSkewMotion.Inverse() * point; };
  VKMCldBody* const body = MakeCloudBody(factory);
  VKMCldPolygon* const mesh = AddMesh(body, Moved(GridMesh(6, 3), kSkewMotion));
  VKMCldCloud* const cloud = factory->CreateCldCloud(body);
  for (const int position : mesh->GetPositions()) {
    cloud->AddPointByNumber(mesh->GetPointNumberAt(position));
    // The mesh shows the columns x = 2 to 6, which is 5 x 4 = 20 points and 4 x 3 = 12 squares,
    // while the cloud shows all 7 x 4 = 28 points. The 1e-9 keeps the column x = 2 in despite
    // rounding.
    mesh->SetActiveAt(position, local(mesh->GetPointAt(position)).x > 2 - 1e-9);
  }
  body->AddCell(cloud);

  VKMCldProjectCloudOnPlane flattening;
  ASSERT_TRUE(flattening.SetObjectToProject(body));
  VKMCldGenEntity* result = nullptr;
  ASSERT_TRUE(flattening.GetResult(result));
  EXPECT_EQ(result->GetPointSet()->GetSize(), 28);
  EXPECT_EQ(result->GetCellsOf<VKMCldCloud>().at(0)->GetPointCount(), 28);
  const VKMCldPolygon* const copy = result->GetMeshes().at(0);
  EXPECT_EQ(copy->GetPointCount(), 20);
  EXPECT_EQ(copy->GetValidTriangleCount(), 24);
  EXPECT_NEAR(Area(ArraysOf(*copy)), 12, 1e-9);
}

TEST(ProjectCloudOnPlane, PutsPointsFarFromTheOriginOnTheirFeet) {
  const vkm::ScopedFactory factory;
  const VKMMathVector far(1e6, -7e5, 4e5);
  const vkm::IndexedMesh sheet = Moved(Moved(GridMesh(6, 4, 0.7), kSkewMotion), far);
  VKMCldBody* body = MakeMeshBody(factory, sheet);
  VKMCldProjectCloudOnPlane flattening;
  ASSERT_TRUE(flattening.SetObjectToProject(body));
  const VKMMathPoint origin = kSkewMotion * VKMMathPoint(1, 2, 0.5) + far;
  const VKMMathVector normal = kSkewMotion * VKMMathVector(0.3, -0.2, 1);
  ASSERT_TRUE(flattening.SetPlane(origin.ToArray().data(), normal.ToArray().data()));
  ASSERT_TRUE(flattening.Run());
  VKMCldGenEntity* result = nullptr;
  ASSERT_TRUE(flattening.GetResult(result));
  const VKMCldPolygon* const copy = result->GetMeshes().at(0);
  ASSERT_EQ(copy->GetPointCount(), std::ssize(sheet.points));
  for (int i = 0; i < std::ssize(sheet.points); ++i) {
    const VKMMathPoint foot = sheet.points[i] - (sheet.points[i] - origin).Along(normal);
    // Single-precision coordinates near 1e6 lie 0.0625 apart, so 1e-8 can hold only if the points
    // are kept and projected in double precision.
    EXPECT_TRUE(Near(copy->GetPointAt(i + 1), foot, 1e-8));
  }
}

TEST_F(CloudCopies, FlatCopySharesPointsAndCropsGrids) {
  VKMCldBody* const body = MakeMixedBody();
  VKMCldGrid* const grid = body->GetCellsOf<VKMCldGrid>().at(0);
  // The numbers 5, 6, 8 and 9 stay, the last two rows and columns, so the cropped grid is 2 x 2
  // and its position 4 is (2, 2).
  for (const int position : {1, 2, 3, 4, 7}) grid->SetActiveAt(position, false);
  VKMCldProjectCloudOnPlane flattening;
  VKMCldGenEntity* result = nullptr;
  ASSERT_TRUE(flattening.SetObjectToProject(body) && flattening.GetResult(result));
  // The grid and the scans need 5, 6, 8 and 9, and the vectors need 1 and 9. Together that is five
  // points, each copied once however many cells use it.
  EXPECT_EQ(result->GetPointSet()->GetSize(), 5);
  EXPECT_EQ(result->GetScans().size(), 2U);
  const VKMCldGrid* const cropped = result->GetCellsOf<VKMCldGrid>().at(0);
  EXPECT_EQ(cropped->GetPoints(), grid->GetActivePoints());
  EXPECT_EQ(cropped->GetPosition(2, 2), 4);

  for (const int position : grid->GetPositions()) grid->SetActiveAt(position, false);
  const int before = vkm::CountObjects(_factory);
  // A grid without an active point leaves nothing to project. The call fails and must leave no
  // half-made object in the factory.
  EXPECT_FALSE(flattening.SetObjectToProject(grid));
  EXPECT_EQ(vkm::CountObjects(_factory), before);
}

TEST(CopyMesh, TurnsAnInwardCubeOutwardsWithItsMarksAndLeavesTheSource) {
  const vkm::ScopedFactory factory;
  const vkm::IndexedMesh cube = Moved(BoxMesh({0, 0, 0}, {2, 2, 2}), kSkewMotion);
  VKMCldBody* const body = MakeCloudBody(factory);
  VKMCldPolygon* const mesh = AddMesh(body, TurnedOver(cube));
  auto* const marks = new VKMCldSurveyPntAttr;
  mesh->PutAttribute(marks);
  marks->SetAttribute(6, 4);

  const int before = vkm::CountObjects(factory);
  VKMCldBody* newBody = nullptr;
  VKMCldPolygon* const copy = VKMCldTopServices::CopyMesh(body, newBody);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(vkm::CountObjects(factory), before + 3);  // a point set, a body and a mesh
  EXPECT_TRUE(VKMCldTopServices::IsSoPInDoublePrecision(newBody));
  // The sign of the volume tells the facing: 2 x 2 x 2 gives 8 outwards and -8 inwards. The source
  // still measures -8.
  EXPECT_NEAR(Volume(ArraysOf(*newBody)), 8, 1e-9);
  EXPECT_NEAR(Volume(ArraysOf(*body)), -8, 1e-9);
  for (const int position : copy->GetPositions()) {
    // The mark 4 arrives as 1 and the other points have 0, so a mark equals the truth of the
    // comparison. Points are matched by place, which does not depend on how the copy numbers them.
    EXPECT_EQ(MarkAt(*copy, position), copy->GetPointAt(position) == mesh->GetPointAt(6));
  }

  AddMesh(body, cube);
  // With two meshes in the body the call gives no copy, and newBody, which still pointed to the
  // first copy, is set to null.
  EXPECT_EQ(VKMCldTopServices::CopyMesh(body, newBody), nullptr);
  EXPECT_EQ(newBody, nullptr);
}

TEST(CopyMesh, KeepsUsedPointsAndTurnsOnlyClosedActivePiecesThatFaceInwards) {
  const vkm::IndexedMesh cube = Moved(BoxMesh({0, 0, 0}, {2, 2, 2}), kSkewMotion);
  vkm::IndexedMesh withUnusedPoint = TurnedOver(cube);
  withUnusedPoint.points.push_back(kSkewMotion * VKMMathPoint(5, 5, 5));
  const vkm::IndexedMesh farCube = Moved(BoxMesh({4, 0, 0}, {6, 2, 2}), kSkewMotion);
  const struct {
    const char* name;
    vkm::IndexedMesh arrays;
    int hiddenPosition;  // 0 for none
    int pointCount;
    double volume;
  } cases[] = {
      {"an unused point", withUnusedPoint, 0, 8, 8},
      // The triangles at a hidden corner do not count, so what is left is open and stays.
      {"a hidden corner", TurnedOver(cube), 3, 8, -8},
      {"two pieces, one inwards", Joined(TurnedOver(cube), farCube), 0, 16, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vkm::ScopedFactory factory;
    VKMCldBody* const body = MakeCloudBody(factory);
    VKMCldPolygon* const mesh = AddMesh(body, c.arrays);
    // Positions start at 1, so 0 is free to mean that nothing is hidden.
    if (c.hiddenPosition != 0) mesh->SetActiveAt(c.hiddenPosition, false);
    VKMCldBody* newBody = nullptr;
    VKMCldPolygon* const copy = VKMCldTopServices::CopyMesh(body, newBody);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetValidPointCount(), c.pointCount);
    // Each cube has 8 corners and 12 triangles. The hidden corner is copied along with its
    // triangles, although they do not count in judging the facing.
    EXPECT_EQ(copy->GetValidTriangleCount(), 12 * (c.pointCount / 8));
    // For two pieces, turning neither or both would give a total of 0; 16 needs the inward one
    // alone to be turned.
    EXPECT_NEAR(Volume(ArraysOf(*newBody)), c.volume, 1e-9);
  }
}

// A mesh that is its own only piece is copied without a split; the copy must be what copying
// piece by piece gives: each piece measured on its active triangles, turned when it is one closed
// zone of positive volume.
TEST(CopyMesh, CopiesAOnePieceMeshAsItsPieceWouldBeCopied) {
  const vkm::IndexedMesh inward = TurnedOver(Moved(BoxMesh({0, 0, 0}, {2, 2, 2}), kSkewMotion));
  // Large enough that what is left would still measure as facing inwards.
  vkm::IndexedMesh open = TurnedOver(Moved(BoxMesh({0, 0, 0}, {6, 6, 6}), kSkewMotion));
  open.triangles.pop_back();
  // Two triangles back to back share all three edges, so the piece is closed, but its volume is 0
  // and it has no side to turn to.
  vkm::IndexedMesh flat{
      .points = {kSkewMotion * VKMMathPoint(0, 0, 0), kSkewMotion * VKMMathPoint(1, 0, 0),
                 kSkewMotion * VKMMathPoint(0, 1, 0)},
      .triangles = {{0, 1, 2}, {0, 2, 1}}};
  const struct {
    const char* name;
    vkm::IndexedMesh arrays;
    bool readdsTriangle;  // removes triangle 2 and adds it again under a new number
    int hiddenPosition;   // 0 for none
  } cases[] = {
      {"inwards", inward, false, 0},
      {"open", open, false, 0},
      {"closed without volume", flat, false, 0},
      {"not orientable", MoebiusMesh(2, 1, 12), false, 0},
      {"a triangle added again", inward, true, 0},
      {"a hidden corner", inward, false, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const vkm::ScopedFactory factory;
    VKMCldBody* const body = MakeCloudBody(factory);
    VKMCldPolygon* const mesh = AddMesh(body, c.arrays);
    if (c.readdsTriangle) {
      // The corners are fetched first, as the triangle is gone after the removal. The cube is
      // closed again afterwards, with its triangles numbered differently.
      const auto corners = mesh->GetCorners(2);
      mesh->RemoveTriangle(2);
      mesh->AddTriangle(corners);
    }
    if (c.hiddenPosition != 0) mesh->SetActiveAt(c.hiddenPosition, false);
    // Makes sure that the case really is a single piece, the one that is copied without a split.
    ASSERT_EQ(mesh->GetTriangleStore().ConnectedPieces().size(), 1U);

    VKMCldBody* const expectedBody = MakeCloudBody(factory);
    VKMCldPolygon* const expected = factory->CreateCldPolygon(expectedBody);
    for (VKMCldPolygon* const part : mesh->CreateConnectedMeshes()) {
      double area = 0, volume = 0;
      int zoneCount = 0, closedCount = 0;
      VKMCldPolygonServices::ComputePolygonAreaVolume(part, area, volume, zoneCount, closedCount,
                                                      1);
      // This volume has the opposite sign to that of Volume: a closed piece that faces inwards
      // measures positive here, so a value above 0 calls for turning.
      if (closedCount == 1 && volume > 0) part->ReverseAllTriangles();
      expected->AddArrays(part->GetArrays());
    }
    VKMCldBody* newBody = nullptr;
    VKMCldPolygon* const copy = VKMCldTopServices::CopyMesh(body, newBody);
    ASSERT_NE(copy, nullptr);
    // The comparison is exact and includes the order: points and triangles must come in the same
    // sequence, not merely form the same shape.
    EXPECT_EQ(copy->GetArrays().points, expected->GetArrays().points);
    EXPECT_EQ(copy->GetArrays().triangles, expected->GetArrays().triangles);
  }
}

}  // namespace
