#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/VKMMathLine.h"
#include "platform/poly/VKMPolyFileOBJ.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"
#include "tests/support/TemporaryDirectory.h"

namespace vkm::test {
namespace {

struct ProgramRun {
  int status = -1;
  std::string out, err;
};

/// Runs a program in a directory of its own, as a user would, with its two streams apart.
ProgramRun RunInDirectory(const TemporaryDirectory& directory, const std::string& command) {
  const std::string line = "cd '" + directory.Path() + "' && " + command + " > out.txt 2> err.txt";
  ProgramRun run;
  run.status = std::system(line.c_str());
  run.out = directory.Read("out.txt");
  run.err = directory.Read("err.txt");
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

/// All the text of an example's sources, in which it spells out each figure that it prints.
std::string SourcesOf(const std::string& directory) {
  std::string text;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    std::ifstream file(entry.path());
    text += (std::ostringstream() << file.rdbuf()).str();
  }
  return text;
}

/// Each line that an example prints names a figure and gives it, "area: 9751.113" or "loop 2: 14
/// edges", and its sources spell the name out. The library must write nothing, which would be a
/// line of another form or with a name of its own.
void ExpectOnlyTheExamplesLines(const std::string& text, const std::string& sourceDirectory) {
  const std::string sources = SourcesOf(sourceDirectory);
  const std::regex figure("([a-z][a-z0-9 ,()-]*?)( [0-9]+)?: [^ ].*");
  for (const std::string& line : Lines(text)) {
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(line, parts, figure)) << "'" << line << "'";
    EXPECT_TRUE(sources.find('"' + parts[1].str()) != std::string::npos)
        << "'" << line << "' names no figure of the example";
  }
}

TEST(Examples, PrintOnlyTheirOwnFiguresAsTheDemoRunsThem) {
  const struct {
    const char* program;
    const char* sources;
  } examples[] = {{INSPECT_SCAN_PROGRAM, INSPECT_SCAN_SOURCES},
                  {RECONSTRUCT_SURFACE_PROGRAM, RECONSTRUCT_SURFACE_SOURCES}};
  for (const auto& [program, sources] : examples) {
    SCOPED_TRACE(program);
    const TemporaryDirectory directory;
    const ProgramRun run = RunInDirectory(directory, std::string("'") + program + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.out.empty());
    ExpectOnlyTheExamplesLines(run.out, sources);
  }
}

// A closed, tilted part read from a file, and a file that is refused: only the example's own
// lines, and on refusal its one complaint and the reason that it asked the library for.
TEST(Examples, InspectAFileOrRefuseItWithTheReasonAlone) {
  const TemporaryDirectory directory;
  const auto part = MakePolyMesh(Moved(BoxMesh({0, 0, 0}, {30, 20, 10}, 8), kSkewMotion));
  ASSERT_EQ(VKMPolyFileOBJ::Write(VKMUnicodeString(directory.Path("part.obj")), *part), S_OK);
  const std::string program = std::string("'") + INSPECT_SCAN_PROGRAM + "'";
  const ProgramRun read = RunInDirectory(directory, program + " part.obj");
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.err, "");
  ExpectOnlyTheExamplesLines(read.out, INSPECT_SCAN_SOURCES);

  directory.Write("cut.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2");
  const ProgramRun refused = RunInDirectory(directory, program + " cut.obj");
  EXPECT_NE(refused.status, 0);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "inspect_scan: cannot read 'cut.obj' as an OBJ mesh\n"
            "OBJ file 'cut.obj' refused, line 5: the last line has no line end, so the file may "
            "be cut short: if it is whole, end it with a line end\n");
}

/// An OBJ file of a mesh moved by `shift`, with every digit that a double holds.
std::string ObjText(const IndexedMesh& mesh, const VKMMathVector& shift) {
  std::ostringstream text;
  text.precision(17);
  for (const VKMMathPoint& point : mesh.points) {
    const VKMMathPoint moved = point + shift;
    text << "v " << moved.x << ' ' << moved.y << ' ' << moved.z << '\n';
  }
  for (const auto& triangle : mesh.triangles)
    text << "f " << triangle[0] + 1 << ' ' << triangle[1] + 1 << ' ' << triangle[2] + 1 << '\n';
  return text.str();
}

/// The lines of the face table, from its heading on.
std::vector<std::string> FaceTable(const std::string& out) {
  std::vector<std::string> lines = Lines(out);
  const auto heading = std::ranges::find_if(
      lines, [](const std::string& line) { return line.starts_with("face "); });
  return {heading, lines.end()};
}

// A scan far from the origin, where a float keeps only a few hundredths, is rebuilt as at home:
// the same faces, the same distances both ways, written back at the scan's place.
TEST(Examples, ReconstructAScanFarFromTheOriginAsAtHome) {
  const TemporaryDirectory directory;
  const IndexedMesh sphere = Moved(SphereMesh(40, 96, 48), kSkewMotion);
  directory.Write("home.obj", ObjText(sphere, {}));
  directory.Write("far.obj", ObjText(sphere, {1e6, 1e6, 1e6}));
  const std::string program = std::string("'") + RECONSTRUCT_SURFACE_PROGRAM + "'";
  const ProgramRun home = RunInDirectory(directory, program + " home.obj");
  ASSERT_EQ(home.status, 0) << home.err;
  const ProgramRun far = RunInDirectory(directory, program + " far.obj");
  ASSERT_EQ(far.status, 0) << far.err;
  ASSERT_GT(FaceTable(home.out).size(), 3u) << home.out;
  EXPECT_EQ(FaceTable(far.out), FaceTable(home.out));

  // The faces are written where the scan lies.
  const std::string faces = directory.Read("reconstructed.obj");
  std::istringstream text(faces);
  std::string tag;
  double x = 0, y = 0, z = 0;
  ASSERT_TRUE(text >> tag >> x >> y >> z) << faces.substr(0, 200);
  EXPECT_EQ(tag, "v");
  EXPECT_LT(DistanceToMesh(sphere, VKMMathPoint(x, y, z) - VKMMathVector(1e6, 1e6, 1e6)), 0.5);
}

// A loop whose face is refused is said to be so, left out of the table of faces, and makes the
// run fail, though the faces of the other loops are written.
TEST(Examples, ReconstructAScanAndFailWhenALoopGetsNoFace) {
  const TemporaryDirectory directory;
  // A sphere, y up, with a pit too deep and narrow for a face in one of the four loops about the
  // top, where the sections are 8 apart.
  IndexedMesh sphere = SphereMesh(40, 96, 48);
  for (VKMMathPoint& point : sphere.points) {
    if (point.y > 0 && std::hypot(point.x - 4, point.z - 4) < 2.5) point.y -= 10;
  }
  directory.Write("pitted.obj", ObjText(sphere, {}));
  const ProgramRun run =
      RunInDirectory(directory, std::string("'") + RECONSTRUCT_SURFACE_PROGRAM + "' pitted.obj");
  EXPECT_NE(run.status, 0);
  EXPECT_EQ(run.err, "reconstruct_surface: 1 of 4 loops got no face\n");
  EXPECT_NE(run.out.find("not fitted"), std::string::npos) << run.out;
  // The table lists the three faces made, and the faces are written.
  EXPECT_EQ(FaceTable(run.out).size(), 2u + 3u + 1u) << run.out;
  EXPECT_NE(directory.Read("reconstructed.obj"), "");
}

/// The rows of the face table without their face numbers, in order: the faces and seams that a
/// run found, whatever numbers its loops got.
std::vector<std::string> FacesUpToLabels(const std::string& out) {
  std::vector<std::string> rows;
  const std::vector<std::string> table = FaceTable(out);
  const std::regex row(" *[0-9]+ +(.*)");
  for (const std::string& line : table) {
    if (std::smatch parts; std::regex_match(line, parts, row)) rows.push_back(parts[1].str());
  }
  std::ranges::sort(rows);
  return rows;
}

// A lumpy scan and the same scan with every triangle wound the other way: whatever numbers the
// loops get, the faces, their distances and the seams between them are the same.
TEST(Examples, ReconstructAScanWoundEitherWayIntoTheSameFaces) {
  const TemporaryDirectory directory;
  IndexedMesh lumpy = SphereMesh(40, 96, 48);
  for (VKMMathPoint& point : lumpy.points) {
    const double swell =
        1 + 0.04 * std::sin(point.x / 7) * std::cos(point.z / 9) + 0.02 * point.x / 40;
    point = VKMMathPoint(point.x * swell, point.y * swell, point.z * swell);
  }
  IndexedMesh rewound = lumpy;
  for (auto& triangle : rewound.triangles) std::swap(triangle[1], triangle[2]);
  directory.Write("given.obj", ObjText(lumpy, {}));
  directory.Write("rewound.obj", ObjText(rewound, {}));
  const std::string program = std::string("'") + RECONSTRUCT_SURFACE_PROGRAM + "'";
  const ProgramRun given = RunInDirectory(directory, program + " given.obj");
  ASSERT_EQ(given.status, 0) << given.err;
  const ProgramRun other = RunInDirectory(directory, program + " rewound.obj");
  ASSERT_EQ(other.status, 0) << other.err;
  ASSERT_EQ(FacesUpToLabels(given.out).size(), 4u) << given.out;
  EXPECT_EQ(FacesUpToLabels(other.out), FacesUpToLabels(given.out)) << given.out << other.out;
}

/// The figure of the line that starts with `name` and a colon, or -1 without one.
double Figure(const std::string& text, const std::string& name) {
  for (const std::string& line : Lines(text)) {
    if (line.starts_with(name + ": ")) return std::stod(line.substr(name.size() + 2));
  }
  return -1;
}

// A tilted part, and scans of it that lack a corner or an end, turned far and moved far: the scan
// registers and lies on the part, or is refused, and is never measured in a wrong pose. The scan
// against a sphere of the part's size is refused, not measured.
TEST(Examples, RegisterAScanOnItsNominalOrRefuseANominalOfAnotherPart) {
  const TemporaryDirectory directory;
  const IndexedMesh part = BoxMesh({0, 0, 0}, {30, 20, 10}, 8);
  const VKMMathTransformation scanner =
      VKMMathTransformation(VKMMathVector(400, -250, 120)) *
      VKMMathTransformation(110 * VKMDegreeToRadian,
                            VKMMathLine(VKMMathPoint(), VKMMathVector(1, -2, 3)));
  const auto scanWithout = [&](const std::function<bool(const VKMMathPoint&)>& isCut) {
    return Moved(Moved(Without(part, isCut), kSkewMotion), scanner);
  };
  const auto write = [&](const char* name, const IndexedMesh& mesh) {
    ASSERT_EQ(VKMPolyFileOBJ::Write(VKMUnicodeString(directory.Path(name)), *MakePolyMesh(mesh)),
              S_OK);
  };
  write("corner.obj", scanWithout([](const VKMMathPoint& p) { return p.x > 24 && p.y > 12; }));
  write("end.obj", scanWithout([](const VKMMathPoint& p) { return p.x > 24; }));
  write("part.obj", Moved(part, kSkewMotion));
  write("sphere.obj", Moved(SphereMesh(15), kSkewMotion));
  const std::string program = std::string("'") + INSPECT_SCAN_PROGRAM + "'";
  const std::string refusal = "inspect_scan: the scan could not be registered on its nominal: ";

  const ProgramRun registered = RunInDirectory(directory, program + " corner.obj part.obj");
  EXPECT_EQ(registered.status, 0);
  EXPECT_EQ(registered.err, "");
  ExpectOnlyTheExamplesLines(registered.out, INSPECT_SCAN_SOURCES);
  // The block rests as well in its turns by a half turn, so only where the scan lies is known.
  EXPECT_EQ(Figure(registered.out, "registered points farther than ten tolerances (per cent)"), 0);
  EXPECT_LT(Figure(registered.out, "largest deviation"), 0.005);

  const ProgramRun end = RunInDirectory(directory, program + " end.obj part.obj");
  if (end.status == 0) {
    EXPECT_LT(Figure(end.out, "largest deviation"), 0.005) << end.out;
  } else {
    EXPECT_TRUE(end.err.starts_with(refusal)) << end.err;
    EXPECT_EQ(end.out.find("deviation"), std::string::npos);
  }

  const ProgramRun refused = RunInDirectory(directory, program + " corner.obj sphere.obj");
  EXPECT_NE(refused.status, 0);
  EXPECT_TRUE(refused.err.starts_with(refusal)) << refused.err;
  EXPECT_EQ(refused.out.find("deviation"), std::string::npos);
}

// A block that a small boss at one corner alone tells from its turns: the scan of it, turned far,
// registers with its boss on the nominal's, so that its deviations stay those of the noise-free
// copy.
TEST(Examples, RegisterAPartThatOnlyASmallFeatureTellsFromItsTurns) {
  const TemporaryDirectory directory;
  const IndexedMesh part =
      Moved(Joined(BoxMesh({0, 0, 0}, {40, 20, 10}, 16), BoxMesh({34, 14, 10}, {38, 18, 12}, 1)),
            kSkewMotion);
  const VKMMathTransformation scanner =
      VKMMathTransformation(VKMMathVector(-300, 80, 500)) *
      VKMMathTransformation(150 * VKMDegreeToRadian,
                            VKMMathLine(VKMMathPoint(), VKMMathVector(2, 1, -1)));
  ASSERT_EQ(
      VKMPolyFileOBJ::Write(VKMUnicodeString(directory.Path("part.obj")), *MakePolyMesh(part)),
      S_OK);
  ASSERT_EQ(VKMPolyFileOBJ::Write(VKMUnicodeString(directory.Path("scan.obj")),
                                  *MakePolyMesh(Moved(part, scanner))),
            S_OK);
  const ProgramRun run =
      RunInDirectory(directory, std::string("'") + INSPECT_SCAN_PROGRAM + "' scan.obj part.obj");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_NEAR(Figure(run.out, "registration turn (degrees)"), 150, 0.01);
  EXPECT_LT(Figure(run.out, "largest deviation"), 0.005);
}

}  // namespace
}  // namespace vkm::test
