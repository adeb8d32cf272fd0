// The triangles under the stroke between two free points.

#include <algorithm>

#include "curves/onmesh/Curve.h"

namespace vkm::onmesh {
namespace {

/// A crossing that is merged with a near one loses its triangle, and a flood would leak through the
/// band there. So only those are merged that the ends' own triangles make up for.
constexpr double kBandResolution = 1e-9;

enum class Element { Vertex, Edge, Face };

struct BandEnd {
  Place place;
  Element element = Element::Face;
  /// Around a vertex; on both sides of an edge, with 0 beyond a free one; or the one face.
  std::vector<int> triangles;

  /// Where a walk may start or stop: on an edge, in either triangle.
  std::vector<Place> Places() const {
    if (element != Element::Edge || triangles[1] == 0) return {place};
    return {place, {place.point, triangles[1], 0}};
  }
};

BandEnd Classify(const VKMCldPolygon& mesh, const Hit& hit) {
  int vertex = hit.vertex;
  if (vertex == 0) {
    const auto onSide = FindOnSides(mesh, hit.triangle, hit.point);
    if (!onSide) return {hit.InTriangle(), Element::Face, {hit.triangle}};
    if (onSide->parameter != 0 && onSide->parameter != 1) {
      const int neighbour = mesh.GetNeighbours(hit.triangle)[onSide->side];
      return {hit.InTriangle(), Element::Edge, {hit.triangle, neighbour}};
    }
    vertex = mesh.GetCorners(hit.triangle)[(onSide->side + (onSide->parameter == 1)) % 3];
  }
  return {{hit.point, 0, vertex}, Element::Vertex, mesh.GetTrianglesAround(vertex)};
}

std::vector<int> Joined(std::vector<int> first, const std::vector<int>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

/// The band of two ends that touch, and so need no walk; else empty.
std::vector<int> BandOfTouching(const BandEnd& start, const BandEnd& end) {
  const auto isShared = [&](int triangle) {
    return triangle != 0 && std::ranges::find(end.triangles, triangle) != end.triangles.end();
  };
  std::vector<int> band;
  if (start.element == Element::Edge && end.element == Element::Edge) {
    if (std::ranges::is_permutation(start.triangles, end.triangles)) band = start.triangles;
  } else if (std::ranges::none_of(start.triangles, isShared)) {
    return {};
  } else if (start.element != Element::Vertex && end.element != Element::Vertex) {
    band = (end.element == Element::Edge ? end : start).triangles;
  } else if (start.element == Element::Edge) {
    band = Joined(end.triangles, start.triangles);
  } else {
    band = Joined(start.triangles, end.triangles);
  }
  std::erase(band, 0);
  return band;
}

VKMMathVector SmoothNormal(const VKMCldPolygon& mesh, const Place& place) {
  if (place.vertex != 0) return mesh.GetVertexNormal(place.vertex);
  VKMMathVector sum;
  for (const int vertex : mesh.GetCorners(place.triangle)) sum += mesh.GetVertexNormal(vertex);
  return sum.Normalized();
}

}  // namespace

Crossings Curve::Band(const VKMMathPoint& first, const VKMMathPoint& second) {
  if (!_support.Mesh() || !CanProject()) return {};
  const auto firstHit = _support.Project(first, {});
  const auto secondHit = _support.Project(second, {});
  if (!firstHit || !secondHit) return {};

  const VKMCldPolygon& mesh = *_support.Mesh();
  const BandEnd start = Classify(mesh, *firstHit);
  const BandEnd end = Classify(mesh, *secondHit);
  if (auto band = BandOfTouching(start, end); !band.empty()) return {{}, std::move(band)};

  WalkSettings walk = WalkAlong(SmoothNormal(mesh, start.place));
  walk.resolution = kBandResolution;
  Crossings band;
  for (const Place& from : start.Places()) {
    for (Place to : end.Places()) {
      if (band.points.empty()) band = Walk(from, to, walk);
    }
  }
  band.triangles = Joined(Joined(start.triangles, band.triangles), end.triangles);
  return band;
}

}  // namespace vkm::onmesh
