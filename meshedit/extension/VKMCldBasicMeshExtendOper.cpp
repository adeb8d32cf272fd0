#include "VKMCldBasicMeshExtendOper.h"

#include <algorithm>

#include "platform/cloud/CloudModel.h"
#include "platform/model/ScopedGeometry.h"

namespace {

/// It runs against the edges of its triangles.
struct Border {
  VKMCldPolygon* mesh;
  std::vector<int> vertices;  // a closed one does not repeat its first
  bool isClosed;
};

std::vector<Border> BordersOf(const VKMCldBody& body) {
  std::vector<Border> borders;
  for (VKMCldPolygon* mesh : body.GetMeshes()) {
    const vkm::ScopedGeometry scans(mesh->GetFactory(), mesh->CreateFreeBorders());
    if (!scans) continue;
    for (const VKMCldScan* scan : scans->GetScans()) {
      Border& border =
          borders.emplace_back(Border{mesh, scan->GetPointNumbers(), scan->IsClosed()});
      for (int& vertex : border.vertices) vertex = mesh->GetPositionByNumber(vertex);
      if (border.isClosed) border.vertices.pop_back();
    }
  }
  return borders;
}

/// The two other corners of a triangle, in oriented order after `vertex`.
std::array<int, 2> CornersAfter(const VKMCldPolygon& mesh, int triangle, int vertex) {
  vkm::TriangleCorners corners = mesh.GetOrientedCorners(triangle);
  std::ranges::rotate(corners, std::ranges::find(corners, vertex));
  return {corners[1], corners[2]};
}

/// The mean direction of the first two free edges at a vertex.
VKMMathVector BorderTangent(const VKMCldPolygon& mesh, int vertex) {
  const VKMMathPoint point = mesh.GetPointAt(vertex);
  VKMMathVector sum;
  int found = 0;
  for (const int triangle : mesh.GetTrianglesAround(vertex)) {
    const auto [next, previous] = CornersAfter(mesh, triangle, vertex);
    for (const int other : {next, previous}) {
      if (found == 2 || mesh.GetNeighbourAcross(triangle, vertex, other) != 0) continue;
      sum += (other == next ? 1 : -1) * (mesh.GetPointAt(other) - point).Normalized();
      ++found;
    }
  }
  return sum.Normalized();
}

/// The line in which the plane across the border cuts the surface, continued outwards. Zero when
/// that plane cuts no triangle, or when a point that decides it is not finite.
VKMMathVector ComputeExtendVector(const VKMCldPolygon& mesh, int vertex) {
  const VKMMathPoint point = mesh.GetPointAt(vertex);
  const VKMMathVector tangent = BorderTangent(mesh, vertex);
  for (const int triangle : mesh.GetTrianglesAround(vertex)) {
    const auto [next, previous] = CornersAfter(mesh, triangle, vertex);
    const VKMMathPoint a = mesh.GetPointAt(next);
    const VKMMathPoint b = mesh.GetPointAt(previous);
    const double heightOfA = Dot(a - point, tangent);
    const double heightOfB = Dot(b - point, tangent);
    if (!(heightOfA * heightOfB <= 0) || heightOfA == heightOfB) continue;
    const VKMMathVector outwards = point - Lerp(a, b, heightOfA / (heightOfA - heightOfB));
    return outwards.IsFinite() ? outwards.Normalized() : VKMMathVector();
  }
  return {};
}

/// Adds a strip without width, and answers its new vertices, in step with the border's.
std::vector<int> AddStrip(const Border& border) {
  const std::vector<int>& inner = border.vertices;
  std::vector<int> outer;
  for (const int vertex : inner)
    outer.push_back(border.mesh->AddPoint(border.mesh->GetPointAt(vertex)));
  for (std::size_t k = 0; k + (border.isClosed ? 0 : 1) < inner.size(); ++k) {
    const std::size_t next = (k + 1) % inner.size();
    border.mesh->AddTriangle(inner[k], inner[next], outer[k]);
    border.mesh->AddTriangle(inner[next], outer[next], outer[k]);
  }
  return outer;
}

}  // namespace

VKMCldBasicMeshExtendOper::~VKMCldBasicMeshExtendOper() = default;

void VKMCldBasicMeshExtendOper::LoadMesh(VKMCldBody* body, VKMRawCollint& selection) {
  _body = nullptr;
  _rim.clear();
  if (!body) return;
  const std::vector<Border> borders = BordersOf(*body);
  const int count = static_cast<int>(borders.size());
  if (selection.IsEmpty()) selection.Resize(count, 1);
  if (selection.Size() != count) return;

  // All directions come first: a strip hides the border that it stands on.
  for (int i = 0; i < count; ++i) {
    if (selection[i + 1] == 0) continue;
    const VKMCldPolygon& mesh = *borders[i].mesh;
    for (const int vertex : borders[i].vertices) {
      _rim.push_back({0, mesh.GetPointAt(vertex), ComputeExtendVector(mesh, vertex)});
    }
  }
  auto rim = _rim.begin();
  for (int i = 0; i < count; ++i) {
    if (selection[i + 1] == 0) continue;
    for (const int vertex : AddStrip(borders[i])) {
      (rim++)->pointNumber = borders[i].mesh->GetPointNumberAt(vertex);
    }
  }
  if (!_rim.empty()) _body = body;
}

int VKMCldBasicMeshExtendOper::Extend(double distance) {
  if (!_body || !std::isfinite(distance)) return 1;
  for (Rim& vertex : _rim) {
    vertex.position += distance * vertex.direction;
    _body->SetPointByNumber(vertex.pointNumber, vertex.position);
  }
  return 0;
}
