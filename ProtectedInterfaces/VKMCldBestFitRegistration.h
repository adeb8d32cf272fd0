#pragma once

#include "platform/math/VKMMathTransformation.h"
#include "platform/model/VKMGeometry.h"

class VKMCldGenEntity;

/// Base of the operators that bring measured points onto reference geometry by one rigid motion.
///
/// They improve the present pose step by step, and so find the nearest fit, not the best of all;
/// `VKMCldFastAlignment`, when free to turn, also looks further once, from other starts.
/// Both answer `kDone` only when their steps have come to rest, each as its header says; a rest may
/// still be the nearest fit and not the best. Targets with a symmetry, such as a cylinder, do not
/// fix the motion.
///
/// With the environment variable VKMCldBestFitExact set, points are projected on the exact faces of
/// B-rep targets; otherwise on a tessellation with a sag of 0.01.
class VKM_EXPORT VKMCldBestFitRegistration {
public:
  enum Code : int {
    kDone = 0,
    /// Nothing was loaded, a point is not finite or lies a million sizes of the targets away, no
    /// point has an orthogonal projection, or the steps did not come to rest.
    kNotDone = 1,
    kInterrupted = 3,
  };

  /// Distances from the moved points to the targets, after the last step that improved their mean.
  /// The step that ended the run is not counted here, but it is part of the transformation.
  struct Statistics {
    int iterationCount = 0;
    int pairCount = 0;  ///< The points that were measured.
    double minimum = 0;
    double mean = 0;
    double maximum = 0;
    double standardDeviation = 0;
    double percentage = 0;  ///< Of the pairs strictly nearer than the tolerance.
  };

  /// Called during `Run` with the steps 1, 2, 3 and so on. A true answer ends the run.
  using InterruptionCallback = unsigned char (*)(void* context, const int& step, const int& total);

  VKMCldBestFitRegistration() = default;
  VKMCldBestFitRegistration(const VKMCldBestFitRegistration&) = default;
  VKMCldBestFitRegistration& operator=(const VKMCldBestFitRegistration&) = default;
  virtual ~VKMCldBestFitRegistration();

  /// Serves only the percentage of the statistics.
  void SetTolerance(double tolerance) { _tolerance = tolerance; }
  /// `VKMCldFastAlignment` leaves out the points farther than this. 0 or less, as at first, leaves
  /// out none.
  void SetThreshold(double threshold) { _threshold = threshold; }
  /// `VKMCldBestFitByICP` ends its run when a step changes the mean distance by less than this, or
  /// raises it. `VKMCldFastAlignment` ends a run only once its motion has come to rest.
  void SetPrecision(double precision) { _precision = precision; }

  // The four loading calls answer false here. Each replaces what it loaded before.

  /// Cloud bodies, cloud cells or B-rep bodies, which must outlive the operator.
  virtual bool LoadTargets(const VKMListPtrVKMGeometry& targets);
  /// Borrows three coordinates for each point, which must stay as they are until `Run` returns.
  virtual bool LoadMovingPoints(int count, const float* xyz);
  /// No operator of the library accepts these two.
  virtual bool LoadMovingPoints(const VKMCldGenEntity* entity);
  virtual bool LoadMovingPoints(int count, unsigned char (*getPoint)(void*, int, float*));

  /// Starts from the points as they were loaded.
  virtual Code Run() = 0;

  /// From the points' frame to the targets'. Unless the last run was done, both answer false: the
  /// transformation is then untouched and the statistics are zero.
  bool GetTransformation(VKMMathTransformation& transformation) const;
  bool GetStatistics(Statistics& statistics) const;

protected:
  /// Forgets the last result.
  void StartRun();
  /// Makes `statistics` the kept ones, unless the step that gave them ends the run.
  bool KeepImprovement(const Statistics& statistics);
  Code EndRun(Code code) { return _code = code; }

  Code _code = kNotDone;
  double _tolerance = 0;
  double _threshold = -1;
  double _precision = 0;
  VKMMathTransformation _transformation;
  Statistics _statistics;
};
