#pragma once

#include <vector>

#include "surfacefit/isovalue/ValueField.h"

namespace vkm::isovalue {

class MeshSplitter;

/// The points of one contour, three floats each.
class Polyline {
public:
  int Size() const { return static_cast<int>(_xyz.size() / 3); }
  float* Data() { return _xyz.data(); }
  const std::vector<float>& Coordinates() const { return _xyz; }

  void Clear() { _xyz.clear(); }
  /// Appends the point, or puts it in the place of a last one that is too close.
  void Point_Output(const VKMMathPointf& point);
  void Reverse();
  /// Whether it is more than a speck.
  bool HasExtent() const;

private:
  static float Distancef(const float* first, const float* second);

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
