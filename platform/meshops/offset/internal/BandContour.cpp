#include "platform/meshops/offset/internal/BandContour.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <utility>

#include "platform/base/VKMMap.h"

namespace vkm {
namespace {

using Node = std::array<int, 3>;
/// Two corners of a cube, the lower first. Bits 0, 1 and 2 of a corner are its x, y and z.
using CubeEdge = std::pair<int, int>;
using Loop = std::vector<CubeEdge>;

constexpr int kCubeCorners = 8;
constexpr int kCubeCases = 1 << kCubeCorners;
/// Counter-clockwise, seen from outside.
constexpr int kCubeFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                  {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
/// A longer loop may cross a face twice, and its fan could then share a diagonal with the next
/// cube.
constexpr std::size_t kLongestFan = 5;
constexpr int kBrickSize = 32;
/// Keeps vertices off the nodes, where several would coincide.
constexpr double kEndClearance = 0.005;
/// The steepest change along an edge that is not a jump, with room for rounding.
constexpr double kMaxSlope = 1.01;

/// The loops round the corners whose bit is set. Each run of such corners on a face is cut off by
/// a segment of its own, so that the two cubes on a face agree.
std::vector<Loop> TraceLoops(int negativeCorners) {
  const auto isNegative = [&](int corner) { return (negativeCorners >> corner & 1) != 0; };
  VKMMap<std::array<int, 2>, CubeEdge> successor;
  for (const auto& face : kCubeFaces) {
    const auto at = [&](int place) { return face[place % 4]; };
    const auto edgeAt = [&](int place) -> CubeEdge {
      return {std::min(at(place), at(place + 1)), std::max(at(place), at(place + 1))};
    };
    for (int entry = 0; entry < 4; ++entry) {
      if (isNegative(at(entry)) || !isNegative(at(entry + 1))) continue;
      int exit = entry + 1;
      while (isNegative(at(exit + 1))) ++exit;
      successor.Insert({edgeAt(entry).first, edgeAt(entry).second}, edgeAt(exit));
    }
  }
  std::vector<Loop> loops;
  OrderedSet<std::array<int, 2>> traced;
  for (const auto& [start, next] : successor) {
    Loop loop;
    for (CubeEdge edge = next; traced.Insert({edge.first, edge.second});
         edge = *successor.Find({edge.first, edge.second})) {
      loop.push_back(edge);
    }
    if (!loop.empty()) loops.push_back(std::move(loop));
  }
  return loops;
}

Node CornerNode(const Node& low, int corner, int size = 1) {
  return {low[0] + size * (corner & 1), low[1] + size * (corner >> 1 & 1),
          low[2] + size * (corner >> 2)};
}

class BandContourer {
public:
  BandContourer(const BandField& field, const VKMMathBox& box, double voxelSize,
                const std::function<void(double)>& report)
      : _field(field), _voxelSize(voxelSize), _report(report) {
    // The half voxel keeps the nodes off the flat faces that lie on the box.
    const VKMMathBox grid = box.Inflated(1.5 * voxelSize);
    _origin = grid.GetLow();
    const VKMMathVector sides = grid.GetDiagonal();
    const auto voxels = static_cast<unsigned>(std::ceil(sides[sides.DominantAxis()] / voxelSize));
    _rootSize = std::max(kBrickSize, static_cast<int>(std::bit_ceil(voxels)));
    for (int signs = 0; signs < kCubeCases; ++signs) _loops[signs] = TraceLoops(signs);
  }

  IndexedMesh Run() && {
    std::vector<Node> bricks;
    ForEachInBand({}, _rootSize, kBrickSize, [&](const Node& low) { bricks.push_back(low); });
    for (const Node& brick : bricks) {
      _report(static_cast<double>(&brick - bricks.data()) / bricks.size());
      _brick = brick;
      _samples.assign(kBrickNodes * kBrickNodes * kBrickNodes, NAN);
      // A test of a single voxel would cost more samples than it saves.
      ForEachInBand(brick, kBrickSize, 2, [&](const Node& low) {
        for (int corner = 0; corner < kCubeCorners; ++corner) March(CornerNode(low, corner));
      });
    }
    return std::move(_mesh);
  }

private:
  static constexpr int kBrickNodes = kBrickSize + 1;

  template <class Visit>
  void ForEachInBand(const Node& low, int size, int leafSize, const Visit& visit) {
    const int half = size / 2;
    const VKMMathPoint centre = Position(CornerNode(low, kCubeCorners - 1, half));
    if (!_field.MayVanishNear(centre, kMaxSlope * std::numbers::sqrt3 * half * _voxelSize)) return;
    if (size == leafSize) return visit(low);
    for (int corner = 0; corner < kCubeCorners; ++corner) {
      ForEachInBand(CornerNode(low, corner, half), half, leafSize, visit);
    }
  }

  VKMMathPoint Position(const Node& node) const {
    return _origin + VKMMathVector(node[0], node[1], node[2]) * _voxelSize;
  }

  double Sample(const Node& node) {
    int index = 0;
    for (int axis = 0; axis < 3; ++axis) index = index * kBrickNodes + node[axis] - _brick[axis];
    if (std::isnan(_samples[index])) _samples[index] = _field.Value(Position(node));
    return _samples[index];
  }

  void March(const Node& low) {
    std::array<double, kCubeCorners> values;
    int signs = 0;
    for (int corner = 0; corner < kCubeCorners; ++corner) {
      values[corner] = Sample(CornerNode(low, corner));
      if (values[corner] < 0) signs |= 1 << corner;
    }
    const auto jumps = [&](const CubeEdge& edge) {
      return std::abs(values[edge.first] - values[edge.second]) > kMaxSlope * _voxelSize;
    };
    for (const Loop& loop : _loops[signs]) {
      if (std::ranges::any_of(loop, jumps)) continue;
      _polygon.clear();
      for (const auto& [from, to] : loop) {
        _polygon.push_back(VertexOnEdge(CornerNode(low, from),
                                        std::countr_zero(static_cast<unsigned>(from ^ to)),
                                        values[from] / (values[from] - values[to])));
      }
      TriangulatePolygon();
    }
  }

  int VertexOnEdge(const Node& from, int axis, double fraction) {
    const int next = static_cast<int>(_mesh.points.size());
    const std::array<int, 3> key{3 * from[0] + axis, from[1], from[2]};
    if (const int* vertex = _vertexOfEdge.Find(key)) return *vertex;
    _vertexOfEdge.Insert(key, next);
    const double along = std::clamp(fraction, kEndClearance, 1 - kEndClearance) * _voxelSize;
    _mesh.points.push_back(Position(from) + VKMMathVector::Axis(axis) * along);
    return next;
  }

  void TriangulatePolygon() {
    if (_polygon.size() > kLongestFan) {
      VKMMathVector sum;
      for (const int vertex : _polygon) sum += _mesh.points[vertex].AsVector();
      _mesh.points.emplace_back(sum / static_cast<double>(_polygon.size()));
      _polygon.push_back(_polygon.front());
      _polygon.insert(_polygon.begin(), static_cast<int>(_mesh.points.size()) - 1);
    }
    for (std::size_t i = 2; i < _polygon.size(); ++i) {
      _mesh.triangles.push_back({_polygon[0], _polygon[i - 1], _polygon[i]});
    }
  }

  const BandField& _field;
  double _voxelSize;
  const std::function<void(double)>& _report;
  VKMMathPoint _origin;
  int _rootSize = 0;
  std::array<std::vector<Loop>, kCubeCases> _loops;
  Node _brick{};
  std::vector<double> _samples;  // of the brick; NaN until they are needed
  std::vector<int> _polygon;
  VKMMap<std::array<int, 3>, int> _vertexOfEdge;
  IndexedMesh _mesh;
};

}  // namespace

IndexedMesh ContourInBand(const BandField& field, const VKMMathBox& box, double voxelSize,
                          const std::function<void(double)>& report) {
  return BandContourer(field, box, voxelSize, report).Run();
}

}  // namespace vkm
