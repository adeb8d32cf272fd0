#include "platform/meshops/boolean/MeshOrientation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/math/BoxTree.h"
#include "platform/math/VKMMathBox.h"

namespace vkm {
namespace {

/// A closed piece, in the store's orientation.
struct ClosedPiece {
  std::vector<int> triangles;
  double volume = 0;  // six times, positive when the piece faces outwards
  VKMMathBox box;
  VKMMathPoint sample;  // the centroid of its largest triangle, off every other piece as a rule
};

bool IsClosedPiece(const TriangleStore& store, std::span<const int> piece) {
  return std::ranges::none_of(
      piece, [&](int triangle) { return std::ranges::count(store.Neighbours(triangle), 0) != 0; });
}

ClosedPiece MeasureClosedPiece(const TriangleStore& store, std::vector<int> triangles) {
  ClosedPiece piece;
  const VKMMathPoint origin = store.CornerPositions(triangles.front())[0];
  double largest = -1;
  for (const int triangle : triangles) {
    const TriangleCorners corners = store.OrientedCorners(triangle);
    const VKMMathPoint a = store.Vertices().VertexPosition(corners[0]);
    const VKMMathPoint b = store.Vertices().VertexPosition(corners[1]);
    const VKMMathPoint c = store.Vertices().VertexPosition(corners[2]);
    piece.volume += Dot(a - origin, Cross(b - origin, c - origin));
    for (const VKMMathPoint& corner : {a, b, c}) piece.box.AddInside(corner);
    const double area = Cross(b - a, c - a).SquareNorm();
    if (area > largest) {
      largest = area;
      piece.sample = Lerp(Lerp(a, b, 0.5), c, 1.0 / 3);
    }
  }
  piece.triangles = std::move(triangles);
  return piece;
}

/// The solid angle of the piece seen from the point, over 4 pi (Van Oosterom and Strackee, 1983):
/// about +-1 inside a closed piece, 0 outside.
double WindingNumber(const TriangleStore& store, const ClosedPiece& piece,
                     const VKMMathPoint& point) {
  double angle = 0;
  for (const int triangle : piece.triangles) {
    const TriangleCorners corners = store.OrientedCorners(triangle);
    const VKMMathVector a = store.Vertices().VertexPosition(corners[0]) - point;
    const VKMMathVector b = store.Vertices().VertexPosition(corners[1]) - point;
    const VKMMathVector c = store.Vertices().VertexPosition(corners[2]) - point;
    const double la = a.Norm(), lb = b.Norm(), lc = c.Norm();
    const double numerator = Dot(a, Cross(b, c));
    const double denominator = la * lb * lc + Dot(a, b) * lc + Dot(b, c) * la + Dot(c, a) * lb;
    angle += 2 * std::atan2(numerator, denominator);
  }
  return angle / (4 * std::numbers::pi);
}

bool Contains(const TriangleStore& store, const ClosedPiece& outer, const ClosedPiece& inner) {
  if (&outer == &inner || !outer.box.IsContaining(inner.sample)) return false;
  return std::abs(WindingNumber(store, outer, inner.sample)) > 0.5;
}

}  // namespace

std::optional<std::vector<int>> OutwardTurns(const TriangleStore& store) {
  if (store.ValidTriangleCount() == 0 || !store.IsOriented()) return std::nullopt;
  std::vector<bool> turnsPiece(store.MaxTriangleNumber() + 1);
  std::vector<ClosedPiece> closed;
  for (std::vector<int>& piece : store.ConnectedPieces()) {
    if (IsClosedPiece(store, piece)) closed.push_back(MeasureClosedPiece(store, std::move(piece)));
  }
  for (const ClosedPiece& piece : closed) {
    if (!std::isfinite(piece.volume) || piece.volume == 0) continue;
    const auto nesting = std::ranges::count_if(
        closed, [&](const ClosedPiece& outer) { return Contains(store, outer, piece); });
    const bool facesOutwards = piece.volume > 0;
    if (facesOutwards == (nesting % 2 == 0)) continue;
    for (const int triangle : piece.triangles) turnsPiece[triangle] = true;
  }
  std::vector<int> turns;
  for (const int triangle : store.Triangles()) {
    if (turnsPiece[triangle] == store.OrientationFlag(triangle)) turns.push_back(triangle);
  }
  return turns;
}

bool OrientOutwards(TriangleStore& store) {
  const std::optional<std::vector<int>> turns = OutwardTurns(store);
  if (!turns) return false;
  const FrozenWinding frozen(store);
  for (const int triangle : *turns) store.ReverseTriangle(triangle);
  return true;
}

namespace {

VKMMathVector Pseudonormal(const TriangleStore& surface, const ElementHit& hit) {
  const TriangleCorners corners = surface.Corners(hit.number);
  const int vertex = corners[hit.index];
  return hit.part == SimplexPart::Corner ? surface.VertexNormal(vertex)
         : hit.part == SimplexPart::Edge
             ? surface.EdgeNormal(vertex, corners[NextCorner(hit.index)])
             : surface.TriangleNormal(hit.number);
}

}  // namespace

std::optional<VKMMathVector> NormalAtNearest(const TriangleStore& surface,
                                             const VKMMathPoint& point, double maxDistance) {
  const auto hit = surface.Tree().Nearest(point, maxDistance);
  if (!hit) return std::nullopt;
  return Pseudonormal(surface, *hit);
}

int SideOfSurface(const TriangleStore& surface, std::span<const VKMMathPoint> samples) {
  double height = 0;
  for (const VKMMathPoint& sample : samples) {
    const auto hit = surface.Tree().Nearest(sample);
    if (!hit) continue;
    const double signedHeight = Dot(sample - hit->point, Pseudonormal(surface, *hit));
    if (std::abs(signedHeight) > std::abs(height)) height = signedHeight;
  }
  return height > 0 ? 1 : height < 0 ? -1 : 0;
}

}  // namespace vkm
