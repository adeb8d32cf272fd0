/*
 * Fits a NURBS curve to a set of points within a tolerance and measures how far it strays from
 * their polyline, at the points and between them. Constraints and imposed parameters go to a
 * smoothing operator before Run and are also kept here. If the single fit misses the tolerance,
 * Run fits the stretches between corners separately and keeps that split when it strays less. The
 * result and the figures then come from the split if there is one, otherwise from the operator.
 * Without an operator, Run returns 1 and the numeric figures are negative.
 */
#include "VKMCldPowerSmooth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <optional>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/splines/smoothing/CurveSmoothing.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMCloneManager.h"
#include "platform/topology/VKMEdge.h"

namespace {

using Smoothing = VKMIPGMBtoSmoothingOperAdv;

// Holds inside a piece; where pieces meet at a corner the curve is only C0.
constexpr int kInnerContinuity = 2;
constexpr double kNoFigure = -1.0;

/// The curve between two points is sampled at least this often, at steps of at most this share of
/// the tolerance, and measured against the segments of the polyline that lie this many before and
/// after theirs.
constexpr int kSamplesPerGap = 32;
constexpr int kMostSamplesPerGap = 4096;
constexpr double kSampleStepShare = 0.05;
constexpr int kNearSegments = 2;

/// The polyline's length between two points, from 0.
double LengthBetween(const std::vector<VKMMathPoint>& points, int first, int last) {
  double length = 0;
  for (int i = first; i < last; ++i) length += points[i].DistanceTo(points[i + 1]);
  return length;
}

/// The pieces, in order, as one curve that is C0 where they meet. Each runs on from the last.
vkm::NurbsCurveData Joined(std::vector<vkm::NurbsCurveData> pieces, bool keepsParameters) {
  // One knot vector has one degree, so every piece is raised to the highest among them.
  int degree = 1;
  for (const auto& piece : pieces) degree = std::max(degree, piece.GetKnotVector().GetDegree());
  std::vector<double> knots;
  std::vector<int> multiplicities;
  std::vector<VKMMathPoint> poles;
  for (auto& piece : pieces) {
    piece = piece.WithDegree(degree);
    // Each piece keeps its span but starts where the last one ended: ranges 0 to 2 and 0 to 3
    // become 0 to 2 and 2 to 5. Imposed parameters already run on across the corners and must not
    // be moved.
    if (!keepsParameters && !knots.empty()) {
      const double start = knots.back();
      piece = piece.Reparametrized({start, start + piece.GetRange().GetSpan()});
    }
    const VKMKnotVector& own = piece.GetKnotVector();
    const std::vector<VKMMathPoint>& ownPoles = piece.GetPoles();
    if (knots.empty()) {
      knots = own.GetKnots();
      multiplicities = own.GetMultiplicities();
      poles = ownPoles;
      continue;
    }
    // Both pieces pass through the corner, their shared end pole.
    poles.back() = VKMMathPoint(0.5 * (poles.back().AsVector() + ownPoles.front().AsVector()));
    // A knot repeated as often as the degree lets the curve bend sharply there, and the shared
    // pole is counted once. Two cubic pieces with 4 poles and end multiplicities 4 and 4 join into
    // 7 poles with multiplicities 4, 3, 4, whose sum is 7 + 3 + 1.
    multiplicities.back() = degree;
    knots.insert(knots.end(), own.GetKnots().begin() + 1, own.GetKnots().end());
    multiplicities.insert(multiplicities.end(), own.GetMultiplicities().begin() + 1,
                          own.GetMultiplicities().end());
    poles.insert(poles.end(), ownPoles.begin() + 1, ownPoles.end());
  }
  return {VKMKnotVector(degree, false, std::move(knots), std::move(multiplicities)),
          std::move(poles)};
}

}  // namespace

/// A curve made of pieces split at the corners of the polyline, with its figures.
struct VKMCldPowerSmooth::Split {
  // Filled once every piece has been fitted, so a split that SplitAtCorners returns has its curve,
  // and GetResult reads it without a test.
  std::optional<vkm::NurbsCurveData> curve;
  std::vector<double> parameters;  ///< Of each point, on the joined curve.
  std::vector<double> deviations;  ///< Of each point.
  double largest = 0;              ///< Of the points and between them.
  // When the largest deviation lies between two points, this is the one before the gap.
  int worstPoint = 0;              ///< From 1.
};

VKMCldPowerSmooth::VKMCldPowerSmooth(VKMGeoFactory* factory, VKMMathSetOfPointsND* points,
                                     double tolerance, int maxDegree, int maxArcs)
    : _tolerance(tolerance), _maxDegree(maxDegree), _maxArcs(maxArcs), _factory(factory) {
  if (!points) return;
  _configuration = vkm::MakeRef<VKMSoftwareConfiguration>();
  const VKMTopData data(_configuration);
  _operator = VKMRef<Smoothing>::Adopt(VKMPGMBtoCreateSmoothingOperAdv(factory, &data, points));
  if (!_operator) return;

  // Set only once the operator exists, so a method that has checked the operator may use the
  // points without a further test.
  _points = points;
  _operator->SetTolerance(tolerance);
  _operator->SetHoldsToPolyline(true);
  _operator->SetMaxDegree(maxDegree);
  _operator->SetMaxArcs(maxArcs, kInnerContinuity);
  // Both ends start out held in position; the operator numbers points from 1.
  _operator->SetConstraint(1, Smoothing::kPosition);
  _operator->SetConstraint(points->GetNumberOfPoints(), Smoothing::kPosition);
}

// Defined here because the owning pointer to Split needs the complete type to delete it.
VKMCldPowerSmooth::~VKMCldPowerSmooth() = default;

// The array must hold one parameter per point. The values are copied, as SplitAtCorners needs them
// again to cut them into pieces.
void VKMCldPowerSmooth::SetImposedParametrization(double* parameters) {
  if (!_operator || !parameters) return;
  _parameters.assign(parameters, parameters + _points->GetNumberOfPoints());
  _operator->SetImposedParameters(_parameters);
}

// Call this before SetFirstTangent and SetLastTangent, which read the flags stored here. The
// constraints themselves change at once only if the point set carries its own two tangents.
void VKMCldPowerSmooth::SetFreeExtremities(unsigned char firstIsFree, unsigned char lastIsFree) {
  _firstIsFree = firstIsFree != 0;
  _lastIsFree = lastIsFree != 0;
  if (const auto* set = dynamic_cast<const VKMMathSetOfPointsNDTwoTangents*>(_points)) {
    ConstrainEnd(1, _firstIsFree, set->GetFirstTangent());
    ConstrainEnd(set->GetNumberOfPoints(), _lastIsFree, set->GetLastTangent());
  }
}

void VKMCldPowerSmooth::SetFirstTangent(VKMMathVector& tangent) {
  if (_operator) ConstrainEnd(1, _firstIsFree, tangent);
}

void VKMCldPowerSmooth::SetLastTangent(VKMMathVector& tangent) {
  if (_operator) ConstrainEnd(_points->GetNumberOfPoints(), _lastIsFree, tangent);
}

// A zero tangent holds the end in position only, any other holds its direction as well, and a free
// end ignores the tangent. The same choice is recorded in the end's own field, so that
// SplitAtCorners can apply it to the outer pieces.
void VKMCldPowerSmooth::ConstrainEnd(int point, bool isFree, const VKMMathVector& tangent) {
  const int heldOrder = tangent.IsZero() ? Smoothing::kPosition : Smoothing::kTangent;
  _operator->SetConstraint(point, isFree ? Smoothing::kFree : heldOrder, &tangent);
  EndConstraint& end = point == 1 ? _firstEnd : _lastEnd;
  end.isFree = isFree;
  end.tangent = isFree || tangent.IsZero() ? VKMMathVector() : tangent.Normalized();
}

int VKMCldPowerSmooth::Run() {
  // Drops the split of an earlier run, so that the figures cannot mix two runs and GetResult can
  // hand out a curve again.
  _split.reset();
  _isSplitHandedOut = false;
  if (!_operator) return 1;
  const int status = _operator->Run();
  if (status != 0) return status;
  double whole = 0;
  _operator->GetMaxDeviation(whole);
  _between = 0;
  if (const auto* result = _operator->GetSmoothed())
    _between = FarthestBetweenPoints(result->curve, result->parameters);
  // The operator's figure is widened by the deviation measured between the points, since a curve
  // can pass close to each point and still swing out in between.
  whole = std::max(whole, _between);
  if (whole > _tolerance) {
    auto split = SplitAtCorners();
    // The split only has to be better, not within tolerance: with tolerance 0.1, a whole fit at
    // 0.3 gives way to a split at 0.2. Run returns 0 in either case, so callers learn from the
    // figures whether the tolerance was met.
    if (split && split->largest < whole) _split = std::move(split);
  }
  return 0;
}

// Null means that the single fit stands: there are no inner corners, the imposed parameters run
// backwards, or a piece could not be fitted.
std::unique_ptr<VKMCldPowerSmooth::Split> VKMCldPowerSmooth::SplitAtCorners() const {
  const VKMRawCollint corners = _operator->GetAutomaticTopology();
  if (corners.Size() <= 2 || !_factory) return nullptr;
  const bool keepsParameters = !_parameters.empty();
  if (keepsParameters && !std::ranges::is_sorted(_parameters)) return nullptr;

  const std::vector<VKMMathPoint> points = _points->GetPoints();
  const int count = static_cast<int>(points.size());
  const double length = LengthBetween(points, 0, count - 1);
  auto split = std::make_unique<Split>();
  split->deviations.assign(count, 0.0);
  split->parameters.assign(count, 0.0);
  std::vector<vkm::NurbsCurveData> pieces;
  for (int k = 1; k < corners.Size(); ++k) {
    // Corners are point numbers from 1 and include both ends. Corners 1, 5 and 9 give the pieces 0
    // to 4 and 4 to 8, so a corner point belongs to both of its pieces.
    const int first = corners[k] - 1, last = corners[k + 1] - 1;
    vkm::SmoothingRequest request;
    request.points.assign(points.begin() + first, points.begin() + last + 1);
    if (keepsParameters)
      request.parameters.assign(_parameters.begin() + first, _parameters.begin() + last + 1);
    request.tolerance = _tolerance;
    request.maxDegree = _maxDegree;
    // The arcs are shared out by length, with at least one each: of 10 arcs, a piece that is 25
    // long on a polyline of 100 gets 2.
    request.maxArcs =
        std::max(1, static_cast<int>(_maxArcs * LengthBetween(points, first, last) / length));
    request.continuity = kInnerContinuity;
    request.holdsToPolyline = true;
    // Inner ends are corners, which both pieces pass; the outer ones keep what the caller set.
    const auto endConstraint = [](const EndConstraint* end) {
      std::optional<vkm::PointConstraint> constraint;
      // No constraint at all leaves the end free. A null end stands for a corner and is held in
      // position, without a tangent.
      if (end && end->isFree) return constraint;
      constraint.emplace();
      constraint->position = true;
      if (end) constraint->tangent = end->tangent;
      return constraint;
    };
    const int lastOfPiece = last - first;
    if (const auto c = endConstraint(first == 0 ? &_firstEnd : nullptr))
      request.constraints[0] = *c;
    if (const auto c = endConstraint(last == count - 1 ? &_lastEnd : nullptr))
      request.constraints[lastOfPiece] = *c;

    const auto piece = vkm::SmoothPoints(request);
    if (!piece) return nullptr;
    for (int i = 0; i <= lastOfPiece; ++i) {
      // A corner point is measured by two pieces and keeps the larger figure.
      double& deviation = split->deviations[first + i];
      deviation = std::max(deviation, piece->deviations[i]);
    }
    if (piece->largestGapDeviation > split->largest) {
      split->largest = piece->largestGapDeviation;
      split->worstPoint = first + piece->largestGapStart + 1;
    }
    // Without imposed parameters each piece runs on from the end of the one before.
    const double shift = keepsParameters || pieces.empty()
                             ? 0.0
                             : split->parameters[first] - piece->curve.GetRange().GetLow();
    // The shift mirrors what Joined does to the knots. If the piece before ended at 2 and this one
    // runs from 0 to 3, its points move to 2 to 5 and still match the joined curve.
    for (int i = 0; i <= lastOfPiece; ++i)
      split->parameters[first + i] = piece->parameters[i] + shift;
    pieces.push_back(piece->curve);
  }
  const auto worst = std::ranges::max_element(split->deviations);
  // Until here the largest figure is that of the gaps alone; on a tie the point itself is named as
  // the worst.
  if (*worst >= split->largest) {
    split->largest = *worst;
    split->worstPoint = static_cast<int>(worst - split->deviations.begin()) + 1;
  }
  split->curve = Joined(std::move(pieces), keepsParameters);
  // The joined curve is measured again as a whole, by the same method as the single fit, so that
  // Run compares like with like. This can raise the largest figure but leaves the worst point as
  // it is.
  split->largest =
      std::max(split->largest, FarthestBetweenPoints(*split->curve, split->parameters));
  return split;
}

double VKMCldPowerSmooth::FarthestBetweenPoints(const vkm::NurbsCurveData& curve,
                                                std::span<const double> parameters) const {
  const std::vector<VKMMathPoint> points = _points->GetPoints();
  const int count = static_cast<int>(points.size());
  // Without one parameter per point the gaps cannot be located on the curve, and 0 adds nothing to
  // the caller's maximum.
  if (std::ssize(parameters) != count) return 0;
  const auto segmentDistance = [&](const VKMMathPoint& at, int first) {
    const VKMMathVector chord = points[first + 1] - points[first];
    const double squareLength = chord.SquareNorm();
    // The foot of the perpendicular is clamped to the segment. A segment of zero length, from
    // repeated points, counts as its first point, which avoids a division by zero.
    const double share =
        squareLength > 0 ? std::clamp(Dot(at - points[first], chord) / squareLength, 0.0, 1.0) : 0;
    return at.DistanceTo(points[first] + share * chord);
  };
  // Along the chord between two samples the distance to one segment is convex, so it stays below
  // the larger at the two samples; the arc strays from that chord by at most its sag, an eighth of
  // the parameter step squared times the second derivative, taken at the larger of the two ends.
  double farthest = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const VKMCrvLimits gap(std::min(parameters[i], parameters[i + 1]),
                           std::max(parameters[i], parameters[i + 1]));
    // With tolerance 0.1 the step is 0.005: points 1 apart get about 200 samples, points 0.05
    // apart are raised from 10 to 32, and points 100 apart are cut from 20000 to 4096. Clamping
    // comes before the conversion, so a huge quotient cannot overflow the int.
    const int samples = static_cast<int>(
        std::clamp(std::ceil(points[i].DistanceTo(points[i + 1]) / (kSampleStepShare * _tolerance)),
                   static_cast<double>(kSamplesPerGap), static_cast<double>(kMostSamplesPerGap)));
    // For gap 5 these are segments 3 to 7. Looking only nearby keeps a curve that strays towards a
    // distant part of the polyline from being counted as close.
    const int nearFirst = std::max(0, i - kNearSegments);
    const int nearLast = std::min(count - 2, i + kNearSegments);
    std::array<double, 2 * kNearSegments + 1> before{};
    double bendBefore = 0;
    const double step = gap.GetSpan() / samples;
    for (int k = 0; k <= samples; ++k) {
      const vkm::CurveJet jet = curve.Eval(gap.At(static_cast<double>(k) / samples));
      const double bend = jet.second.Norm();
      double nearest = VKMMathInfinite;
      for (int j = nearFirst; j <= nearLast; ++j) {
        const double distance = segmentDistance(jet.point, j);
        // The larger of two neighbouring samples is taken for each segment first, and only then
        // the smallest over the segments. The bound holds for one segment at a time, so picking
        // the nearest segment separately at each sample would break it.
        if (k > 0) nearest = std::min(nearest, std::max(distance, before[j - nearFirst]));
        before[j - nearFirst] = distance;
      }
      // The first sample has no stretch behind it. With a parameter step of 0.1 and a second
      // derivative of 4, the sag adds 0.01 / 8 * 4 = 0.005.
      if (k > 0)
        farthest = std::max(farthest, nearest + step * step / 8 * std::max(bend, bendBefore));
      bendBefore = bend;
    }
  }
  return farthest;
}

// A split curve is handed out once per Run, and later calls return null. Otherwise the operator's
// body is only scratch, so its curve is cloned before the body goes at the end of the scope.
VKMNurbsCurve* VKMCldPowerSmooth::GetResult() {
  if (_split) {
    if (_isSplitHandedOut) return nullptr;
    _isSplitHandedOut = true;
    return _factory->CreateNurbsCurve(*_split->curve);
  }
  VKMBody* body = _operator ? _operator->GetResult() : nullptr;
  VKMGeoFactory* factory = body ? body->GetFactory() : nullptr;
  if (!factory) return nullptr;
  const vkm::ScopedGeometry scratch(factory, body);

  const std::vector<VKMEdge*> edges = body->GetAllEdges();
  auto* curve = edges.empty() ? nullptr : dynamic_cast<VKMNurbsCurve*>(edges[0]->GetFirstCurve());
  if (!curve) return nullptr;
  VKMCloneManager cloner(factory);
  cloner.Add(curve);
  cloner.Run();
  return cloner.ReadImage(curve);
}

double VKMCldPowerSmooth::GetMaxDeviation() {
  if (_split) return _split->largest;
  double deviation = kNoFigure;
  if (!_operator) return deviation;
  _operator->GetMaxDeviation(deviation);
  // The operator's own figure is combined with the one between points from the last Run, to agree
  // with the value Run judged by.
  return std::max(deviation, _between);
}

double VKMCldPowerSmooth::GetMeanDeviation() {
  if (_split) {
    // The mean covers the points only, unlike the largest deviation, which also covers the gaps. A
    // split has at least three corners, so the list is not empty.
    const auto& deviations = _split->deviations;
    return std::accumulate(deviations.begin(), deviations.end(), 0.0) / deviations.size();
  }
  return _operator ? _operator->GetMeanDeviation() : kNoFigure;
}

double VKMCldPowerSmooth::GetPercentage() {
  if (!_operator || _points->GetNumberOfPoints() == 0) return kNoFigure;
  const auto within = [&](double deviation) { return deviation <= _tolerance; };
  // The count is stored as a double so that the division below is not a whole-number one: 8 of 10
  // points within tolerance give 80.
  const double count = _split ? std::ranges::count_if(_split->deviations, within)
                              : std::ranges::count_if(_operator->GetDeviations(), within);
  return count / _points->GetNumberOfPoints() * 100.0;
}

void VKMCldPowerSmooth::GetPtsMaxDeviation(double* const first, double* const second) {
  VKMMathPoint worst;
  double deviation = 0;
  const int number = _split      ? _split->worstPoint
                     : _operator ? _operator->GetMaxDeviation(deviation)
                                 : 0;
  // The number counts from 1 and GetPoint from 0. With no valid number, the point stays as
  // constructed and is still written out.
  if (number >= 1 && number <= _points->GetNumberOfPoints()) worst = _points->GetPoint(number - 1);
  // Both arrays receive the same point, and either may be null.
  for (double* const xyz : {first, second})
    if (xyz) worst.CopyTo(xyz);
}
