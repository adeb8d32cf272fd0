#pragma once

#include <vector>

#include "surfacefit/isovalue/ValueField.h"

namespace vkm::isovalue {

class MeshSplitter;

/// The points of one contour, in doubles, so that a contour far from the origin keeps the digits
/// of its mesh; and three floats each for those who read floats.
class Polyline {
public:
  int Size() const { return static_cast<int>(_points.size()); }
  /// The points as floats, until the next change.
  float* Data();
  const std::vector<VKMMathPoint>& Points() const { return _points; }

  void Clear() { _points.clear(); }
  /// Appends the point, or puts it in the place of a last one that is too close.
  void Point_Output(const VKMMathPoint& point);
  void Reverse();
  /// Whether it is more than a speck.
  bool HasExtent() const;

private:
  std::vector<VKMMathPoint> _points;
  std::vector<float> _xyz;
};

/// One pass over the contours of a level, by marching triangles. It enters each triangle once.
class ContourTracer {
public:
  /// The field must outlive the tracer.
  ContourTracer(const ValueField& field, double level)
      : _field(field), _level(level), _isTraced(field.triangleCount + 1) {}

  /// Replaces the polyline by the next contour, or answers false when none is left. A splitter,
  /// if given, cuts the triangles on the way.
  bool TraceNext(Polyline& polyline, MeshSplitter* splitter = nullptr);

private:
  std::optional<Crossing> Enter(int triangle);
  bool Walk(const Crossing& start, int exit, Polyline& polyline, MeshSplitter* splitter);

  const ValueField& _field;
  double _level;
  std::vector<bool> _isTraced;
  int _cursor = 1;
};

}  // namespace vkm::isovalue
