/*
 * Builds two polygons from one source mesh, divided at a level. Triangles along a contour are cut
 * into pieces for both sides; for a band, whole triangles are dealt out by their value range
 * instead. InitializeFlag must then mark the vertices in use before ZoneExtension floods from them
 * over the remaining triangles. The flood leaves alone what _isHandled flags as placed or given
 * up, and the copies tables map source vertices to those of a part.
 */
#include "surfacefit/isovalue/MeshSplitter.h"

#include <algorithm>

#include "VKMCldColorServices.h"

namespace vkm::isovalue {

MeshSplitter::MeshSplitter(const ValueField& field, double level, VKMCldPolygon& first,
                           VKMCldPolygon& second)
    : _field(field), _level(level), _isHandled(field.triangleCount + 1) {
  const std::size_t size = field.vertexCount + 1;
  _parts[kFirst] = {&first, std::vector<int>(size), std::vector<bool>(size)};
  _parts[kSecond] = {&second, std::vector<int>(size), std::vector<bool>(size)};
}

// Copies a vertex on first use only, so that the triangles of a part share it.
int MeshSplitter::CopyVertex(Side side, int vertex) {
  Part& part = _parts[side];
  int& copy = part.copies[vertex];
  if (copy == 0) {
    copy = part.mesh->AddPointByNumber(_field.mesh->GetPointNumberAt(vertex));
    VKMCldColorServices::UpdatePoint(_field.mesh, vertex, part.mesh, copy);
  }
  return copy;
}

void MeshSplitter::CopyTriangle(Side side, int triangle) {
  TriangleCorners corners = _field.mesh->GetCorners(triangle);
  for (int& corner : corners) corner = CopyVertex(side, corner);
  GetPart(side).AddTriangle(corners);
  _isHandled[triangle] = true;
}

void MeshSplitter::InitNewPolygonsAdvanced(double low, double high) {
  for (int triangle = 1; triangle <= _field.triangleCount; ++triangle) {
    const auto range = _field.RangeOf(triangle);
    if (!range) continue;
    // Inactive and straddling triangles are flagged too, so that the flood does not place them.
    // For a band of -2 to 2, a range of 3 to 5 goes to the first part, -1 to 1 to the second, and
    // 1 to 3 to neither.
    _isHandled[triangle] = true;
    if (!_field.mesh->IsTriangleActive(triangle)) continue;
    if (range->high < low || range->low > high) {
      CopyTriangle(kFirst, triangle);
    } else if (range->low >= low && range->high <= high) {
      CopyTriangle(kSecond, triangle);
    } else {
      for (const int vertex : _field.mesh->GetCorners(triangle)) {
        const double value = _field.values[vertex];
        CopyVertex(value < low || value > high ? kFirst : kSecond, vertex);
      }
    }
  }
}

/// Gives each vertex of a crossed triangle to the part on its side of the level.
void MeshSplitter::InitNewPolygons(int triangle) {
  for (const int vertex : _field.mesh->GetCorners(triangle)) {
    CopyVertex(SideOfValue(_field.values[vertex]), vertex);
  }
}

MeshSplitter::ContourVertex MeshSplitter::AddContourVertex(const Crossing& crossing, int side) {
  ContourVertex vertex;
  // The point is added once, through the first part, and the second takes it by number, so both
  // sides of the cut rest on one point.
  vertex[kFirst] = GetPart(kFirst).AddPoint(crossing.points[side]);
  vertex[kSecond] =
      GetPart(kSecond).AddPointByNumber(GetPart(kFirst).GetPointNumberAt(vertex[kFirst]));
  for (const Side part : {kFirst, kSecond}) {
    VKMCldColorServices::SetPointColorFromTriangle(&GetPart(part), vertex[part], _field.mesh,
                                                   crossing.apex, crossing.ends[side],
                                                   crossing.ends[1 - side]);
  }
  return vertex;
}

void MeshSplitter::BeginContour(const Crossing& crossing) {
  InitNewPolygons(crossing.triangle);
  _firstPoint = crossing.points[0];
  _previous = _first = AddContourVertex(crossing, 0);
}

void MeshSplitter::Point_Output_Polygon(const Crossing& crossing, int exit) {
  InitNewPolygons(crossing.triangle);
  const ContourVertex previous = _previous;
  // Back at its first point the contour reuses that vertex pair, which closes the seam. This
  // relies on neighbouring triangles computing an equal point for their shared side.
  const ContourVertex current =
      crossing.points[exit] == _firstPoint ? _first : AddContourVertex(crossing, exit);
  // Set before the early return below, or the next triangle's pieces would start from a stale
  // point.
  _previous = current;

  // A level that only touches the triangle leaves it whole, for the flood to place.
  const Side tip = SideOfValue(_field.values[crossing.apex]);
  const Side base = Other(tip);
  // With level 5 and values 5, 5 and 8 there is a crossing, yet no value is below 5, so nothing is
  // cut.
  if (LiesOn(tip, crossing.triangle)) return;

  // The pieces are written to turn like (apex, entry end, exit end).
  const TriangleCorners source = _field.mesh->GetCorners(crossing.triangle);
  // Corners (4, 7, 9) with apex 7 and entry end 9 have 9 next after 7, so the pieces stay as
  // written; with entry end 4 they are reversed.
  const bool turnsAlike =
      source[NextCorner(CornerOf(source, crossing.apex))] == crossing.ends[1 - exit];
  const auto add = [&](Side side, const TriangleCorners& corners) {
    if (!RepeatsVertex(corners))
      GetPart(side).AddTriangle(turnsAlike ? corners : Reversed(corners));
  };
  const int entryEnd = CopyVertex(base, crossing.ends[1 - exit]);
  const int exitEnd = CopyVertex(base, crossing.ends[exit]);
  add(tip, {CopyVertex(tip, crossing.apex), previous[tip], current[tip]});
  // The base is a quadrilateral, split along the diagonal from the exit end to the previous point.
  add(base, {exitEnd, previous[base], entryEnd});
  add(base, {exitEnd, current[base], previous[base]});
  _isHandled[crossing.triangle] = true;
}

void MeshSplitter::InitializeFlag() {
  for (Part& part : _parts) {
    for (int vertex = 1; vertex <= _field.vertexCount; ++vertex) {
      // A vertex may have been copied without a triangle of the part using it; such a copy is no
      // seed.
      part.isMarked[vertex] =
          part.copies[vertex] != 0 && part.mesh->IsVertexUsed(part.copies[vertex]);
    }
  }
  for (int triangle = 1; triangle <= _field.triangleCount; ++triangle) {
    const TriangleCorners corners = _field.mesh->GetCorners(triangle);
    const auto inFirst = [&](int vertex) -> bool { return _parts[kFirst].isMarked[vertex]; };
    const auto inSecond = [&](int vertex) -> bool { return _parts[kSecond].isMarked[vertex]; };
    const auto inEither = [&](int vertex) { return inFirst(vertex) || inSecond(vertex); };
    // A triangle with, say, two corners marked only in the first part and one only in the second
    // bridges the cut, so it is withheld from both floods.
    if (std::ranges::all_of(corners, inEither) && !std::ranges::all_of(corners, inFirst) &&
        !std::ranges::all_of(corners, inSecond)) {
      _isHandled[triangle] = true;
    }
  }
}

void MeshSplitter::ZoneExtension() {
  for (const Side side : {kFirst, kSecond}) {
    // A flood unmarks the vertices that it passes, also those with triangles beyond its reach.
    const std::vector<bool> isSeed = _parts[side].isMarked;
    for (int vertex = 1; vertex <= _field.vertexCount; ++vertex) {
      if (isSeed[vertex] && !_parts[Other(side)].isMarked[vertex]) ExtendZone(side, vertex);
    }
  }
}

bool MeshSplitter::LiesOn(Side side, int triangle) const {
  const auto range = _field.RangeOf(triangle);
  return range && SideOfValue(range->low) == side && SideOfValue(range->high) == side;
}

/// Such a triangle is a breach in the cut, through which a flood could reach the other side.
bool MeshSplitter::StopsContours(int triangle) const {
  // An inactive triangle with values 4, 6 and 6 at level 5 is such a case: it reaches both sides
  // but yields no crossing.
  return !LiesOn(kFirst, triangle) && !LiesOn(kSecond, triangle) &&
         !_field.SolveurUnitaire(triangle, _level);
}

void MeshSplitter::ExtendZone(Side side, int vertex) {
  if (vertex < 1 || vertex > _field.vertexCount) return;
  std::vector<bool>& isMarked = _parts[side].isMarked;
  const auto isOfOtherPart = [&](int corner) -> bool {
    return _parts[Other(side)].isMarked[corner];
  };

  isMarked[vertex] = false;
  std::vector<int> queue = _field.mesh->GetTrianglesAround(vertex);
  // Breadth first, by index because push_back may move the storage. A triangle can be queued by
  // several neighbours; the flag test drops the repeats.
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int triangle = queue[head];
    if (!_field.HasTriangle(triangle) || _isHandled[triangle]) continue;
    const TriangleCorners corners = _field.mesh->GetCorners(triangle);
    for (const int corner : corners) isMarked[corner] = false;
    // The triangle stays unhandled, so the other part's flood can still take it.
    if (std::ranges::any_of(corners, isOfOtherPart)) continue;

    CopyTriangle(side, triangle);
    const bool isBreach = StopsContours(triangle);
    for (const int neighbour : _field.mesh->GetNeighbours(triangle)) {
      if (!_field.HasTriangle(neighbour) || _isHandled[neighbour]) continue;
      if (!isBreach || !LiesOn(Other(side), neighbour)) queue.push_back(neighbour);
    }
  }
}

}  // namespace vkm::isovalue
