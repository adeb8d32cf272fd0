/*
 * Reads and writes one mesh as OBJ text. Reading parses the whole file before it appends to the
 * mesh. Writing tests all numbers before it opens the file, then writes the vertices and the
 * triangles that refer to them by position.
 */
#include "platform/poly/VKMPolyFileOBJ.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "platform/poly/IndexedMesh.h"
#include "platform/poly/internal/ObjParser.h"

namespace {

/// Appends each number after a blank, in the shortest form that reads back exactly.
template <class Number>
void AppendNumbers(std::string& line, const std::array<Number, 3>& numbers) {
  // A double's shortest form takes at most 24 characters, so the conversion cannot run out of
  // room.
  constexpr int kLongestNumber = 32;
  char digits[kLongestNumber];
  for (const Number number : numbers) {
    line += ' ';
    line.append(digits, std::to_chars(digits, digits + kLongestNumber, number).ptr);
  }
}

}  // namespace

HRESULT VKMPolyFileOBJ::Read(const VKMUnicodeString& path, VKMIPolyMesh& mesh) {
  const std::optional<vkm::ObjContents> contents = vkm::ParseObjFile(path.AsStdString()).contents;
  return contents && vkm::AppendIndexedMesh(mesh.Store(), contents->mesh) ? S_OK : E_FAIL;
}

HRESULT VKMPolyFileOBJ::Write(const VKMUnicodeString& path, const VKMIPolyMesh& mesh,
                              std::span<const Colour> colours) {
  if (!colours.empty() && std::ssize(colours) != mesh.GetMaxVertexNumber()) return E_INVALIDARG;
  const std::vector<int> vertices = mesh.GetVertices();
  const auto isFinite = [&](int vertex) {
    return mesh.GetVertexPosition(vertex).IsFinite() &&
           (colours.empty() || VKMMathVector(colours[vertex - 1]).IsFinite());
  };
  if (!std::ranges::all_of(vertices, isFinite)) return E_INVALIDARG;

  std::ofstream file(path.AsStdString(), std::ios::binary);
  std::string line;
  for (const int vertex : vertices) {
    line = "v";
    AppendNumbers(line, mesh.GetVertexPosition(vertex).ToArray());
    if (!colours.empty()) AppendNumbers(line, colours[vertex - 1]);
    file << line << '\n';
  }
  // These indices count from 0 and OBJ counts from 1. They must follow the order of the `v` lines:
  // with vertices 1, 3 and 4, vertex 3 is written as 2.
  for (const auto& [a, b, c] : vkm::ToIndexedMesh(mesh.Store()).triangles) {
    line = "f";
    AppendNumbers(line, std::array{a + 1, b + 1, c + 1});
    file << line << '\n';
  }
  // Closing flushes the buffer, so a late write error still shows in the test below.
  file.close();
  return file ? S_OK : E_FAIL;
}
