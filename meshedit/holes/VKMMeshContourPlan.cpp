/*
 * Triangulates a planar contour together with free points. The constructor checks the contour's
 * numbers and stores its points first, the free ones after; Triangulate then turns the contour
 * into bars, overlays them, adds the free points and triangulates. The getters read the result.
 * One status links these steps, so an earlier error stops later work.
 */
#include "meshedit/holes/VKMMeshContourPlan.h"

#include "platform/meshops/planar/VKMPolyOperators2D.h"

namespace {

VKMMathPoint2D RoundedToFloats(const VKMMathPoint2D& point) {
  return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

}  // namespace

VKMMeshContourPlan::VKMMeshContourPlan(std::span<const VKMMathPoint2D> points,
                                       const VKMRawCollint& contour)
    : _contourSize(contour.Size()) {
  if (contour.IsEmpty()) {
    _status = kNoTriangle;
    return;
  }
  // Marks the contour's points so that the second loop adds just the others. With five points and
  // contour {3, 1, 4}, the stored order is 3, 1, 4, 2, 5.
  std::vector<bool> isOnContour(points.size());
  for (const int number : contour) {
    if (number < 1 || number > std::ssize(points)) {
      _status = kNoVertex;
      return;
    }
    isOnContour[number - 1] = true;
    _points.push_back(RoundedToFloats(points[number - 1]));
  }
  for (std::size_t index = 0; index < points.size(); ++index) {
    if (!isOnContour[index]) _points.push_back(RoundedToFloats(points[index]));
  }
  _isReady = true;
}

int VKMMeshContourPlan::Triangulate() {
  // A status of kDone also means that nothing has failed yet, so a second call after a success
  // rebuilds everything.
  if (_status == kDone) _status = BuildTriangles();
  return _status;
}

VKMMeshContourPlan::Status VKMMeshContourPlan::BuildTriangles() {
  VKMPolyPolygon2D polygon;
  VKMPolyBooleanOper2D overlay(polygon);
  const auto createVertices = [&](std::span<const VKMMathPoint2D> points) {
    return std::ranges::all_of(points,
                               [&](const auto& at) { return overlay.CreateVertex(at) != 0; });
  };

  // The region does not depend on the direction of its bars, so the contour is never turned.
  if (!createVertices(std::span(_points).first(_contourSize))) return kNoVertex;
  for (int from = 1; from <= _contourSize; ++from) {
    // Closes the contour: with 4 points, 4 % 4 + 1 joins the last to 1. A single point would join
    // itself and gets no bar.
    const int to = from % _contourSize + 1;
    if (from != to && FAILED(overlay.AddBar(from, to, 1))) return kNoBar;
  }
  if (FAILED(overlay.Run())) return kNoOverlay;
  if (!createVertices(std::span(_points).subspan(_contourSize))) return kNoVertex;
  if (FAILED(VKMPolyTriangulateOper2D().Run(polygon))) return kNoTriangulation;

  _resultPoints.clear();
  // Read back from the polygon, not from _points, because the overlay can add vertices where bars
  // cross.
  for (int vertex = 1; vertex <= polygon.GetMaxVertexIndex(); ++vertex) {
    _resultPoints.push_back(RoundedToFloats(polygon.GetVertexPosition(vertex)));
  }
  _triangles.clear();
  VKMPolyFaceIter2D faces(polygon);
  while (const VKMPolyFace2D* face = faces.Next()) _triangles.push_back(face->vertices);
  return _triangles.empty() ? kNoTriangle : kDone;
}

void VKMMeshContourPlan::GetTriangle(int triangle, int& first, int& second, int& third) const {
  first = second = third = -1;
  if (triangle < 1 || triangle > GetNbTriangles()) return;
  first = _triangles[triangle - 1][0];
  second = _triangles[triangle - 1][1];
  third = _triangles[triangle - 1][2];
}

int VKMMeshContourPlan::GetPoint(int number, VKMMathPoint2D& point) {
  if (!_isReady) return _status;
  // The error stays in the status, so a later Triangulate returns it without working, though valid
  // numbers can still be read here.
  if (number < 1 || number > GetNbPoints()) return _status = kOutOfRange;
  point = _resultPoints[number - 1];
  return kDone;
}

int VKMMeshContourPlan::GetTrianglePoints(int triangle, VKMMathPoint2D& first,
                                          VKMMathPoint2D& second, VKMMathPoint2D& third) {
  // Until a triangulation succeeds the count is 0, which refuses every number.
  if (triangle < 1 || triangle > GetNbTriangles()) return _status = kOutOfRange;
  const auto [a, b, c] = _triangles[triangle - 1];
  first = _resultPoints[a - 1];
  second = _resultPoints[b - 1];
  third = _resultPoints[c - 1];
  return kDone;
}
