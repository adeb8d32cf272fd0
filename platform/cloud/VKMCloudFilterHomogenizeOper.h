#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

/// Thins a cloud evenly: in input order, a point is kept when no kept point lies closer than the
/// cell size.
///
/// The points are borrowed and must outlive the run. The box is a hint, which the sparse partition
/// below does not need.
class VKM_EXPORT VKMCloudFilterHomogenizeOper {
public:
  /// `xyz` holds three floats for each of `count` points; `low` and `high` three doubles each, or
  /// null.
  VKMCloudFilterHomogenizeOper(int count, const float* xyz, const double* low, const double* high);

  void SetCellSize(double size) { _cellSize = size; }
  /// The square of the cell size, which is only stored.
  void SetSquareCellSize(double square) { _squareCellSize = square; }

  /// Answers 0 when done, and then a point that is not finite is never kept. Answers 1 without
  /// points or without a positive finite cell size, and then every point counts as kept.
  int Run();

  /// One bit for each point, from 0: set when it is kept. Empty before a run.
  const std::vector<bool>& GetResult() const { return _kept; }

private:
  int _count;
  const float* _xyz;
  VKMMathPoint _low, _high;
  double _cellSize = 0;
  double _squareCellSize = 0;
  std::vector<bool> _kept;
};
