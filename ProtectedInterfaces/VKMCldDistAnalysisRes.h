#pragma once

#include "platform/base/VKMExport.h"

/// The statistics of a distance analysis, in model units. A figure without data is 0.
class VKM_EXPORT VKMCldDistAnalysisRes {
public:
  VKMCldDistAnalysisRes() = default;
  VKMCldDistAnalysisRes(const VKMCldDistAnalysisRes&) = default;
  VKMCldDistAnalysisRes& operator=(const VKMCldDistAnalysisRes&) = default;
  virtual ~VKMCldDistAnalysisRes() = default;

  /// Sets every figure to 0.
  void Init() { *this = VKMCldDistAnalysisRes(); }

  int NbPoints = 0;    ///< Listed by the cells of the sources, before any filter.
  int NbMeasured = 0;  ///< One vector each.
  int NbPositive = 0;  ///< When every distance is 0, the number of these.
  int NbNegative = 0;
  double MaxDistance = 0.0;  ///< The largest positive distance.
  double MinDistance = 0.0;  ///< The most negative distance.
  double MeanDistance = 0.0;
  double StdDeviation = 0.0;
  double MeanPositive = 0.0;
  double MeanNegative = 0.0;  ///< A negative number.
};
