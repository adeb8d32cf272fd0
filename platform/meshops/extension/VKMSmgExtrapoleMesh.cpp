#include "platform/meshops/extension/VKMSmgExtrapoleMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/cloud/CloudModel.h"
#include "platform/math/NearestPoints.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/meshops/cgal/Delaunay2D.h"
#include "platform/meshops/extension/internal/Front.h"
#include "platform/model/VKMGeoFactory.h"

namespace {

using Loop = std::vector<int>;

/// Beyond this many rows, they are made wider instead.
constexpr double kMostRows = 500;
/// Borders of one piece whose lengths differ by less than this part of the longest are as long.
constexpr double kTiedLengths = 1e-9;
constexpr double kRoundings = 16;

double LengthOf(const VKMCldPolygon& mesh, const Loop& loop) {
  double length = 0;
  for (std::size_t k = 0; k < loop.size(); ++k) {
    length += mesh.GetPointAt(loop[k]).DistanceTo(mesh.GetPointAt(loop[(k + 1) % loop.size()]));
  }
  return length;
}

/// The closed borders, which run along their triangles: those of each piece that are its longest,
/// and the others. Lengths within rounding of the longest, as the two rims of a tube, tie, and each
/// of them is grown, so that rounding does not choose one.
struct Borders {
  explicit Borders(const VKMCldPolygon& mesh) {
    const auto pieces = mesh.GetTriangleStore().ConnectedPieces();
    std::vector<std::size_t> pieceOf(mesh.GetTriangleCount() + 1);
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      for (const int triangle : pieces[piece]) pieceOf[triangle] = piece;
    }
    std::vector<std::vector<std::pair<double, Loop>>> loops(pieces.size());
    double reach = 0;
    for (auto& [loop, isClosed] : mesh.GetTriangleStore().FreeBorders()) {
      if (!isClosed) continue;
      for (const int vertex : loop) {
        const VKMMathPoint point = mesh.GetPointAt(vertex);
        for (int c = 0; c < 3; ++c) reach = std::max(reach, std::abs(point[c]));
      }
      const std::size_t piece = pieceOf[mesh.GetTrianglesOfEdge(loop[0], loop[1]).front()];
      loops[piece].emplace_back(LengthOf(mesh, loop), std::move(loop));
    }
    for (auto& ofPiece : loops) {
      double longest = 0;
      for (const auto& [length, loop] : ofPiece) longest = std::max(longest, length);
      for (auto& [length, loop] : ofPiece) {
        // Each side of a loop may move by a few roundings of the largest coordinate.
        const double sides = static_cast<double>(loop.size());
        const double level = kTiedLengths * longest +
                             kRoundings * std::numeric_limits<double>::epsilon() * reach * sides;
        (length >= longest - level ? outer : holes).push_back(std::move(loop));
      }
    }
  }

  std::vector<Loop> outer;
  std::vector<Loop> holes;
};

/// Triangulates a hole in the plane across its vector area. False when it crosses itself there.
bool Close(const Loop& hole, VKMCldMeshArrays& arrays) {
  std::vector<int> corners;  // wound as the patch must be
  for (auto vertex = hole.rbegin(); vertex != hole.rend(); ++vertex) {
    corners.push_back(arrays.indexOfPosition[*vertex]);
  }
  const auto point = [&](std::size_t k) { return arrays.points[corners[k]]; };
  VKMMathVector area;
  for (std::size_t k = 2; k < corners.size(); ++k)
    area += TriangleCross(point(0), point(k - 1), point(k));

  const VKMMathPlane plane(point(0), area);
  const int count = static_cast<int>(corners.size());
  std::vector<std::array<double, 2>> flat;
  std::vector<vkm::DelaunayConstraint> sides;
  for (int k = 0; k < count; ++k) {
    flat.push_back(plane.Project(point(k)).ToArray());
    sides.push_back({k, (k + 1) % count});
  }
  const auto patch = vkm::TriangulateDelaunay(flat, sides);
  if (!patch || !patch->crossings.empty() || std::ranges::count(patch->inside, true) != count - 2) {
    return false;
  }
  for (std::size_t k = 0; k < patch->triangles.size(); ++k) {
    const auto [a, b, c] = patch->triangles[k];
    if (patch->inside[k]) arrays.triangles.push_back({corners[a], corners[b], corners[c]});
  }
  return true;
}

void Grow(const VKMCldPolygon& mesh, const Loop& border, double distance,
          VKMCldMeshArrays& arrays) {
  std::vector<vkm::FrontNode> nodes;
  for (const int vertex : border) {
    nodes.push_back({arrays.indexOfPosition[vertex], mesh.GetVertexNormal(vertex)});
  }
  const double meanEdge = LengthOf(mesh, border) / static_cast<double>(border.size());
  const double rows = std::clamp(std::round(distance / meanEdge), 1.0, kMostRows);
  vkm::Front front(arrays, std::move(nodes), distance / rows, std::max(meanEdge, distance / rows));
  for (int row = 0; row < rows; ++row) front.AddRow();
}

}  // namespace

double vkm::LargestDistance(std::span<const VKMMathPoint> points,
                            std::span<const VKMMathPoint> targets) {
  const NearestPoints search(targets);
  double largest = 0;
  for (const VKMMathPoint& point : points) {
    for (const auto& nearest : search.Nearest(point, 1))
      largest = std::max(largest, nearest.distance);
  }
  return largest;
}

int VKMSmgExtrapoleMesh::Run() {
  constexpr int kFailed = 1;
  _result = nullptr;
  if (!_factory || _factory->IsClosed() || !_mesh) return kFailed;
  VKMCldMeshArrays arrays = _mesh->GetArrays();
  if (!std::ranges::all_of(arrays.points, &VKMMathPoint::IsFinite)) return kFailed;

  const Borders borders(*_mesh);
  std::vector<VKMMathPoint> outerPoints;
  for (const Loop& border : borders.outer) {
    for (const int vertex : border) outerPoints.push_back(_mesh->GetPointAt(vertex));
  }
  const double distance = 2 * _ratio * vkm::LargestDistance(arrays.points, outerPoints);
  if (!(distance > 0 && distance < std::numeric_limits<float>::max() / 4)) return kFailed;

  const auto close = [&](const Loop& hole) { return Close(hole, arrays); };
  if (_closesHoles && !std::ranges::all_of(borders.holes, close)) return kFailed;
  for (const Loop& border : borders.outer) Grow(*_mesh, border, distance, arrays);

  const bool isDouble = dynamic_cast<const VKMCldSetOfPointsD*>(_mesh->GetPointSet()) != nullptr;
  _result = _factory->CreateCldPolygon(isDouble ? _factory->CreateCldSetOfPointsD() : nullptr);
  _result->AddArrays(arrays);
  return 0;
}
