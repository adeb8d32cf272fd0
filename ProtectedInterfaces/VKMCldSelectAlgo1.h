#pragma once

#include <optional>
#include <vector>

#include "VKMCloudProjectCloudOnPlane.h"

/// Selects the points of a cloud that a lasso encloses, seen along a direction.
///
/// **The direction's length is the depth** of the selection, measured forwards from the first lasso
/// point. Copies are deep.
class VKM_EXPORT VKMCldSelectAlgo1 {
public:
  /// The arrays hold three coordinates for each point. The cloud is borrowed and must not change;
  /// the lasso is copied and closed. Without a cloud, a lasso or a direction nothing is selected.
  VKMCldSelectAlgo1(int count, float* points, int lassoCount, const double* lasso,
                    double* direction);
  VKMCldSelectAlgo1(const VKMCldSelectAlgo1&) = default;
  VKMCldSelectAlgo1& operator=(const VKMCldSelectAlgo1&) = default;
  virtual ~VKMCldSelectAlgo1();

  /// Writes a new array of point indices, from 0 and rising. Free it with `delete[]`, even when
  /// `count` is 0. Exhausted memory raises `VKMCloudOperError`.
  void Compute(int& count, int*& indices);

private:
  int _count = 0;
  const float* _points = nullptr;
  std::vector<double> _lasso;
  VKMMathVector _direction;
  std::optional<VKMCloudProjectCloudOnPlane> _projectedCloud;
};
