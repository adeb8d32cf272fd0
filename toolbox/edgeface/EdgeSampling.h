#pragma once

#include <vector>

#include "platform/math/VKMMathLists.h"

class VKMEdge;

namespace vkm::edgeface {

/// Rising, evenly spaced parameters over an edge of that length, about `step` apart in space.
std::vector<double> SampleParameters(const VKMEdge& edge, double length, double step);

template <class Triple>
void AppendCoordinates(VKMRawColldouble& list, const Triple& triple) {
  for (const double coordinate : triple.template ToArray<double>()) list.Append(coordinate);
}

/// Appends samples to a caller's lists, and keeps the caller's record of the longest vector.
class SampleRecorder {
public:
  /// Sets the maximum and its index, either of which may be null, to 0.
  SampleRecorder(VKMRawColldouble& points, VKMRawColldouble& vectors, double* maximum,
                 int* maximumIndex);

  void Add(const VKMMathPoint& point, const VKMMathVector& vector, double magnitude);

private:
  void SetMaximum(double value, int index);

  VKMRawColldouble& _points;
  VKMRawColldouble& _vectors;
  double* _maximum;
  int* _maximumIndex;
  double _largest = 0;
};

}  // namespace vkm::edgeface
