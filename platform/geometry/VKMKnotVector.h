#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/geometry/VKMCrvLimits.h"

/// The degree of a B-spline with its distinct knots and their multiplicities, by rank from 1.
///
/// Unless it is periodic, its end knots have the multiplicity degree + 1. A periodic one has the
/// same multiplicity at both ends. Every other multiplicity lies between 1 and the degree.
/// Whatever would break these rules raises a `VKMError`, and a bad rank the index error.
class VKM_EXPORT VKMKnotVector {
public:
  static constexpr int kMaxDegree = 25;

  /// `knots` are at least two, finite and strictly rising.
  VKMKnotVector(int degree, bool periodic, std::vector<double> knots,
                std::vector<int> multiplicities);

  /// `arcCount` equal arcs over the range, with simple inner knots.
  VKMKnotVector(int degree, bool periodic, int arcCount, const VKMCrvLimits& range);

  /// A copy in which each knot k becomes `scale k + shift`. The scale is positive.
  VKMKnotVector(const VKMKnotVector& other, double scale, double shift);

  int GetDegree() const { return _degree; }
  bool IsPeriodic() const { return _periodic; }
  int GetNumberOfKnots() const { return static_cast<int>(_knots.size()); }
  int GetNumberOfArcs() const { return GetNumberOfKnots() - 1; }
  int GetNumberOfControlPoints() const;
  VKMCrvLimits GetRange() const { return {_knots.front(), _knots.back()}; }

  double GetKnotValue(int rank) const;
  int GetKnotMultiplicity(int rank) const;
  void SetKnotMultiplicity(int rank, int multiplicity);
  const std::vector<double>& GetKnots() const { return _knots; }
  const std::vector<int>& GetMultiplicities() const { return _multiplicities; }

  /// Each knot as often as its multiplicity; a periodic vector is continued at both ends. Control
  /// point i, from 0, weighs on the entries i to i + degree + 1.
  std::vector<double> GetFlatKnots() const;

  /// An arc, from 1, and the distance in parameter from its first knot.
  struct ArcParameter {
    int arc;
    double local;
  };

  /// An inner knot starts its arc. Values beyond the range fall to the end arcs.
  ArcParameter Locate(double value) const;
  double ValueAt(const ArcParameter& at) const { return GetKnotValue(at.arc) + at.local; }

  /// The knot average of a control point, from 1.
  double ParameterAssociatedToVertexRank(int rank) const;

  /// The knots strictly inside `within` whose multiplicity is at least `leastMultiplicity`,
  /// rising. A periodic vector repeats its knots in every period.
  std::vector<double> KnotsInside(const VKMCrvLimits& within, int leastMultiplicity = 1) const;

  friend bool operator==(const VKMKnotVector&, const VKMKnotVector&) = default;

private:
  void Validate() const;

  int _degree;
  bool _periodic;
  std::vector<double> _knots;
  std::vector<int> _multiplicities;
};
