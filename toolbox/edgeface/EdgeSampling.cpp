/*
 * Chooses the parameters at which an edge is sampled, and collects the measured points and vectors
 * while keeping track of the largest deviation. The deviation methods first ask for the
 * parameters, then add one record per sample.
 */
#include "toolbox/edgeface/EdgeSampling.h"

#include "platform/topology/VKMEdge.h"

namespace vkm::edgeface {
namespace {

constexpr int kIntervalsWithoutStep = 50;
constexpr int kIntervalsOfShortEdge = 10;
constexpr int kMostIntervals = 250;

int IntervalCount(double length, double step) {
  // Also catches a step that is not a number.
  if (!(step > 0)) return kIntervalsWithoutStep;
  const double ratio = length / step;
  // Testing the upper bound before the cast keeps a huge ratio from overflowing `int`. A length of
  // 100 with step 30 gives 3 intervals.
  if (ratio > kMostIntervals) return kMostIntervals;
  return ratio >= 1 ? static_cast<int>(ratio) : kIntervalsOfShortEdge;
}

}  // namespace

std::vector<double> SampleParameters(const VKMEdge& edge, double length, double step) {
  const VKMCrvLimits limits = edge.GetLimits();
  const int intervals = IntervalCount(length, step);
  std::vector<double> parameters;
  for (int i = 0; i <= intervals; ++i) {
    // Both limits are included, so there is one sample more than intervals. The spacing is even in
    // the parameter, not necessarily in length.
    parameters.push_back(limits.At(static_cast<double>(i) / intervals));
  }
  return parameters;
}

SampleRecorder::SampleRecorder(VKMRawColldouble& points, VKMRawColldouble& vectors, double* maximum,
                               int* maximumIndex)
    : _points(points), _vectors(vectors), _maximum(maximum), _maximumIndex(maximumIndex) {
  SetMaximum(0, 0);
}

void SampleRecorder::Add(const VKMMathPoint& point, const VKMMathVector& vector, double magnitude) {
  // The index must be taken before the coordinates are appended. It is the 1-based place of the
  // first coordinate in the flat list: after two samples of three coordinates it is 7. If no
  // magnitude exceeds 0, it stays 0.
  if (magnitude > _largest) SetMaximum(magnitude, _points.Size() + 1);
  AppendCoordinates(_points, point);
  AppendCoordinates(_vectors, vector);
}

void SampleRecorder::SetMaximum(double value, int index) {
  _largest = value;
  if (_maximum) *_maximum = value;
  if (_maximumIndex) *_maximumIndex = index;
}

}  // namespace vkm::edgeface
