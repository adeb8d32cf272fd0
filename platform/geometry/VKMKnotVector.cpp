/*
 * Keeps distinct knots with their multiplicities and derives the rest on request: control point
 * count, flat knots, arcs and knot averages. The constructors that set or change knots end in
 * `Validate`, and `SetKnotMultiplicity` tests its value before it writes, so the other methods
 * rely on rising knots and fitting multiplicities without testing again. Ranks count from 1, the
 * vectors from 0.
 */
#include "platform/geometry/VKMKnotVector.h"

#include <algorithm>
#include <numeric>

#include "platform/base/VKMError.h"
#include "platform/geometry/internal/Require.h"

using vkm::Require;

VKMKnotVector::VKMKnotVector(int degree, bool periodic, std::vector<double> knots,
                             std::vector<int> multiplicities)
    : _degree(degree),
      _periodic(periodic),
      _knots(std::move(knots)),
      _multiplicities(std::move(multiplicities)) {
  Validate();
}

VKMKnotVector::VKMKnotVector(int degree, bool periodic, int arcCount, const VKMCrvLimits& range)
    : _degree(degree), _periodic(periodic) {
  Require(arcCount >= 1, "A knot vector needs an arc.");
  for (int i = 0; i <= arcCount; ++i) _knots.push_back(range.At(static_cast<double>(i) / arcCount));
  _multiplicities.assign(_knots.size(), 1);
  // A higher degree is left for `Validate` to reject, and is not incremented here, where the
  // largest int would overflow.
  if (!periodic && degree <= kMaxDegree)
    _multiplicities.front() = _multiplicities.back() = degree + 1;
  Validate();
}

// Checked again after the change, since a scale of 0 or less stops the knots from rising, and a
// large shift can round two close knots to the same value.
VKMKnotVector::VKMKnotVector(const VKMKnotVector& other, double scale, double shift)
    : VKMKnotVector(other) {
  for (double& knot : _knots) knot = scale * knot + shift;
  Validate();
}

void VKMKnotVector::Validate() const {
  Require(_degree >= 1 && _degree <= kMaxDegree, "The degree of a knot vector is out of range.");
  Require(_knots.size() >= 2 && _knots.size() == _multiplicities.size(),
          "A knot vector needs two knots or more, each with its multiplicity.");
  for (size_t i = 0; i < _knots.size(); ++i) {
    Require(std::isfinite(_knots[i]) && (i == 0 || _knots[i] > _knots[i - 1]),
            "Knots must be finite and rise strictly.");
    // Only the ends of a vector that is not periodic are clamped; the ends of a periodic one
    // follow the rule for inner knots.
    const bool clamps = !_periodic && (i == 0 || i + 1 == _knots.size());
    const int multiplicity = _multiplicities[i];
    Require(clamps ? multiplicity == _degree + 1 : multiplicity >= 1 && multiplicity <= _degree,
            "A knot's multiplicity does not suit the degree.");
  }
  Require(_multiplicities.front() == _multiplicities.back(),
          "The ends of a periodic knot vector differ in multiplicity.");
}

// Leaves out the first knot's multiplicity. Degree 3 with 4, 1, 4 gives 5 points; a periodic 1, 1,
// 1, 1 gives 3, as its last knot is the first one again.
int VKMKnotVector::GetNumberOfControlPoints() const {
  return std::accumulate(_multiplicities.begin() + 1, _multiplicities.end(), 0);
}

double VKMKnotVector::GetKnotValue(int rank) const {
  vkm::CheckIndex(rank, GetNumberOfKnots());
  return _knots[rank - 1];
}

int VKMKnotVector::GetKnotMultiplicity(int rank) const {
  vkm::CheckIndex(rank, GetNumberOfKnots());
  return _multiplicities[rank - 1];
}

void VKMKnotVector::SetKnotMultiplicity(int rank, int multiplicity) {
  vkm::CheckIndex(rank, GetNumberOfKnots());
  const bool atEnd = rank == 1 || rank == GetNumberOfKnots();
  Require(atEnd && !_periodic ? multiplicity == _degree + 1
                              : multiplicity >= 1 && multiplicity <= _degree,
          "A knot's multiplicity does not suit the degree.");
  _multiplicities[rank - 1] = multiplicity;
  // Both ends change together, because a periodic vector must keep them equal.
  if (atEnd) _multiplicities.front() = _multiplicities.back() = multiplicity;
}

std::vector<double> VKMKnotVector::GetFlatKnots() const {
  std::vector<double> flat;
  for (size_t i = 0; i < _knots.size(); ++i) flat.insert(flat.end(), _multiplicities[i], _knots[i]);
  if (!_periodic) return flat;

  const int perPeriod = GetNumberOfControlPoints();
  const double period = GetRange().GetSpan();
  // Adds knots on either side until the first knot's last copy has the index `_degree`. Degree 2
  // with simple periodic knots 0, 1, 2, 3 grows to -1 ... 4, then to -2 ... 5. Each new entry is
  // the one a period away, so the push and the insertion must alternate as the indices shift.
  for (int added = _multiplicities.front(); added <= _degree; ++added) {
    flat.push_back(flat[flat.size() - perPeriod] + period);
    flat.insert(flat.begin(), flat[perPeriod - 1] - period);
  }
  return flat;
}

// For knots 0, 1, 2 the value 1 gives arc 2 at 0, 5 gives arc 2 at 4, and -1 gives arc 1 at -1.
// Periodic values are not wrapped.
VKMKnotVector::ArcParameter VKMKnotVector::Locate(double value) const {
  const auto end = std::upper_bound(_knots.begin() + 1, _knots.end() - 1, value);
  return {static_cast<int>(end - _knots.begin()), value - *(end - 1)};
}

double VKMKnotVector::ParameterAssociatedToVertexRank(int rank) const {
  vkm::CheckIndex(rank, GetNumberOfControlPoints());
  const std::vector<double> flat = GetFlatKnots();
  // Point `rank - 1` weighs from flat entry `rank - 1` on, and the average skips that entry.
  // Degree 2 over 0, 0, 0, 1, 2, 2, 2 gives rank 2 the mean of 0 and 1, which is 0.5.
  const auto first = flat.begin() + rank;
  // Rounding must not push the average of equal knots off their value.
  return std::clamp(std::accumulate(first, first + _degree, 0.0) / _degree, *first,
                    first[_degree - 1]);
}

std::vector<double> VKMKnotVector::KnotsInside(const VKMCrvLimits& within,
                                               int leastMultiplicity) const {
  constexpr double kMostPeriods = 1000;
  const double period = GetRange().GetSpan();
  double firstTurn = 0;
  int turns = 1;
  if (_periodic) {
    // Bounds the work and keeps the conversion to int below in range.
    Require(within.GetSpan() <= kMostPeriods * period, "The range covers too many periods.");
    firstTurn = std::floor((within.GetLow() - _knots.front()) / period);
    // The two extra turns cover a part of a period at each end. Knots 0, 1, 2, 3 over 2.5 to 7
    // take three turns, with shifts 0, 3 and 6, and give 3, 4, 5, 6.
    turns = static_cast<int>(within.GetSpan() / period) + 2;
  }

  // The first knot above the range is found by bisection, so that a short range of many knots
  // costs little; the shifted knots rise as the knots do, rounding included.
  std::vector<double> inside;
  // The last knot of a period is left out, since the next turn brings it as its first. Without
  // periods both end knots are left out.
  const auto first = _knots.begin() + (_periodic ? 0 : 1), last = _knots.end() - 1;
  for (int turn = 0; turn < turns; ++turn) {
    const double shift = (firstTurn + turn) * period;
    const auto start = std::partition_point(
        first, last, [&](double knot) { return knot + shift <= within.GetLow(); });
    for (auto at = start; at != last; ++at) {
      const double knot = *at + shift;
      if (knot >= within.GetHigh()) break;
      if (_multiplicities[at - _knots.begin()] >= leastMultiplicity) inside.push_back(knot);
    }
  }
  return inside;
}
