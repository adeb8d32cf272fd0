/*
 * Copies the borrowed floats into points, lets a partition flag them and turns each flag equal to
 * 1 into a kept bit.
 */
#include "platform/cloud/VKMCloudFilterHomogenizeOper.h"

#include <cmath>

#include "platform/cloud/VKMCldPixellisation.h"

// Without coordinates the count becomes 0, so a run never reads the null pointer.
VKMCloudFilterHomogenizeOper::VKMCloudFilterHomogenizeOper(int count, const float* xyz,
                                                           const double* low, const double* high)
    : _count(xyz ? std::max(count, 0) : 0), _xyz(xyz) {
  if (low) _low = VKMMathPoint(low[0], low[1], low[2]);
  if (high) _high = VKMMathPoint(high[0], high[1], high[2]);
}

int VKMCloudFilterHomogenizeOper::Run() {
  // Filled before the checks, so an early return leaves every point kept.
  _kept.assign(_count, true);
  // The negated comparison also catches NaN.
  if (_count == 0 || !(_cellSize > 0) || !std::isfinite(_cellSize)) return 1;
  std::vector<VKMMathPoint> points;
  points.reserve(_count);
  for (int i = 0; i < _count; ++i)
    points.emplace_back(_xyz[3 * i], _xyz[3 * i + 1], _xyz[3 * i + 2]);
  VKMCldPixellisation partition(_cellSize);
  partition.SetBoundingBox(_low, _high, _count);
  const std::vector<int> flags = partition.Filtrage(points, _cellSize);
  for (int i = 0; i < _count; ++i) _kept[i] = flags[i] == 1;
  return 0;
}
