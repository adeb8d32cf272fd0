#pragma once

#include <span>
#include <vector>

#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathPoint2D.h"

/// A growable sequence of points of one dimension, counted from 0: a polyline, or its parameters.
///
/// A bad index raises the index error. A dimension below 1, or a point or set of another dimension
/// than this one's, raises `VKMMathInputError`. "Within a distance" includes the distance itself.
class VKM_EXPORT VKMMathSetOfPointsND {
public:
  /// An empty set of dimension 3.
  VKMMathSetOfPointsND() : VKMMathSetOfPointsND(3) {}

  /// An empty set with room for `capacity` points.
  explicit VKMMathSetOfPointsND(int dimension, int capacity = 0);

  /// A set of dimension 3.
  explicit VKMMathSetOfPointsND(std::span<const VKMMathPoint> points);

  VKMMathSetOfPointsND(const VKMMathSetOfPointsND&) = default;
  VKMMathSetOfPointsND(VKMMathSetOfPointsND&&) = default;
  VKMMathSetOfPointsND& operator=(const VKMMathSetOfPointsND&) = default;
  VKMMathSetOfPointsND& operator=(VKMMathSetOfPointsND&&) = default;
  virtual ~VKMMathSetOfPointsND();

  int GetDimension() const { return _dimension; }
  int GetNumberOfPoints() const { return static_cast<int>(_coordinates.size() / _dimension); }

  /// The coordinates of one point, or of all in a row. Valid until the set changes.
  std::span<const double> GetCoordinates(int index) const;
  std::span<const double> GetCoordinates() const { return _coordinates; }

  /// The leading coordinates of a point; those that it lacks are zero.
  VKMMathPoint GetPoint(int index) const;
  VKMMathPoint2D GetPoint2D(int index) const;
  std::vector<VKMMathPoint> GetPoints() const;

  void AddPoint(std::span<const double> coordinates);
  void AddPoint(const VKMMathPoint& point) { AddPoint(point.ToArray()); }
  void AddPoint(const VKMMathPoint2D& point) { AddPoint(point.ToArray()); }
  void AddPoint(double value) { AddPoint(std::span(&value, 1)); }

  /// Appends the point and answers true, unless it lies within `distance` of the last one.
  bool AddNewPoint(const VKMMathPoint& point, double distance);

  /// Appends the points of `other`, which may be this set.
  void AddSet(const VKMMathSetOfPointsND& other);

  /// Reverses the order of the points.
  virtual void AutoInvert();

  /// Drops each point that lies within `distance` of the last one kept.
  void RemoveMultiplePoints(double distance);

  /// Whether one of the stored points, not the polyline between them, lies within `distance`.
  bool IsIncludedIn(const VKMMathPoint& point, double distance) const;

  /// Marks the polyline as closed. It is only a flag: no point is added.
  void SetPeriodic(bool periodic) { _isPeriodic = periodic; }
  bool IsPeriodic() const { return _isPeriodic; }

private:
  void RequireDimension(std::size_t dimension) const;
  bool IsWithin(int index, std::span<const double> point, double distance) const;

  int _dimension;
  bool _isPeriodic = false;
  std::vector<double> _coordinates;
};

/// A polyline with the tangents at its first and last points, both in its own direction.
class VKM_EXPORT VKMMathSetOfPointsNDTwoTangents : public VKMMathSetOfPointsND {
public:
  VKMMathSetOfPointsNDTwoTangents(VKMMathSetOfPointsND points, const VKMMathVector& firstTangent,
                                  const VKMMathVector& lastTangent);

  const VKMMathVector& GetFirstTangent() const { return _firstTangent; }
  const VKMMathVector& GetLastTangent() const { return _lastTangent; }

  /// Also exchanges the tangents and turns them round.
  void AutoInvert() override;

private:
  VKMMathVector _firstTangent;
  VKMMathVector _lastTangent;
};

using VKMListPtrVKMMathSetOfPointsND = VKMListPtr<VKMMathSetOfPointsND>;
