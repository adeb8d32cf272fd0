/*
 * Stores points of a run-time dimension as one flat row of doubles, so point i starts at i times
 * the dimension. Points are appended through the span form of `AddPoint`, which checks the
 * dimension and keeps the row a whole number of points. The proximity operations share `IsWithin`,
 * which compares squared distances and leaves the checking of its arguments to its callers. The
 * derived class at the end carries end tangents that must turn with the polyline.
 */
#include "platform/math/VKMMathSetOfPointsND.h"

#include <algorithm>
#include <utility>

#include "platform/math/internal/CheckOffset.h"

VKMMathSetOfPointsND::VKMMathSetOfPointsND(int dimension, int capacity) : _dimension(dimension) {
  if (dimension < 1) VKMError::Throw(VKMMathInputError("A point needs at least one coordinate"));
  // The cast comes before the product, so a large capacity is multiplied as `std::size_t` and not
  // as `int`.
  if (capacity > 0) _coordinates.reserve(static_cast<std::size_t>(capacity) * dimension);
}

VKMMathSetOfPointsND::VKMMathSetOfPointsND(std::span<const VKMMathPoint> points)
    : VKMMathSetOfPointsND(3, static_cast<int>(points.size())) {
  for (const VKMMathPoint& point : points) AddPoint(point);
}

VKMMathSetOfPointsND::~VKMMathSetOfPointsND() = default;

void VKMMathSetOfPointsND::RequireDimension(std::size_t dimension) const {
  // `std::cmp_not_equal` compares the signed and unsigned values by their mathematical value,
  // without converting one to the other's type.
  if (std::cmp_not_equal(dimension, _dimension)) {
    VKMError::Throw(VKMMathInputError("The dimension is not that of the point set"));
  }
}

std::span<const double> VKMMathSetOfPointsND::GetCoordinates(int index) const {
  vkm::CheckOffset(index, GetNumberOfPoints());
  // In dimension 3, index 2 gives the three doubles from offset 6. The span points into the set's
  // own storage.
  return GetCoordinates().subspan(static_cast<std::size_t>(index) * _dimension, _dimension);
}

VKMMathPoint VKMMathSetOfPointsND::GetPoint(int index) const {
  const std::span<const double> coordinates = GetCoordinates(index);
  VKMMathPoint point;
  // Stops at the shorter of the two: a point of dimension 2 fills x and y, and one of dimension 5
  // loses its last two coordinates.
  for (int axis = 0; axis < std::min(_dimension, 3); ++axis) point[axis] = coordinates[axis];
  return point;
}

VKMMathPoint2D VKMMathSetOfPointsND::GetPoint2D(int index) const {
  const VKMMathPoint point = GetPoint(index);
  return {point.x, point.y};
}

std::vector<VKMMathPoint> VKMMathSetOfPointsND::GetPoints() const {
  std::vector<VKMMathPoint> points(GetNumberOfPoints());
  for (int i = 0; i < GetNumberOfPoints(); ++i) points[i] = GetPoint(i);
  return points;
}

void VKMMathSetOfPointsND::AddPoint(std::span<const double> coordinates) {
  RequireDimension(coordinates.size());
  // The coordinates may be those of a point of this set, so the old storage outlives the copy.
  std::vector<double> previous;
  // Without spare room, the storage is replaced by hand and its capacity at least doubled, which
  // keeps repeated appends cheap. With 3 doubles stored in a capacity of 3, adding 3 more reserves
  // 12. With enough room, the appends below move nothing, so a span into this set stays valid.
  if (_coordinates.size() + coordinates.size() > _coordinates.capacity()) {
    previous.swap(_coordinates);
    _coordinates.reserve(2 * (previous.size() + coordinates.size()));
    _coordinates.assign(previous.begin(), previous.end());
  }
  for (const double coordinate : coordinates) _coordinates.push_back(coordinate);
}

// Requires a valid index and a `point` with at least `_dimension` values; neither is checked here.
bool VKMMathSetOfPointsND::IsWithin(int index, std::span<const double> point,
                                    double distance) const {
  const double* stored = &_coordinates[static_cast<std::size_t>(index) * _dimension];
  double square = 0;
  for (int axis = 0; axis < _dimension; ++axis) square += vkm::Square(stored[axis] - point[axis]);
  // The sign test is needed because squaring would make a distance of -1 act like 1. A NaN
  // coordinate makes the comparison false.
  return distance >= 0 && square <= vkm::Square(distance);
}

bool VKMMathSetOfPointsND::AddNewPoint(const VKMMathPoint& point, double distance) {
  const auto coordinates = point.ToArray();
  // Must precede `IsWithin`, which would read past the three coordinates if this set had a higher
  // dimension.
  RequireDimension(coordinates.size());
  const int count = GetNumberOfPoints();
  if (count > 0 && IsWithin(count - 1, coordinates, distance)) return false;
  AddPoint(coordinates);
  return true;
}

void VKMMathSetOfPointsND::AddSet(const VKMMathSetOfPointsND& other) {
  RequireDimension(other._dimension);
  // The count is taken once, before any append. If `other` is this set, a live count would grow
  // with each pass and the loop would not end.
  const int count = other.GetNumberOfPoints();
  for (int i = 0; i < count; ++i) AddPoint(other.GetCoordinates(i));
}

void VKMMathSetOfPointsND::AutoInvert() {
  // Reversing all the doubles also turns round the coordinates inside each point, and the loop
  // then restores them. In dimension 3, 1 2 3 4 5 6 becomes 6 5 4 3 2 1, then 4 5 6 1 2 3.
  std::ranges::reverse(_coordinates);
  for (auto point = _coordinates.begin(); point != _coordinates.end(); point += _dimension) {
    std::reverse(point, point + _dimension);
  }
}

void VKMMathSetOfPointsND::RemoveMultiplePoints(double distance) {
  VKMMathSetOfPointsND kept(_dimension, GetNumberOfPoints());
  for (int i = 0; i < GetNumberOfPoints(); ++i) {
    const std::span<const double> point = GetCoordinates(i);
    // The comparison is with the last point kept, not the previous one, so slow drift is not lost.
    // With distance 1, the values 0, 0.6, 1.2 keep 0 and 1.2. The test of `i` guards the empty
    // `kept`.
    if (i == 0 || !kept.IsWithin(kept.GetNumberOfPoints() - 1, point, distance)) {
      kept.AddPoint(point);
    }
  }
  // Only the coordinates are replaced, so the periodic flag survives.
  _coordinates = std::move(kept._coordinates);
}

bool VKMMathSetOfPointsND::IsIncludedIn(const VKMMathPoint& point, double distance) const {
  const auto coordinates = point.ToArray();
  RequireDimension(coordinates.size());
  const int count = GetNumberOfPoints();
  for (int i = 0; i < count; ++i) {
    if (IsWithin(i, coordinates, distance)) return true;
  }
  return false;
}

VKMMathSetOfPointsNDTwoTangents::VKMMathSetOfPointsNDTwoTangents(VKMMathSetOfPointsND points,
                                                                 const VKMMathVector& firstTangent,
                                                                 const VKMMathVector& lastTangent)
    : VKMMathSetOfPointsND(std::move(points)),
      _firstTangent(firstTangent),
      _lastTangent(lastTangent) {}

void VKMMathSetOfPointsNDTwoTangents::AutoInvert() {
  VKMMathSetOfPointsND::AutoInvert();
  // `std::exchange` stores the negated first tangent as the last and returns the old last, which
  // is negated in turn. Tangents (1, 0, 0) and (0, 1, 0) become (0, -1, 0) and (-1, 0, 0).
  _firstTangent = -std::exchange(_lastTangent, -_firstTangent);
}
