// The points of a mesh that a loop encloses: the vertices that the mesh joins to the loop's inner
// side without crossing it.

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "VKMBvqPowerFit.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "surfacefit/powerfit/ContourTurn.h"

namespace {

/// A component with more than this share of its votes on its lesser side lies on both sides.
constexpr double kMixedVotes = 0.1;
/// A mesh edge is tested against the loop when its middle lies within this share of its length.
constexpr double kReach = 0.75;
/// A vertex nearer the loop than this share of an edge's length lies on it; so does one within the
/// curve tolerance, up to the second share, so that the vertices beside the loop still vote.
constexpr double kOnLoop = 1e-6;
constexpr double kMostOnLoop = 0.25;
/// The loop's curves are followed by chords that keep within this share of the curve tolerance.
constexpr double kLoopSagShare = 0.25;
/// A scan over the loop whose area is more than this many times its shadow along the loop's normal
/// rises from the loop more steeply than a hemisphere, as the rest of a closed scan round one of
/// its holes does: it is no cap over the loop.
constexpr double kMostAreaOverShadow = 2.5;
/// Of two regions that nothing else tells apart, the smaller is enclosed when its area is below
/// this share of the other's; closer than that, they are alike.
constexpr double kSmallerShare = 0.8;
/// A scan on one side of the loop only is enclosed by it when at least this share of its area lies
/// over the loop.
constexpr double kOverShare = 0.5;

struct PolylineFoot {
  VKMMathPoint point;
  VKMMathVector along;  // at a corner, the mean of the two sides' directions
  double square = std::numeric_limits<double>::infinity();
};

/// The nearest point of a closed polyline, whose last point repeats its first.
PolylineFoot NearestOn(const std::vector<VKMMathPoint>& polyline, const VKMMathPoint& point) {
  PolylineFoot best;
  const size_t sides = polyline.size() - 1;
  const auto direction = [&](size_t i) { return (polyline[i + 1] - polyline[i]).Normalized(); };
  for (size_t i = 0; i < sides; ++i) {
    const VKMMathVector along = polyline[i + 1] - polyline[i];
    const double length = Dot(along, along);
    if (length <= 0) continue;
    const double t = std::clamp(Dot(point - polyline[i], along) / length, 0.0, 1.0);
    const VKMMathPoint foot = polyline[i] + t * along;
    const double square = point.SquareDistanceTo(foot);
    if (square >= best.square) continue;
    VKMMathVector tangent = direction(i);
    if (t == 0) tangent = tangent + direction((i + sides - 1) % sides);
    if (t == 1) tangent = tangent + direction((i + 1) % sides);
    best = {foot, tangent, square};
  }
  return best;
}

/// On which side of the loop a point lies, the scan's normal being up: above 0 on its left.
double SideOf(const std::vector<VKMMathPoint>& polyline, const VKMMathPoint& point,
              const VKMMathVector& normal) {
  const PolylineFoot foot = NearestOn(polyline, point);
  return Dot(point - foot.point, Cross(normal, foot.along));
}

/// The mesh cut along the loop: pieces joined by edges that do not cross it, an end on the loop
/// counting as across it, each with the votes of its vertices beside the loop for either side.
struct MeshPieces {
  std::vector<int> piece;  // of each vertex, from 1; 0 for an unused vertex
  std::vector<double> leftVotes{0}, rightVotes{0};
  /// The vector area of the free edges of the piece's triangles, each run as its piece is read:
  /// that of the patch that would close the piece's holes or border, the same however ragged.
  std::vector<VKMMathVector> borderArea{VKMMathVector()};
  std::vector<double> area{0};  // of the triangles whose corners are all in the piece
};

/// Which way each connected piece of the mesh is read, 1 or -1, by vertex and by triangle number:
/// so that its vector area, in the mesh's orientation, does not face against the loop's. Pieces
/// that were wound apart then agree on which side of the loop is its left.
struct PieceFacing {
  std::vector<int> ofVertex, ofTriangle;
};

PieceFacing FacingOfPieces(const VKMCldPolygon& mesh, const VKMMathVector& loopArea) {
  PieceFacing facing;
  facing.ofVertex.assign(mesh.GetPointCount() + 1, 1);
  for (const std::vector<int>& piece : mesh.GetTriangleStore().ConnectedPieces()) {
    VKMMathVector area;
    for (const int triangle : piece) {
      const auto [a, b, c] = mesh.GetOrientedCorners(triangle);
      const VKMMathPoint at = mesh.GetPointAt(a);
      area += 0.5 * Cross(mesh.GetPointAt(b) - at, mesh.GetPointAt(c) - at);
    }
    const int sign = Dot(area, loopArea) < 0 ? -1 : 1;
    if (facing.ofTriangle.size() <= static_cast<size_t>(piece.back()))
      facing.ofTriangle.resize(piece.back() + 1, 1);
    for (const int triangle : piece) {
      facing.ofTriangle[triangle] = sign;
      for (const int vertex : mesh.GetCorners(triangle)) facing.ofVertex[vertex] = sign;
    }
  }
  return facing;
}

/// The share of the area of the triangles of the kept pieces that lies over the loop: whose middle,
/// seen along the loop's normal, falls inside it. Taken about a point of the loop, so that it holds
/// far from the origin; 0 for no such triangle or a loop that spans nothing.
double ShareOverLoop(const VKMCldPolygon& mesh, const std::vector<int>& piece,
                     const std::vector<bool>& kept, const std::vector<VKMMathPoint>& polyline) {
  const VKMMathVector normal = vkm::powerfit::VectorAreaOf(polyline);
  if (normal.IsZero()) return 0;
  VKMMathVector across, up;
  VKMMathPlane(polyline.front(), normal).GetDirections(across, up);
  const auto flat = [&](const VKMMathPoint& point) {
    const VKMMathVector d = point - polyline.front();
    return std::array{Dot(d, across), Dot(d, up)};
  };
  std::vector<std::array<double, 2>> loop;
  std::array<double, 2> low{std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity()};
  std::array<double, 2> high{-low[0], -low[1]};
  for (const VKMMathPoint& point : polyline) {
    loop.push_back(flat(point));
    for (const int k : {0, 1}) {
      low[k] = std::min(low[k], loop.back()[k]);
      high[k] = std::max(high[k], loop.back()[k]);
    }
  }
  // Crossings of a ray along the first direction: odd inside.
  const auto isInside = [&](const std::array<double, 2>& at) {
    if (at[0] < low[0] || at[0] > high[0] || at[1] < low[1] || at[1] > high[1]) return false;
    bool inside = false;
    for (size_t i = 1; i < loop.size(); ++i) {
      const auto& a = loop[i - 1];
      const auto& b = loop[i];
      if ((a[1] > at[1]) == (b[1] > at[1])) continue;
      const double x = a[0] + (at[1] - a[1]) / (b[1] - a[1]) * (b[0] - a[0]);
      if (x > at[0]) inside = !inside;
    }
    return inside;
  };
  double over = 0, all = 0;
  for (const int triangle : mesh.GetValidTriangles()) {
    const auto corners = mesh.GetCorners(triangle);
    if (!std::ranges::all_of(corners, [&](int vertex) { return kept[piece[vertex]]; })) continue;
    const VKMMathPoint a = mesh.GetPointAt(corners[0]), b = mesh.GetPointAt(corners[1]),
                       c = mesh.GetPointAt(corners[2]);
    const double area = 0.5 * Cross(b - a, c - a).Norm();
    all += area;
    if (isInside(flat(a + (b - a) / 3 + (c - a) / 3))) over += area;
  }
  return all > 0 ? over / all : 0;
}

/// The area of the triangles of the kept pieces against the area of their shadow along the loop's
/// normal, each piece's with its sign in the piece's own orientation: 1 for a flat scan over the
/// loop, 2 for a hemisphere, infinite for none.
double AreaOverShadow(const VKMCldPolygon& mesh, const std::vector<int>& piece,
                      const std::vector<bool>& kept, const std::vector<VKMMathPoint>& polyline) {
  const VKMMathVector normal = vkm::powerfit::VectorAreaOf(polyline).Normalized();
  double area = 0;
  std::vector<double> shadows(kept.size(), 0);
  for (const int triangle : mesh.GetValidTriangles()) {
    const auto corners = mesh.GetOrientedCorners(triangle);
    if (!std::ranges::all_of(corners, [&](int vertex) { return kept[piece[vertex]]; })) continue;
    const VKMMathPoint a = mesh.GetPointAt(corners[0]);
    const VKMMathVector vectorArea =
        0.5 * Cross(mesh.GetPointAt(corners[1]) - a, mesh.GetPointAt(corners[2]) - a);
    area += vectorArea.Norm();
    shadows[piece[corners[0]]] += Dot(vectorArea, normal);
  }
  double shadow = 0;
  for (const double each : shadows) shadow += std::abs(each);
  return shadow > 0 ? area / shadow : std::numeric_limits<double>::infinity();
}

/// The mesh cut along the loop, whose curves `fine` follows and `coarse` follows more loosely:
/// the coarse one finds the edges near the loop, the fine one decides. A vertex within
/// `onLoopDistance` of the curves, and within a share of its edge's length, lies on them and takes
/// no side.
MeshPieces CutAlongLoop(const VKMCldPolygon& mesh, const std::vector<VKMMathPoint>& coarse,
                        const std::vector<VKMMathPoint>& fine, double onLoopDistance) {
  const std::vector<VKMMathPoint>& polyline = fine;
  double slack = 0;  // how far the coarse polyline leaves the curves
  for (const VKMMathPoint& point : fine)
    slack = std::max(slack, std::sqrt(NearestOn(coarse, point).square));
  const int top = mesh.GetPointCount();
  const PieceFacing facing = FacingOfPieces(mesh, vkm::powerfit::VectorAreaOf(polyline));
  MeshPieces pieces;
  pieces.piece.assign(top + 1, 0);
  std::vector<int> stack;
  // Each vertex's side is taken once, with its own normal, so that the edges around it agree.
  std::vector<double> sides(top + 1, std::numeric_limits<double>::quiet_NaN());
  const auto sideOf = [&](int vertex) {
    if (std::isnan(sides[vertex])) {
      const VKMMathVector up = facing.ofVertex[vertex] * mesh.GetVertexNormal(vertex);
      sides[vertex] = SideOf(polyline, mesh.GetPointAt(vertex), up);
    }
    return sides[vertex];
  };
  for (int seed = 1; seed <= top; ++seed) {
    if (pieces.piece[seed] != 0 || !mesh.IsValidAt(seed) || !mesh.IsVertexUsed(seed)) continue;
    const int label = static_cast<int>(pieces.leftVotes.size());
    pieces.leftVotes.push_back(0);
    pieces.rightVotes.push_back(0);
    pieces.borderArea.push_back(VKMMathVector());
    pieces.area.push_back(0);
    pieces.piece[seed] = label;
    stack.assign(1, seed);
    while (!stack.empty()) {
      const int vertex = stack.back();
      stack.pop_back();
      const VKMMathPoint at = mesh.GetPointAt(vertex);
      for (const int next : mesh.GetNeighbourVertices(vertex)) {
        const VKMMathPoint there = mesh.GetPointAt(next);
        const double length = at.DistanceTo(there);
        const VKMMathPoint half = at + 0.5 * (there - at);
        const double reach = kReach * length;
        if (NearestOn(coarse, half).square <= (reach + slack) * (reach + slack) &&
            NearestOn(polyline, half).square <= reach * reach) {
          const double onLoop =
              std::max(kOnLoop * length, std::min(onLoopDistance, kMostOnLoop * length));
          const double here = sideOf(vertex), across = sideOf(next);
          if (here * across <= 0 || std::abs(here) < onLoop || std::abs(across) < onLoop) {
            if (here >= onLoop) pieces.leftVotes[label] += 1;
            if (here <= -onLoop) pieces.rightVotes[label] += 1;
            continue;
          }
        }
        if (pieces.piece[next] == 0) {
          pieces.piece[next] = label;
          stack.push_back(next);
        }
      }
    }
  }
  // Taken about a point of the loop, so that the border's areas keep their digits far away.
  const VKMMathPoint origin = polyline.front();
  for (const int triangle : mesh.GetValidTriangles()) {
    // In the orientation of the mesh's piece, read the way of the others, so that a ragged border
    // of mixed winding still runs round as one loop.
    const auto corners = mesh.GetOrientedCorners(triangle);
    const std::array points = {mesh.GetPointAt(corners[0]), mesh.GetPointAt(corners[1]),
                               mesh.GetPointAt(corners[2])};
    const double way = triangle < std::ssize(facing.ofTriangle) ? facing.ofTriangle[triangle] : 1;
    for (int side = 0; side < 3; ++side) {
      const int from = corners[side], to = corners[(side + 1) % 3];
      const int label = pieces.piece[from];
      if (label == 0 || mesh.GetTrianglesOfEdge(from, to).size() != 1) continue;
      pieces.borderArea[label] +=
          0.5 * way * Cross(points[side] - origin, points[(side + 1) % 3] - origin);
    }
    const int label = pieces.piece[corners[0]];
    if (label == 0 || pieces.piece[corners[1]] != label || pieces.piece[corners[2]] != label)
      continue;
    const auto& [a, b, c] = points;
    pieces.area[label] += 0.5 * Cross(b - a, c - a).Norm();
  }
  return pieces;
}

}  // namespace

bool VKMBvqPowerFit::SelectLoopRegion(const std::vector<double>& boundary) {
  if (!_mesh || _meshVertices.size() != _cloud.size() / 3 || boundary.size() < 12) return false;
  std::vector<VKMMathPoint> polyline;
  for (size_t i = 0; i + 2 < boundary.size(); i += 3)
    polyline.emplace_back(boundary[i], boundary[i + 1], boundary[i + 2]);
  polyline.push_back(polyline.front());
  // The sides are taken against the loop's curves themselves: the vertices that they pass within
  // the curve tolerance, as those of a border that the loop is drawn along, lie on the loop,
  // whichever side of a chord they would fall.
  const std::vector<VKMMathPoint> curves = LoopPolyline(kLoopSagShare * _toleranceG0Curves);
  if (curves.size() < 4) return false;

  const MeshPieces pieces = CutAlongLoop(*_mesh, polyline, curves, _toleranceG0Curves);
  const std::vector<int>& component = pieces.piece;
  const std::vector<double>& leftVotes = pieces.leftVotes;
  const std::vector<double>& rightVotes = pieces.rightVotes;

  // A component beside the loop on one side only is a region; one on both is not parted by it.
  std::vector<int> left, right;
  for (size_t label = 1; label < leftVotes.size(); ++label) {
    // A piece without a triangle of its own, as a vertex that the loop cuts off, holds no scan.
    const double votes = leftVotes[label] + rightVotes[label];
    if (votes == 0 || pieces.area[label] <= 0) continue;
    if (std::min(leftVotes[label], rightVotes[label]) > kMixedVotes * votes) {
      _regionUnknown = true;
      return true;
    }
    (leftVotes[label] > rightVotes[label] ? left : right).push_back(static_cast<int>(label));
  }
  const auto sum = [](const std::vector<double>& values, const std::vector<int>& labels) {
    double total = 0;
    for (const int label : labels) total += values[label];
    return total;
  };
  // A free border that spans less than the loop is a hole that the side holds, not the scan's
  // border: a patch over a hole inside the loop is smaller than the loop's, one over the border
  // around it larger.
  const double loopArea = vkm::powerfit::VectorAreaOf(polyline).Norm();
  const auto reachesBorder = [&](const std::vector<int>& labels) {
    VKMMathVector border;
    for (const int label : labels) border += pieces.borderArea[label];
    return border.Norm() > loopArea;
  };
  // The side that stays off the scan's border is enclosed; else the side without the other
  // loops' curves; else the smaller side, as the side that holds a hole in a closed scan, or a lone
  // loop's on a closed scan. Two sides alike in size, as those of a loop round the middle of a
  // closed scan, are not told apart: which way the loop runs is no answer, so it is refused.
  const std::vector<int>* inner = nullptr;
  const double leftArea = sum(pieces.area, left), rightArea = sum(pieces.area, right);
  if (left.empty() || right.empty()) {
    // A loop along the scan's border has the scan on one side only. It encloses the scan that lies
    // over it as a cap; a scan that mostly lies beyond it, or rises from it as walls, as a closed
    // scan round one of its holes, it does not enclose: the loop then patches the hole, and takes
    // no point.
    inner = left.empty() ? &right : &left;
    std::vector<bool> side(leftVotes.size(), false);
    for (const int label : *inner) side[label] = true;
    if (ShareOverLoop(*_mesh, component, side, polyline) < kOverShare ||
        AreaOverShadow(*_mesh, component, side, polyline) > kMostAreaOverShadow) {
      _regionVertices.assign(component.size(), false);
      _cloud.clear();
      _meshVertices.clear();
      _selected.clear();
      return true;
    }
  } else if (reachesBorder(left) != reachesBorder(right)) {
    inner = reachesBorder(left) ? &right : &left;
  } else if (const int outsideSide = SideOfOutsidePoints(component, left, right)) {
    inner = outsideSide > 0 ? &right : &left;
  } else if (leftArea < kSmallerShare * rightArea) {
    inner = &left;
  } else if (rightArea < kSmallerShare * leftArea) {
    inner = &right;
  }
  if (!inner || inner->empty()) {
    _regionUnknown = true;
    return true;
  }

  std::vector<bool> kept(leftVotes.size(), false);
  for (const int label : *inner) kept[label] = true;
  _regionVertices.assign(component.size(), false);
  for (size_t vertex = 1; vertex < component.size(); ++vertex)
    _regionVertices[vertex] = kept[component[vertex]];
  size_t count = 0;
  for (size_t i = 0; i < _meshVertices.size(); ++i) {
    const int vertex = _meshVertices[i];
    if (vertex < 1 || vertex >= std::ssize(component) || !kept[component[vertex]]) continue;
    std::copy_n(&_cloud[3 * i], 3, &_cloud[3 * count]);
    _meshVertices[count] = vertex;
    ++count;
  }
  _cloud.resize(3 * count);
  _meshVertices.resize(count);
  _selected.assign(count, 1);
  return true;
}

// 1 when the points that lie outside the loop fall on its left only, -1 on its right only, else 0.
int VKMBvqPowerFit::SideOfOutsidePoints(const std::vector<int>& component,
                                        const std::vector<int>& left,
                                        const std::vector<int>& right) const {
  bool onLeft = false, onRight = false;
  const int top = _mesh->GetPointCount();
  for (const VKMMathPoint& point : _outsidePoints) {
    int nearest = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int vertex = 1; vertex <= top; ++vertex) {
      if (component[vertex] == 0) continue;
      if (const double d = point.SquareDistanceTo(_mesh->GetPointAt(vertex)); d < best) {
        best = d;
        nearest = vertex;
      }
    }
    if (nearest == 0) continue;
    onLeft = onLeft || std::ranges::find(left, component[nearest]) != left.end();
    onRight = onRight || std::ranges::find(right, component[nearest]) != right.end();
  }
  return onLeft == onRight ? 0 : (onLeft ? 1 : -1);
}
