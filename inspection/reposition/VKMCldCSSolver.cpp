/*
 * Finds the motion that brings a part onto its reference, from constraints that each pair an
 * element of the part with one of the reference. SetConstraint collects the pairs first; Run then
 * solves them once or over several combinations of senses. Each RunBase leaves its motion in
 * `_result`, which CheckResult measures against the stored constraints and tolerances.
 * RunCombinations keeps the best miss in a Candidate, because the next solve overwrites `_result`.
 */
#include "VKMCldCSSolver.h"

#include <algorithm>
#include <memory>

#include "VKMCldCSCoincidence.h"
#include "VKMCldCSRigidSet.h"
#include "VKMCldResTrace.h"
#include "VKMCldTolerance.h"
#include "inspection/reposition/Triples.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/modeler/constraints/VKMConstraintAdjustment.h"

namespace {

using Enum = VKMCldEnumReposit;
using Trace = VKMCldResTrace;

constexpr int kTraceConstraints = 2;
// In percent of the distance between the two given origins; see CheckResult.
constexpr double kMaxRelativeGapPercent = 1;
constexpr double kSecondsPerMillisecond = 0.001;

void TraceValue(const char* label, double value, bool endsLine = false) {
  Trace::TraPutLN(label, &value, 1, endsLine);
}

void TraceConstraint(int number, int alignment, double weight) {
  Trace::TraPut(" Constraint(", number);
  Trace::TraPut(" VKMCAlignment = ", alignment);
  // A positive weight marks a spring in the trace; zero or less prints as fixed.
  weight > 0 ? TraceValue("), Spring = ", weight, true) : Trace::TraPutLN("), Fixed");
}

void TraceTimes(const VKMTimeMark& start) {
  double cpu = 0, elapsed = 0;
  VKMGetTimes(start, cpu, elapsed);
  TraceValue("   CPU for RunBase = ", cpu * kSecondsPerMillisecond);
  TraceValue("   elapsed = ", elapsed * kSecondsPerMillisecond, true);
}

// The codes of a solve that gave a motion which then failed its check. Bad input is no miss, as it
// leaves nothing to compare.
bool IsMiss(Enum::Code code) {
  return code == Enum::kFixedConstraintViolated || code == Enum::kOutOfTolerance;
}

}  // namespace

VKMCldCSSolver::VKMCldCSSolver(VKMGeoFactory* factory)
    : _tolerance(VKMCldTolerance::GetTolerance(factory)),
      _distanceTolerance(VKMCldTolerance::TolG0(factory)),
      _angleToleranceDeg(VKMCldTolerance::TolG1Deg(factory)) {}

VKMCldCSSolver::~VKMCldCSSolver() = default;

HRESULT VKMCldCSSolver::SetConstraint(const double& weight, const int& type1, const double* origin1,
                                      const double* direction1, const int& type2,
                                      const double* origin2, const double* direction2) {
  const auto side = [](int type, const double* origin, const double* direction) {
    // A point gets a zero direction whatever the caller passes, so stray values cannot reach the
    // solver.
    return Side{static_cast<CTRGeomType>(type), vkm::PointOrOrigin(origin),
                type == Enum::kPoint ? VKMMathVector() : vkm::VectorOrZero(direction)};
  };
  // Constraints add up over calls, and their order matters: the one at index i takes entry i + 1
  // of the alignments given to RunBase.
  _constraints.push_back(
      {weight, side(type1, origin1, direction1), side(type2, origin2, direction2)});
  return S_OK;
}

// Solves once and leaves the motion in `_result`. Empty `alignments` stand for the same sense
// throughout; otherwise there must be one entry for each constraint.
VKMCldCSSolver::Code VKMCldCSSolver::RunBase(const VKMRawCollint& alignments,
                                             const unsigned char& orientLinePairs) {
  const int count = static_cast<int>(_constraints.size());
  if (count < 1 || (!alignments.IsEmpty() && alignments.Size() != count)) return Enum::kBadInput;
  const auto alignmentOf = [&](int i) {
    // The collection counts from 1, the constraints from 0.
    return alignments.IsEmpty() ? static_cast<int>(VKMCSameSense) : alignments[i + 1];
  };
  const auto isLinePair = [](const Constraint& c) {
    return IsPairOfLines(c.part.type, c.reference.type);
  };

  // Pairs of lines are oriented alike where the part lands, not where it was given, which may be
  // turned half round: a solve that takes each of them in either sense tells where that is.
  VKMMathTransformation landing;
  if (orientLinePairs && std::ranges::any_of(_constraints, isLinePair)) {
    VKMRawCollint eitherSense;
    for (int i = 0; i < count; ++i) {
      eitherSense.Append(isLinePair(_constraints[i]) ? VKMCEitherSense : alignmentOf(i));
    }
    // Passing false keeps the recursion one level deep. A miss is good enough here, since only the
    // rough pose is needed; it is read from `_result` before the main solve replaces it.
    if (RunBase(eitherSense, false) == Enum::kBadInput) return Enum::kBadInput;
    landing = _result;
  }
  // Started after the preliminary solve, so the times traced below cover the main one alone.
  const VKMTimeMark start = VKMResetTimes();

  VKMCldCSRigidSet part, reference;
  VKMConstraintAdjustment solver;
  solver.SetTolerances(_distanceTolerance, _tolerance.GetAngularEpsilon());
  solver.AddRigidSet(&part);
  solver.AddRigidSet(&reference);
  // With the reference held still, the motion of `part` is the whole answer.
  solver.FixRigidSet(&reference);

  // Held by pointer, so the addresses given to the solver stay valid while the vector grows.
  std::vector<std::unique_ptr<VKMCSGeometry>> geometries;
  const auto add = [&](const Side& side, bool invert, VKMCSRigidSet& set) {
    geometries.emplace_back(GetGeometryLeaf(side.type, side.origin.ToArray().data(),
                                            side.direction.ToArray().data(), invert));
    solver.AddGeometry(geometries.back().get(), &set);
    return geometries.back().get();
  };
  // Sized in full beforehand, because the solver receives the address of each element and a
  // reallocation would move them.
  std::vector<VKMCldCSCoincidence> coincidences(count);
  for (int i = 0; i < count; ++i) {
    const Constraint& c = _constraints[i];
    // If the landing turns a part line from (1, 0, 0) to (-1, 0, 0) and the reference runs along
    // (1, 0, 0), the product is -1. The reference line is then entered reversed, so that the same
    // sense holds where the part lands.
    const bool turnsLine = orientLinePairs && isLinePair(c) &&
                           Dot(landing * c.part.direction, c.reference.direction) < 0;
    const VKMCSGeometry* first = add(c.part, false, part);
    const VKMCSGeometry* second = add(c.reference, turnsLine, reference);
    const int alignment = alignmentOf(i);
    coincidences[i] = VKMCldCSCoincidence(static_cast<VKMCAlignment>(alignment));
    if (_debugLevel == kTraceConstraints) TraceConstraint(i + 1, alignment, c.weight);
    c.IsSpring() ? solver.AddSpring(&coincidences[i], first, second, c.weight)
                 : solver.AddConstraint(&coincidences[i], first, second);
  }

  const int status = solver.Run();
  Trace::TraPutLN("Solution Status =", status);
  // Taken whatever the status, so that an unsolved system still leaves a motion for CheckResult to
  // measure.
  part.GetTransformation(_result);
  if (_debugLevel != 0) TraceTimes(start);
  if (status == VKMConstraintSolver::kSolved) return Enum::kDone;
  // An unsolved system is reported as a miss and can still be judged. Other failures become bad
  // input, which Judged and ObtainBestTrsf do not measure.
  return status == VKMConstraintSolver::kNotSolved ? Enum::kOutOfTolerance : Enum::kBadInput;
}

// Measures each constraint under `_result` and returns the largest angle, in degrees, and the
// largest distance. A violated fixed constraint takes precedence over a plain miss.
VKMCldCSSolver::Code VKMCldCSSolver::CheckResult(unsigned char& isAngleUsed, double& maxAngle,
                                                 unsigned char& isDistanceUsed,
                                                 double& maxDistance) const {
  isAngleUsed = isDistanceUsed = false;
  maxAngle = maxDistance = 0;
  double maxPercent = 0;
  bool isViolated = false;
  bool isMeasured = true;
  for (const Constraint& c : _constraints) {
    unsigned char hasDistance = false, hasAngle = false;
    double distance = 0, angle = 0;
    ComputeGap(c.part.type, c.part.origin.ToArray().data(), c.part.direction.ToArray().data(),
               c.reference.type, c.reference.origin.ToArray().data(),
               c.reference.direction.ToArray().data(), _result, hasDistance, distance, hasAngle,
               angle, _tolerance);
    isDistanceUsed |= hasDistance;
    isAngleUsed |= hasAngle;
    maxDistance = std::max(maxDistance, distance);
    maxAngle = std::max(maxAngle, angle);
    const double apart = c.part.origin.DistanceTo(c.reference.origin);
    // Leaves out pairs whose origins nearly coincide, where the division would blow up. Origins
    // 200 apart with a gap of 1 give 0.5 percent.
    if (apart > vkm::Square(_distanceTolerance)) {
      maxPercent = std::max(maxPercent, distance * 100 / apart);
    }
    // Springs may give way, so only the other constraints can be violated.
    isViolated |= !c.IsSpring() && (distance > _distanceTolerance || angle > _angleToleranceDeg);
    // NaN is lost in std::max and in the comparisons above, so it has to be caught separately.
    isMeasured &= std::isfinite(distance + angle);
  }

  if (_debugLevel != 0) {
    TraceValue("   MaxDis= ", maxDistance);
    TraceValue("   MaxPer= ", maxPercent);
    TraceValue("   MaxAngl= ", maxAngle, true);
  }
  if (isViolated) return Enum::kFixedConstraintViolated;
  // Either measure suffices: a spring gap above the distance tolerance still passes while the
  // largest relative gap is under 1 percent.
  const bool isNear = maxDistance < _distanceTolerance || maxPercent < kMaxRelativeGapPercent;
  // The comparison is strict: an angle exactly at the tolerance violates no fixed constraint, yet
  // is not done either.
  return isMeasured && isNear && maxAngle < _angleToleranceDeg ? Enum::kDone
                                                               : Enum::kOutOfTolerance;
}

// kDone only lets Judged go on to measure; the code returned is that of the check.
VKMCldCSSolver::Code VKMCldCSSolver::CheckResult() const { return Judged(Enum::kDone).code; }

/// The present result with the code of its check, unless the solve gave none.
VKMCldCSSolver::Candidate VKMCldCSSolver::Judged(Code solveCode) const {
  Candidate result{solveCode, _result};
  if (solveCode == Enum::kBadInput) return result;
  result.code =
      CheckResult(result.isAngleUsed, result.angle, result.isDistanceUsed, result.distance);
  return result;
}

/// Judges the present result, and makes it the best if it misses by less: in angle first.
VKMCldCSSolver::Code VKMCldCSSolver::ObtainBestTrsf(Code solveCode, Candidate& best) const {
  const auto trace = [&](const char* label, Code code) {
    if (_debugLevel != 0) Trace::TraPutLN(label, code);
  };
  if (solveCode == Enum::kBadInput) {
    trace("   not CheckResult", solveCode);
    return solveCode;
  }
  const Candidate current = Judged(solveCode);
  if (_debugLevel != 0) {
    Trace::TraPut("   ObtainBestTrsf currStat=", current.code);
    Trace::TraPut(", prevStat=", best.code);
    Trace::TraPut(", isAngleUsed=", current.isAngleUsed);
    Trace::TraPutLN(", isDistUsed=", current.isDistanceUsed);
  }
  // `best` is no miss here when the first solve was bad input, so the first motion that can be
  // judged replaces it without a comparison.
  if (!IsMiss(best.code)) {
    best = current;
    return current.code;
  }
  // A fit needs no copy into `best`, because RunCombinations stops on it while `_result` still
  // holds its motion.
  if (!IsMiss(current.code)) return current.code;

  if (_debugLevel != 0) {
    TraceValue("   maxAngle", current.angle);
    TraceValue("   _bestAngle", best.angle);
    TraceValue("   maxDist", current.distance);
    TraceValue("   _bestDist", best.distance, true);
  }
  const auto keep = [&](const char* label) {
    best.code = current.code;
    best.motion = current.motion;
    best.distance = current.distance;
    trace(label, current.code);
  };
  // With angles in use on both sides, 1 degree at distance 0.5 beats 2 degrees at 0.1. Distance
  // decides only when the angle is no smaller.
  if (current.isAngleUsed && best.isAngleUsed && current.angle < best.angle) {
    best.angle = current.angle;
    keep("   CheckResult (angleUsed)");
  } else if (!current.isDistanceUsed || !best.isDistanceUsed) {
    trace("   CheckResult (nothing)", current.code);
  } else if (current.distance < best.distance && current.angle >= best.angle) {
    keep("   CheckResult (distUsed)");
  }
  return current.code;
}

/// Tries each pair of lines or planes in the opposite sense, then each plane of the part reversed:
/// once with the last pair still opposite, and once without.
VKMCldCSSolver::Code VKMCldCSSolver::RunCombinations() {
  // The plain solve comes first, with the same sense for all constraints, and its result is what
  // later attempts have to beat.
  Candidate best = Judged(RunBase({}, true));
  if (best.code == Enum::kDone) return Enum::kDone;

  const auto isPair = [](const Constraint& c) {
    return IsPairOfLines(c.part.type, c.reference.type) ||
           IsPairOfPlanes(c.part.type, c.reference.type);
  };
  // Same sense also marks the pairs that can be reversed, which the loop below relies on; the
  // other constraints are left free in either sense.
  VKMRawCollint alike;
  for (const Constraint& c : _constraints)
    alike.Append(isPair(c) ? VKMCSameSense : VKMCEitherSense);
  const auto fits = [&](const VKMRawCollint& alignments) {
    return ObtainBestTrsf(RunBase(alignments, true), best) == Enum::kDone;
  };

  VKMRawCollint oneOpposite = alike;
  for (int i = 1; i <= alike.Size(); ++i) {
    if (alike[i] != VKMCSameSense) continue;
    // Starting afresh keeps one pair opposite at a time. For a plane pair, a point on a plane and
    // a line pair, the attempts are (opposite, either, same) and (same, either, opposite); the
    // last one stays in `oneOpposite` for the loop after this.
    oneOpposite = alike;
    oneOpposite[i] = VKMCOppositeSense;
    if (fits(oneOpposite)) return Enum::kDone;
  }
  for (const VKMRawCollint& alignments : {oneOpposite, alike}) {
    for (Constraint& c : _constraints) {
      if (!IsPairOfPlanes(c.part.type, c.reference.type)) continue;
      // Changes the stored constraint, since RunBase reads it from there. The check is not
      // affected, as its angles ignore the sign of a direction.
      c.part.direction = -c.part.direction;
      const bool isFound = fits(alignments);
      // Restored before the return below, or the constraint would stay reversed for later solves
      // and checks.
      c.part.direction = -c.part.direction;
      if (isFound) return Enum::kDone;
    }
  }
  // `_result` holds the last attempt, which need not be the best one.
  _result = best.motion;
  return best.code;
}

VKMCldCSSolver::Code VKMCldCSSolver::Run(const Enum::CTRSolverOption& option) {
  if (_debugLevel != 0) Trace::TraPutLN("   IMODE= ", option);
  switch (option) {
    case Enum::kSingleSolve:
    case Enum::kOrientLines:
      return Judged(RunBase({}, option == Enum::kOrientLines)).code;
    case Enum::kCombinatorial:
      return RunCombinations();
  }
  // Reached only by a value outside the listed options; nothing is solved and `_result` stays as
  // it was.
  return Enum::kBadInput;
}
