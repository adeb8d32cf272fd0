/*
 * Feeds small OBJ texts to the mesh reader and the body reader and compares the arrays, messages
 * and return codes with values worked out apart from them. The fixture writes each text to one
 * file name in a temporary directory and holds the mesh and body that are read into. Loops that
 * expect success put in a new mesh before each read, so that counts come from one file alone.
 * Refusal tests keep the same mesh, so that leftovers of a failed read show. Outlines built here
 * become faces, whose triangles are checked for number, area, topology and facing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "platform/poly/VKMPolyBodyFromOBJReader.h"
#include "platform/poly/VKMPolyFileOBJ.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/poly/internal/ObjParser.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"
#include "tests/support/TemporaryDirectory.h"

namespace vkm::test {
namespace {

using Triangles = std::vector<std::array<int, 3>>;

const std::string kSquare = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// GoogleTest makes a new fixture for each test, so a test starts with an empty mesh, a null body
// and its own directory. File uses the same name on each call, so a test that needs two texts
// reads the first before it writes the second.
struct Obj : testing::Test {
  VKMUnicodeString File(const std::string& contents) const {
    return VKMUnicodeString(directory.Write("mesh.obj", contents));
  }

  /// A file of one face through the points, in their order.
  VKMUnicodeString FaceFile(const std::vector<VKMMathPoint>& outline) const {
    std::ostringstream text;
    // With 17 significant digits a double reads back as the same value. The default of 6 would
    // move the points, and corners meant to be in line would no longer be.
    text.precision(17);
    for (const VKMMathPoint& point : outline) {
      text << "v " << point.x << " " << point.y << " " << point.z << "\n";
    }
    text << "f";
    for (std::size_t corner = 1; corner <= outline.size(); ++corner) text << " " << corner;
    text << "\n";
    return File(text.str());
  }

  TemporaryDirectory directory;
  VKMRef<VKMIPolyMesh> mesh = MakePolyMesh();
  VKMRef<VKMPolyBody> body;
};

TEST_F(Obj, ReadsTheFormsThatWritersUse) {
  // The text starts with a UTF-8 byte order mark. The backslash that ends the comment does not
  // join the next line to it, so the vertex at 1.5 counts. The first face names vertex 3 before
  // its record appears. The fourth coordinate and the three numbers after .25 are dropped. With
  // four vertices read, -4 -3 -2 -1 means 1 2 3 4, which splits into the last two triangles.
  const VKMUnicodeString path = File(
      "\xEF\xBB\xBFv 0 0 0 1\r\n# f 9 9 9 \\\n\tv +1.5e0 0 -0 # note\nvn 0 0 1\nvt 0 0\n\n"
      "f 1/1 2/1/1 3//1\nv 1 \\\r\n 1 .25 0.1 0.2 0.3\nusemtl steel\nv 0 1 0\nf -4 -3 -2 -1\n");
  ASSERT_EQ(VKMPolyFileOBJ::Read(path, *mesh), S_OK);
  const IndexedMesh read = ArraysOf(*mesh);
  EXPECT_EQ(read.points,
            (std::vector<VKMMathPoint>{{0, 0, 0}, {1.5, 0, 0}, {1, 1, 0.25}, {0, 1, 0}}));
  EXPECT_EQ(read.triangles, (Triangles{{0, 1, 2}, {0, 1, 2}, {0, 2, 3}}));
}

TEST_F(Obj, SplitsAConcavePolygonWithoutOverlapFromAnyCornerAndEitherWay) {
  // The U lies in the plane y = 5: a 3 by 2 rectangle less a notch of 1 by 1, so area 5. Its
  // second corner is in line with its neighbours. Coordinates are multiples of a half, so the area
  // and normals can be compared exactly.
  const std::string letterU =
      "v 0 5 0\nv 1.5 5 0\nv 3 5 0\nv 3 5 2\nv 2 5 2\nv 2 5 1\nv 1 5 1\nv 1 5 2\nv 0 5 2\n";
  for (int start = 0; start < 18; ++start) {
    std::string face = "f";
    for (int corner = 0; corner < 9; ++corner) {
      // Starts 0 to 8 walk forward from each corner and 9 to 17 walk backward. Backward, start -
      // corner is at least 9 - 8 = 1, so the remainder is never negative. Start 9 gives 1 9 8 and
      // so on.
      face += " " + std::to_string((start < 9 ? start + corner : start - corner) % 9 + 1);
    }
    SCOPED_TRACE(face);
    mesh = MakePolyMesh();
    ASSERT_EQ(VKMPolyFileOBJ::Read(File(letterU + face + "\n"), *mesh), S_OK);
    EXPECT_EQ(Area(ArraysOf(*mesh)), 5);
    for (const int triangle : mesh->GetTriangles()) {
      // Listed forward, the outline turns from x towards z, which makes the normal point along -y.
      EXPECT_EQ(mesh->Store().TriangleNormal(triangle).y, start < 9 ? -1 : 1);
    }
  }
}

TEST_F(Obj, ReadsLinesEndedByCarriageReturnsAndCommentsAfterValues) {
  // The first text ends its lines with bare carriage returns. The second has no final line end,
  // but the comment mark closes its last corner, so it still reads. In the third a backslash joins
  // lines across a bare carriage return, and the line feed followed by a carriage return makes an
  // empty line.
  for (const std::string text :
       {"v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3\r", "v 0 0 0#c\nv 1 0 0\nv 0 1 0 # c\nf 1 2 3#c",
        "v 0 0 0\r\nv 1 \\\r0 0\rv 0 1 0\n\rf 1 2 3\r\n"}) {
    SCOPED_TRACE(text);
    mesh = MakePolyMesh();
    ASSERT_EQ(VKMPolyFileOBJ::Read(File(text), *mesh), S_OK);
    const IndexedMesh read = ArraysOf(*mesh);
    EXPECT_EQ(read.points, (std::vector<VKMMathPoint>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(read.triangles, (Triangles{{0, 1, 2}}));
  }
}

// A comb of thousands of teeth, whose every gap is a reflex corner, read from one face.
TEST_F(Obj, SplitsALargeConcavePolygonIntoTrianglesThatTileIt) {
  constexpr int kTeeth = 2'000;
  std::vector<VKMMathPoint> outline;
  for (int tooth = 0; tooth < kTeeth; ++tooth) {
    // Each step adds a gap floor at height 0 and then a tooth top at height 3. The outline so runs
    // left to right along the top and comes back along y = -1, which is clockwise.
    outline.insert(outline.end(), {{2.0 * tooth, 0, 0},
                                   {2.0 * tooth + 1, 0, 0},
                                   {2.0 * tooth + 1, 3, 0},
                                   {2.0 * tooth + 2, 3, 0}});
  }
  outline.push_back({2.0 * kTeeth, -1, 0});
  outline.push_back({0, -1, 0});
  std::ostringstream vertices;
  vertices.precision(17);
  for (const VKMMathPoint& point : Moved(outline)) {
    vertices << "v " << point.x << " " << point.y << " " << point.z << "\n";
  }
  std::string text = vertices.str() + "f";
  // Listing the corners backward makes the face counter-clockwise, so its triangles must face the
  // moved z axis.
  for (std::size_t corner = outline.size(); corner >= 1; --corner) {
    text += " " + std::to_string(corner);
  }
  text += "\n";
  ASSERT_EQ(VKMPolyFileOBJ::Read(File(text), *mesh), S_OK);
  // A simple polygon of n corners splits into n - 2 triangles, here 8002 - 2 = 8000. Corners in
  // line are not dropped, so they count too.
  EXPECT_EQ(mesh->GetNbTriangles(), static_cast<int>(outline.size()) - 2);
  // Read counter-clockwise. The teeth have area 3 each, the base 2 * kTeeth.
  EXPECT_NEAR(Area(ArraysOf(*mesh)), 3.0 * kTeeth + 2.0 * kTeeth, 1e-9 * kTeeth);
  const VKMMathVector up = kSkewMotion * VKMMathVector(0, 0, 1);
  // Runs of collinear corners leave slivers whose normals are noise, but none is turned over.
  for (const int triangle : mesh->GetTriangles()) {
    const auto [a, b, c] = mesh->Store().CornerPositions(triangle);
    ASSERT_GT(Dot(TriangleCross(a, b, c), up), -1e-9) << triangle;
  }
}

/// The outline of a plane polygon, counter-clockwise in the xy plane.
using Outline = std::vector<VKMMathPoint>;

// Sums the cross products of successive corners, which gives twice the signed area: positive when
// counter-clockwise, and 2 / 2 = 1 for the unit square. It ignores z, so it must be given the
// outline before it is tilted.
double ShoelaceArea(const Outline& outline) {
  double twice = 0;
  for (std::size_t corner = 0; corner < outline.size(); ++corner) {
    const VKMMathPoint& a = outline[corner];
    const VKMMathPoint& b = outline[(corner + 1) % outline.size()];
    twice += a.x * b.y - a.y * b.x;
  }
  return twice / 2;
}

/// Corners every quarter along the sides of an L, so that most of them are in line.
Outline CollinearL() {
  const Outline corners{{0, 0, 0}, {3, 0, 0}, {3, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}};
  Outline outline;
  for (std::size_t corner = 0; corner < corners.size(); ++corner) {
    const VKMMathPoint& a = corners[corner];
    const VKMMathPoint& b = corners[(corner + 1) % corners.size()];
    // The sides have whole lengths, so the cast cuts nothing off: a side of 3 gives 12 steps, and
    // the six sides give 48 corners. The end of a side is left to the next one, so that no corner
    // comes twice.
    const int steps = static_cast<int>(4 * a.DistanceTo(b));
    for (int step = 0; step < steps; ++step) outline.push_back(a + (b - a) * (1.0 * step / steps));
  }
  return outline;
}

/// A bar with teeth hanging below and standing above, all ends at two heights.
Outline Battlement(int teeth) {
  // The bar spans heights 0 to 2, with teeth down to -1 under one half of each pitch and up to 3
  // over the other half. Six teeth give 50 corners and an area of 24 + 6 + 6 = 36.
  Outline outline;
  for (int tooth = 0; tooth < teeth; ++tooth) {
    outline.insert(outline.end(), {{2.0 * tooth, 0, 0},
                                   {2.0 * tooth, -1, 0},
                                   {2.0 * tooth + 1, -1, 0},
                                   {2.0 * tooth + 1, 0, 0}});
  }
  outline.push_back({2.0 * teeth, 0, 0});
  // Counting down walks the top from right to left, which closes the outline counter-clockwise.
  for (int tooth = teeth - 1; tooth >= 0; --tooth) {
    outline.insert(outline.end(), {{2.0 * tooth + 2, 2, 0},
                                   {2.0 * tooth + 2, 3, 0},
                                   {2.0 * tooth + 1, 3, 0},
                                   {2.0 * tooth + 1, 2, 0}});
  }
  outline.push_back({0, 2, 0});
  return outline;
}

/// A band wound three times around, between two arcs.
Outline Spiral() {
  constexpr int kCornersPerArc = 73;
  Outline inner;
  Outline outer;
  for (int corner = 0; corner < kCornersPerArc; ++corner) {
    // The 72 steps share three full turns, 15 degrees each. The radius grows by about 6.28 a turn
    // while the band is 1.5 wide, so neighbouring turns stay apart and the polygon is simple.
    const double angle = 6 * std::numbers::pi * corner / (kCornersPerArc - 1);
    const VKMMathVector radial(std::cos(angle), std::sin(angle), 0);
    inner.push_back(VKMMathPoint() + radial * (1 + angle));
    outer.push_back(VKMMathPoint() + radial * (2.5 + angle));
  }
  Outline outline(outer.begin(), outer.end());
  // The inner arc is added in reverse, so the outline goes out along one side of the band and back
  // along the other.
  outline.insert(outline.end(), inner.rbegin(), inner.rend());
  return outline;
}

/// A comb on its side, teeth of several lengths pointing right, so that horizontal edges abound.
Outline SidewaysComb(int teeth) {
  Outline outline{{0, 0, 0}, {1, 0, 0}};
  for (int tooth = 0; tooth < teeth; ++tooth) {
    // Tooth ends cycle through x = 2, 3 and 4, so the teeth are 1, 2 and 3 long. Nine of them on a
    // spine 19 high make an area of 19 + 18 = 37.
    const double end = 2 + tooth % 3;
    outline.insert(outline.end(), {{1, 2.0 * tooth + 1, 0},
                                   {end, 2.0 * tooth + 1, 0},
                                   {end, 2.0 * tooth + 2, 0},
                                   {1, 2.0 * tooth + 2, 0}});
  }
  outline.insert(outline.end(), {{1, 2.0 * teeth + 1, 0}, {0, 2.0 * teeth + 1, 0}});
  return outline;
}

/// Points up, each corner on the right mirrored exactly on the left.
Outline Star(int points) {
  Outline right;
  for (int corner = 0; corner <= points; ++corner) {
    // The angle runs clockwise from the top to the bottom, so this half is the right side. It has
    // points + 1 corners, the outer and inner radius by turns.
    const double angle = std::numbers::pi * corner / points;
    const double radius = corner % 2 == 0 ? 2.0 : 0.7;
    right.push_back({radius * std::sin(angle), radius * std::cos(angle), 0});
  }
  // Reversed, the right side climbs from bottom to top, which is counter-clockwise. The left side
  // then comes down without the top and bottom corners, which are already there: 10 + 8 = 18
  // corners for nine points. Negating x keeps the heights on both sides exactly equal.
  Outline outline(right.rbegin(), right.rend());
  for (std::size_t corner = 1; corner + 1 < right.size(); ++corner) {
    outline.push_back({-right[corner].x, right[corner].y, 0});
  }
  return outline;
}

// Each outline is read in a coordinate plane, where equal heights and collinear corners stay
// exact, and tilted. The triangles must tile it: a disc, wound one way, of its area.
TEST_F(Obj, SplitsAwkwardSimplePolygonsIntoTrianglesThatTileThem) {
  const struct {
    const char* name;
    Outline outline;
  } cases[] = {
      {"collinear runs", CollinearL()},
      {"equal heights", Battlement(6)},
      {"spiral", Spiral()},
      {"sideways comb", SidewaysComb(9)},
      {"star", Star(9)},
      // An L whose first corner comes again at its end, and whose third corner is doubled.
      {"zero-length edges",
       {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}}},
  };
  const struct {
    const char* name;
    VKMMathTransformation motion;
  } placements[] = {
      {"in a coordinate plane", VKMMathTransformation(VKMMathVector(12.3, -7.1, 4.7))},
      {"tilted", kSkewMotion}};
  for (const auto& c : cases) {
    for (const auto& [placement, motion] : placements) {
      SCOPED_TRACE(std::string(c.name) + ", " + placement);
      mesh = MakePolyMesh();
      ASSERT_EQ(VKMPolyFileOBJ::Read(FaceFile(Moved(c.outline, motion)), *mesh), S_OK);
      const IndexedMesh read = ArraysOf(*mesh);
      // The count holds for doubled corners as well: the L with zero-length edges has 8 corners
      // and must give 6 triangles, some without area.
      EXPECT_EQ(std::ssize(read.triangles), std::ssize(c.outline) - 2);
      // A disc has Euler number 1, as a square cut in two shows: 4 vertices - 5 edges + 2
      // triangles. A gap or a piece joined wrongly could leave the area nearly right and still
      // fail here.
      EXPECT_EQ(EulerNumber(read), 1);
      EXPECT_TRUE(IsConsistentlyWound(read));
      const double area = ShoelaceArea(c.outline);
      EXPECT_NEAR(Area(read), area, 1e-12 * area * std::ssize(c.outline));
      const VKMMathVector up = motion * VKMMathVector(0, 0, 1);
      for (const auto& [a, b, corner] : read.triangles) {
        // Triangles over corners in line may have no area, so zero passes, with a little room for
        // rounding.
        EXPECT_GE(Dot(TriangleCross(read.points[a], read.points[b], read.points[corner]), up),
                  -1e-12);
      }
    }
  }
}

// A face that no triangles facing its way can tile fails the file, as a faulty record does.
TEST_F(Obj, RefusesAFaceThatWindsTheOtherWayAndLeavesNothingBehind) {
  const VKMUnicodeString path =
      File(kSquare + "f 1 2 3\nv 0 0 1\nv 2 2 1\nv 2 0 1\nv 0 2 1\nf 5 6 7 8\n");
  EXPECT_LT(VKMPolyFileOBJ::Read(path, *mesh), 0);
  EXPECT_EQ(mesh->GetNbTriangles(), 0);
  EXPECT_EQ(mesh->GetNbVertices(), 0);
}

TEST_F(Obj, RefusesFaultyFilesAndLeavesNothingBehind) {
  const auto expectRefused = [&](const VKMUnicodeString& path) {
    // Removing a vertex does not free its number, so a highest number of zero says more than a
    // count of zero.
    EXPECT_LT(VKMPolyFileOBJ::Read(path, *mesh), 0);
    EXPECT_EQ(mesh->GetMaxVertexNumber(), 0);
    EXPECT_EQ(VKMPolyBodyFromOBJReader::Read(path, body), E_FAIL);
    EXPECT_FALSE(body);
  };
  // The sound part has four vertices, so 5 and -5 are the nearest indices out of range on either
  // side. 99999999999 does not fit an int, and -2147483648 has no positive counterpart in one.
  const std::string sound = kSquare + "f 1 2 3\n";
  for (const char* fault :
       {"f 1 2", "f 1 2 3/", "f 1 2 3 \\", "v 1 2", "v 1 2 3e", "v 1,5 2 3", "v nan 0 0",
        "v 1e999 0 0", "v 0 0 1.#INF", "f 1 2 5", "f 0 1 2", "f -5 1 2", "f 1 2 99999999999",
        "f 1 2 -2147483648", "f 1 2 3.5", "f 1 2 3/x", "\x01\x02"}) {
    SCOPED_TRACE(fault);
    expectRefused(File(sound + fault));
  }
  // Added as a char, because a string literal would end before the zero byte.
  expectRefused(File(sound + '\0'));
  expectRefused(File(kSquare));
  expectRefused(VKMUnicodeString(directory.Path("missing.obj")));
  expectRefused(VKMUnicodeString(directory.Path()));
}

// A file may be cut at any byte, as by a full disc or a broken copy. Cut within a record, as
// "f 12 13 14" cut to "f 12 13 1", it must not read as another mesh.
TEST_F(Obj, ReadsACutFileAsAPartOfItsMeshOrRefusesIt) {
  const IndexedMesh grid = Moved(GridMesh(4, 3), kSkewMotion);
  std::ostringstream text;
  text.precision(17);
  for (const VKMMathPoint& point : grid.points) {
    text << "v " << point.x << " " << point.y << " " << point.z << "\n";
  }
  for (const auto& [a, b, c] : grid.triangles)
    text << "f " << a + 1 << " " << b + 1 << " " << c + 1 << "\n";
  // This face adds two triangles to the 24 of the grid. Cut to "f 12 13 18" it would still look
  // like a sound triangle, though not one of the whole mesh.
  text << "f 12 13 18 17\n# end\n";
  for (const std::string& line_end : {std::string("\n"), std::string("\r\n")}) {
    std::string whole = text.str();
    for (std::size_t at = 0; (at = whole.find('\n', at)) != std::string::npos;
         at += line_end.size()) {
      // The search goes on behind the whole inserted line end. A step of one would find the line
      // feed of "\r\n" again and never finish.
      whole.replace(at, 1, line_end);
    }
    mesh = MakePolyMesh();
    ASSERT_EQ(VKMPolyFileOBJ::Read(File(whole), *mesh), S_OK);
    const IndexedMesh full = ArraysOf(*mesh);
    ASSERT_EQ(full.triangles.size(), grid.triangles.size() + 2);
    int readCount = 0;
    for (std::size_t size = 0; size < whole.size(); ++size) {
      mesh = MakePolyMesh();
      // Refusing a cut file is a valid outcome. What must not happen is a read that succeeds with
      // something other than the first points and triangles of the whole.
      if (VKMPolyFileOBJ::Read(File(whole.substr(0, size)), *mesh) != S_OK) continue;
      ++readCount;
      const IndexedMesh part = ArraysOf(*mesh);
      SCOPED_TRACE(whole.substr(0, size));
      ASSERT_LE(part.points.size(), full.points.size());
      ASSERT_LE(part.triangles.size(), full.triangles.size());
      EXPECT_TRUE(std::equal(part.points.begin(), part.points.end(), full.points.begin()));
      EXPECT_TRUE(std::equal(part.triangles.begin(), part.triangles.end(), full.triangles.begin()));
    }
    // Every cut after a line end of a face reads.
    EXPECT_GE(readCount, static_cast<int>(grid.triangles.size()) + 1);
  }
}

TEST_F(Obj, RefusesALineTooLongBeforeReadingItWhole) {
  std::string endless = kSquare + "f 1 2 3\n#";
  // With its comment mark the sixth line is one character longer than the limit.
  endless.append(kLongestObjLine, ' ');
  const CapturedOutput messages;
  EXPECT_LT(VKMPolyFileOBJ::Read(File(endless + "\n"), *mesh), 0);
  // The output is captured from before the read, so the message can be searched for its line
  // number and reason.
  EXPECT_NE(messages.Text().find("line 6: the line is longer than"), std::string::npos);
  // An endless file of zeros is refused at its first byte.
  if (std::ifstream("/dev/zero")) {
    EXPECT_LT(VKMPolyFileOBJ::Read("/dev/zero", *mesh), 0);
  }
}

TEST_F(Obj, SaysWhyAndWhereItRefusesAFile) {
  const struct {
    std::string text, reason;
  } cases[] = {
      {kSquare + "f 1 2 3\nf 2 3 9\n", "line 6: the face names vertex 9 and the file has 4"},
      {kSquare + "v 0 nan 0\nf 1 2 3\n", "line 5: the coordinate 'nan' is not finite"},
      {kSquare + "v 1,5 2 3\n", "line 5: the coordinate '1,5' is no number"},
      {kSquare + "v 1 \\\n 2\nf 1 2 3\n",
       "line 5: a vertex needs three coordinates, and this one has 2"},
      {kSquare + "f 1 2\n", "line 5: a face needs three corners, and this one has 2"},
      {kSquare + "f 1 0 2\n", "line 5: vertex indices count from 1"},
      {kSquare + "f 1 2 -7\n", "line 5: the corner '-7' counts back past the first vertex"},
      {kSquare + "f 1 2 3/x\n", "line 5: the corner '3/x' is no vertex index"},
      {"v 0 0 0\n\x01\n", "line 2: the line holds a control character"},
      {kSquare + "f 1 2 3\nf 1 3 4",
       "line 6: the last line has no line end, so the file may be cut short: if it is whole, end "
       "it with a line end"},
      {kSquare + "f 1 2 3 \\\n", "line 5: the record goes on past the end of the file"},
      {kSquare, "the file has no face"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const CapturedOutput messages;
    EXPECT_LT(VKMPolyFileOBJ::Read(File(c.text), *mesh), 0);
    EXPECT_NE(messages.Text().find("mesh.obj' refused, " + c.reason), std::string::npos)
        << messages.Text();
  }
}

TEST_F(Obj, GivesAFaceForEachGroupUnlessOneIsNotManifold) {
  // The group without faces gives no body face. The floor is opened twice and gathers both its
  // triangles, so its area is 1. The wall keeps just the three points it uses.
  const std::string groups =
      kSquare + "v 0 0 1\ng empty\ng floor\nf 1 2 3\ng wall\nf 1 3 5\ng floor\nf 1 3 4\n";
  ASSERT_EQ(VKMPolyBodyFromOBJReader::Read(File(groups), body), S_OK);
  ASSERT_EQ(body->GetNbFaces(), 2);
  EXPECT_EQ(Area(ArraysOf(*body->GetFace(1)->GetMesh())), 1);
  EXPECT_EQ(ArraysOf(*body->GetFace(2)->GetMesh()).points,
            (std::vector<VKMMathPoint>{{0, 0, 0}, {1, 1, 0}, {0, 0, 1}}));

  // The floor is still the open group here, so this triangle becomes its third on the edge from 1
  // to 3. The body reader refuses that and clears the body read before, while the mesh reader
  // accepts it.
  const VKMUnicodeString path = File(groups + "f 1 3 5\n");
  EXPECT_EQ(VKMPolyBodyFromOBJReader::Read(path, body), E_INVALIDARG);
  EXPECT_FALSE(body);
  EXPECT_EQ(VKMPolyFileOBJ::Read(path, *mesh), S_OK);
}

TEST_F(Obj, WritesWhatReadsBackExactly) {
  const auto source = MakePolyMesh(Moved(TetrahedronMesh(), kSkewMotion));
  // Removing the vertex takes its triangles along and leaves a gap in the numbers. The writer
  // closes the gap: vertices 1, 3 and 4 become 1, 2 and 3, and one face remains.
  source->RemoveVertex(2);
  // Colours go by the source's vertex numbers, gaps included, so entry 3 belongs to vertex 4, the
  // last one written. Three entries are too few even though three vertices are left.
  std::vector<VKMPolyFileOBJ::Colour> colours(4);
  colours[3] = {1, 0.1F, 0.5F};
  const VKMUnicodeString path = File("");
  ASSERT_EQ(VKMPolyFileOBJ::Write(path, *source, colours), S_OK);
  EXPECT_TRUE(directory.Read("mesh.obj").ends_with(" 1 0.1 0.5\nf 2 1 3\n"));

  colours.pop_back();
  EXPECT_LT(VKMPolyFileOBJ::Write(path, *source, colours), 0);
  EXPECT_LT(VKMPolyFileOBJ::Write(VKMUnicodeString(directory.Path("no/such.obj")), *source), 0);
  // The refused write used the same path, so this read also shows that it left a sound file there.
  ASSERT_EQ(VKMPolyFileOBJ::Read(path, *mesh), S_OK);
  EXPECT_EQ(ArraysOf(*mesh).points, ArraysOf(*source).points);
}

}  // namespace
}  // namespace vkm::test
