#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace vkm::test
