#pragma once

#include "platform/modeler/splines/core/PoleSystem.h"
#include "platform/modeler/splines/smoothing/CurveSmoothing.h"

namespace vkm {

/// Points by rising parameter, about an origin near them, with what is imposed on them.
struct SmoothingData {
  struct Site {
    int point;
    PointConstraint constraint;  // its tangent runs with the parameter
  };

  std::vector<VKMMathPoint> points;
  std::vector<double> parameters;
  std::vector<Site> sites;  // by rising point, at parameters that lie apart
  bool hasImposedParameters = false;
  bool holdsToPolyline = false;  // the curve is also measured between the points
  int distinctCount = 0;         // of the parameters
  double length = 0;             // of the polyline
  double tolerance = 0;
  int degree = 1;
  int continuity = 0;

  VKMCrvLimits GetRange() const { return {parameters.front(), parameters.back()}; }
};

/// A spline near the points of a `SmoothingData`.
struct PointFit {
  std::vector<double> knots;
  std::vector<VKMMathPoint> poles;
  std::vector<double> parameters;
  std::vector<double> deviations;
  /// When the data hold to their polyline, for each pair of consecutive points the farthest that
  /// the curve strays between their parameters from the polyline near them: a bound on its
  /// distance from the whole polyline. Empty otherwise.
  std::vector<double> gapDeviations;
  double largestDeviation = 0;  ///< Of the points, and of the gaps between them when measured.
  double rootMeanSquare = 0;

  int GetArcCount() const { return static_cast<int>(knots.size()) - 1; }

  /// From 0.
  int ArcAt(double t) const;
};

/// Fits the points on one set of knots. The data must outlive it.
class PointFitter {
public:
  /// The fairing is as strong as it can be while it moves the curve by well under `slack`.
  PointFitter(const SmoothingData& data, std::vector<double> knots, double slack);

  /// Solves for the poles at the given parameters, then moves each parameter that is free towards
  /// the foot of its point. Without weights all points count alike. Empty when these knots cannot
  /// meet the constraints.
  std::optional<PointFit> Fit(std::vector<double> parameters,
                              std::span<const double> weights = {}) const;

private:
  using Poles = std::vector<VKMMathPoint>;

  /// For each site, the whole first derivative where its direction is not enough.
  using Derivatives = std::vector<std::optional<VKMMathVector>>;

  void AddFairing(double slack);
  double ChordSpeedAt(int point) const;
  PoleForm FormAt(const SmoothingData::Site& site, int order) const;
  PoleSystem WithPositionsAndTangents(PoleSystem system, const Derivatives& derivatives) const;
  std::optional<Poles> SolveConstrained(const PoleSystem& system) const;
  bool HoldStallingTangents(const Poles& poles, Derivatives& derivatives) const;
  std::optional<Poles> SolveCurvatures(const PoleSystem& system, const Poles& poles,
                                       Derivatives derivatives) const;
  void CorrectAndMeasure(PointFit& fit) const;
  void MeasureGaps(PointFit& fit) const;

  const SmoothingData& _data;
  SplineBasis _basis;
  PoleSystem _fairing;
};

}  // namespace vkm
