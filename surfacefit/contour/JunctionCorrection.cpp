/*
 * Closes the gap between two neighbouring edges of a contour and, where they are nearly tangent,
 * lines up their tangents. Each edge is handled as a limb: a curve, its limits and the parameter
 * closest to the other limb. The adaptation cuts overshooting limbs at that parameter and then
 * deforms the ends that are still free, while the classic form hands curves and limits to a curve
 * improvement object. Either way the junction receives its new edges only at the very end, so a
 * failed attempt leaves it as it was.
 */
#include <cmath>
#include <memory>
#include <optional>

#include "VKMBvqContourCleaner.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/modeler/wires/VKMCurvesImprovement.h"
#include "platform/topology/Topology.h"
#include "surfacefit/contour/Junction.h"

namespace vkm::contour {

/// One of the two edges of a junction, as a piece of its curve.
struct Limb {
  enum class Place { End, Inside, Undecided };

  VKMEdge* edge;
  VKMCurve* curve;
  VKMCrvLimits limits;
  bool isFixed;
  VKMCrvParam closest = 0;  ///< To the other limb.

  // Position of the closest point within the limits: for limits 2 to 6 and a closest parameter of
  // 5 it is 0.75.
  double Fraction() const { return (closest - limits.GetLow()) / limits.GetSpan(); }
  /// Whether the end that is nearer to the closest point has the higher parameter.
  bool JoinsAtHighEnd() const { return Fraction() >= 0.5; }
  // Evaluates the end of the limits, not the closest point; the two coincide only when the closest
  // point lies at that end, as it does after a cut.
  CurveJet AtJoinedEnd() const { return curve->Eval(limits.At(JoinsAtHighEnd() ? 1 : 0)); }
  CurveJet AtFarEnd() const { return curve->Eval(limits.At(JoinsAtHighEnd() ? 0 : 1)); }

  /// Of the closest point; `margin` is a fraction of the parameter range.
  Place Where(double margin) const {
    const double fromEnd = std::min(std::abs(Fraction()), std::abs(1 - Fraction()));
    // With a margin of 0.01, a fraction of 0.995 is End and 0.3 is Inside. Undecided remains for
    // an exact tie and for a fraction that is not a number, since both comparisons are then false.
    return fromEnd < margin ? Place::End : fromEnd > margin ? Place::Inside : Place::Undecided;
  }

  /// Drops the shorter part beyond the closest point.
  void CutLimits() { limits = {closest, JoinsAtHighEnd() ? limits.GetLow() : limits.GetHigh()}; }
};

}  // namespace vkm::contour

namespace {

using vkm::contour::Limb;
using Limbs = std::array<Limb, 2>;
using Place = Limb::Place;

constexpr double kDefaultTargetDistance = 1.0;
constexpr double kTangentLengthDivisor = 6;
constexpr double kSimilarCurvatures = 0.75;
constexpr double kCurvatureMargin = 0.95;
constexpr double kNoMove = 1e-9;

/// 1 where the contour runs with the curve of the junction's edge, else -1.
int SenseOnCurve(const vkm::contour::Junction& junction, int index) {
  // Two reversals cancel: a contour that runs against an edge whose orientation is itself reversed
  // runs with the curve.
  return junction.sides[index] * (junction.edges[index]->GetOrientation() > 0 ? 1 : -1);
}

/// The closest points are at first the ends that the junction names.
Limb LimbOf(const vkm::contour::Junction& junction, int index, VKMCurve* curve) {
  const VKMCrvLimits limits = junction.edges[index]->GetLimits();
  // The contour leaves the first edge and enters the second, so the same sense picks opposite
  // ends. A second edge with sense -1 is entered at its high end, a first edge with sense -1 is
  // left at its low end.
  const bool joinsAtHighEnd = (SenseOnCurve(junction, index) > 0) == (index == 0);
  return {junction.edges[index], curve, limits, junction.isFixed[index],
          limits.At(joinsAtHighEnd ? 1 : 0)};
}

std::array<Place, 2> PlacesOf(const Limbs& limbs, double margin) {
  return {limbs[0].Where(margin), limbs[1].Where(margin)};
}

/// The limb against whose inside the other one ends, if any.
std::optional<int> TouchedLimb(const std::array<Place, 2>& places) {
  // The result is the index of the limb that is met along its length, not of the one that ends
  // there.
  if (places == std::array{Place::Inside, Place::End}) return 0;
  if (places == std::array{Place::End, Place::Inside}) return 1;
  return std::nullopt;
}

constexpr std::array<Place, 2> kCrossing{Place::Inside, Place::Inside};
constexpr std::array<Place, 2> kEndToEnd{Place::End, Place::End};

/// The derivatives with which two free limbs meet on their mean tangent line. There are none at a
/// cusp, where that mean would stand across both.
std::optional<std::array<VKMMathVector, 2>> SharedTangents(const Limbs& limbs) {
  const std::array<bool, 2> atHighEnd{limbs[0].JoinsAtHighEnd(), limbs[1].JoinsAtHighEnd()};
  // Derivatives point towards higher parameters. If both limbs join at the same kind of end, a
  // smooth passage has them opposed, so the second is turned round: (2, 0, 0) and (-3, 0, 0) at
  // two high ends give the direction (1, 0, 0) and come back unchanged.
  const double sense = atHighEnd[0] == atHighEnd[1] ? -1 : 1;
  const VKMMathVector first = limbs[0].AtJoinedEnd().first;
  const VKMMathVector second = sense * limbs[1].AtJoinedEnd().first;
  // Written as a negation so that a product that is not a number is refused along with zero and
  // negative ones.
  if (!(Dot(first, second) > 0)) return std::nullopt;

  // Each limb keeps its own speed at the joined end: a speed taken from the other limb or from the
  // far end would bend the limbs more or less with the order in which the junction names them and
  // the sense in which their curves run.
  const VKMMathVector direction = (first + second).Normalized();
  return std::array{first.Norm() * direction, sense * second.Norm() * direction};
}

}  // namespace

int VKMBvqContourCleaner::Correction2Edges(Junction& junction) const {
  if (_newCleanMethod == 1) {
    const int status = Adaptation2Edges(junction);
    // Any status above kDone from the adaptation leads on to the classic form, which starts again
    // from the junction's own edges.
    if (status <= kDone) return status;
  }
  return ClassicCorrection(junction);
}

int VKMBvqContourCleaner::ClassicCorrection(Junction& junction) const {
  Limbs limbs{LimbOf(junction, 0, junction.edges[0]->GetCurve()),
              LimbOf(junction, 1, junction.edges[1]->GetCurve())};
  const bool isTangent = junction.kink < _thresholdG1;
  std::optional<int> kept;
  // With method 0 no closest points are sought: the limits stay whole and the limbs join at the
  // ends that the junction names.
  if (_method != 0) {
    if (!FindClosestPoints(limbs[0], limbs[1])) return kNoClosestPoints;
    const std::array<Place, 2> places = PlacesOf(limbs, _toleranceG0);
    if (!isTangent) kept = TouchedLimb(places);
    for (const int index : {0, 1}) {
      // At a crossing both limbs run too far, otherwise only the touched one does. If limb 0 is
      // met at 0.7 of its range, it loses the last 0.3 and is then kept, so that limb 1 moves to
      // it. Nearly tangent limbs are not cut, as their closest point says little about where they
      // should end.
      const bool overshoots = !isTangent && (places == kCrossing || kept == index);
      if (overshoots && !limbs[index].isFixed) limbs[index].CutLimits();
    }
  }
  // A fixed edge takes precedence over the touched limb chosen above.
  if (limbs[0].isFixed) kept = 0;
  if (limbs[1].isFixed) kept = 1;

  // The limits are handed over at creation, so the cuts have to be made before this.
  const std::unique_ptr<VKMCurvesImprovement> improvement(VKMPGMCreateCurvesImprovement(
      _factory, {limbs[0].curve, limbs[1].curve}, {limbs[0].limits, limbs[1].limits},
      {SenseOnCurve(junction, 0), SenseOnCurve(junction, 1)}));
  if (!improvement) return kNoClosestPoints;
  if (_method != 0) {
    const double length = limbs[0].edge->CalcLength() + limbs[1].edge->CalcLength();
    // A tangent correction is spread over a sixth of the summed edge lengths, so lengths 70 and 50
    // give 20; otherwise the length is the gap itself.
    improvement->SetLength(isTangent ? length / kTangentLengthDivisor : junction.gap);
    improvement->SetModes(1, 0);
  }
  improvement->SetTargetDistance(junction.gap < _toleranceG0 ? kDefaultTargetDistance
                                                             : junction.gap);
  if (isTangent) {
    // The agreement is measured before any continuity is requested. Order 2 is added only for
    // curvatures that already agree well, and a little below the present value: 0.8 asks for 0.76,
    // while 0.7 asks for tangency alone.
    const double agreement = improvement->Measure().agreement;
    improvement->SetContinuity(1, _thresholdG1);
    if (agreement > kSimilarCurvatures) improvement->SetContinuity(2, kCurvatureMargin * agreement);
  }
  // Curves count from 1 here, limbs from 0.
  if (kept) improvement->SetCurveToKeep(*kept + 1);
  if (improvement->Run() != 0) return kCorrectionFailed;

  const VKMCurvesImprovement::Result& result = improvement->GetResult();
  if (kept && result.modified[*kept]) return kKeptCurveMoved;
  if (!result.modified[0] && !result.modified[1]) return kUnchanged;

  const vkm::ScopedGeometry body(_factory, _factory->CreateBody(), VKMRemoval::Alone);
  for (const int index : {0, 1}) {
    // Only a fixed edge is passed over. A limb kept because it was touched is still rebuilt, since
    // its limits may have been cut.
    if (limbs[index].isFixed) continue;
    limbs[index].edge =
        _services.BuildEdge(_factory, body.Get(), result.curves[index], &result.limits[index]);
    if (!limbs[index].edge) return kMissingGeometry;
  }
  junction.edges = {limbs[0].edge, limbs[1].edge};
  return kDone;
}

int VKMBvqContourCleaner::Adaptation2Edges(Junction& junction) const {
  const vkm::ScopedGeometry body(_factory, _factory->CreateBody(), VKMRemoval::Alone);
  Limbs limbs{LimbOf(junction, 0, _services.ExtractCurve(junction.edges[0])),
              LimbOf(junction, 1, _services.ExtractCurve(junction.edges[1]))};
  auto& [first, second] = limbs;
  if (!first.curve || !second.curve) return kMissingGeometry;
  // A curve coincides with itself everywhere, so a search would tell nothing; for a shared curve
  // the ends from LimbOf stand.
  if (first.curve != second.curve && !FindClosestPoints(first, second)) return kNoClosestPoints;

  bool isTangent = junction.kink < _thresholdG1;
  if (PlacesOf(limbs, _toleranceG0) == kCrossing) {
    for (Limb& limb : limbs) {
      if (!limb.isFixed && !Shorten(limb, body.Get())) return kCorrectionFailed;
    }
    // Shortening replaced the curves, so the closest points are sought again, and the angle is
    // taken at the new ends. It can only turn a sharp junction into a tangent one, never the
    // reverse.
    if (!FindClosestPoints(first, second)) return kNoClosestPoints;
    const double angle = first.AtJoinedEnd().first.AngleTo(second.AtJoinedEnd().first);
    isTangent = isTangent || vkm::contour::Folded(angle) < _thresholdG1;
  }
  const VKMMathPoint middle =
      Midpoint(first.curve->EvalPoint(first.closest), second.curve->EvalPoint(second.closest));

  const std::array<Place, 2> places = PlacesOf(limbs, _toleranceG0);
  if (const std::optional<int> touched = TouchedLimb(places)) {
    Limb& limb = limbs[*touched];
    if (!limb.isFixed && !Shorten(limb, body.Get())) return kCorrectionFailed;
    // At a sharp junction the shortened limb becomes the guide and the other one moves to it.
    // Nearly tangent limbs both stay free and meet halfway.
    if (!isTangent && !limbs[1 - *touched].isFixed) limb.isFixed = true;
  } else if (places != kEndToEnd) {
    // What is left here is a pair that still crosses or whose place is undecided.
    return kUnchanged;
  }

  VKMMathPoint target = middle;
  std::array<VKMMathVector, 2> derivatives;
  if (first.isFixed || second.isFixed) {
    const int moving = first.isFixed ? 1 : 0;
    const vkm::CurveJet guide = limbs[1 - moving].AtJoinedEnd();
    const VKMMathVector own = limbs[moving].AtJoinedEnd().first;
    target = guide.point;
    // The moving limb takes the guide's tangent line but keeps its own sense and speed, hence the
    // sign from the dot product.
    ObjectifVecteur(Dot(guide.first, own) < 0 ? -1 : 1, guide.first, own, derivatives[moving]);
  } else if (isTangent) {
    const auto shared = SharedTangents(limbs);
    if (!shared) return kCorrectionFailed;
    derivatives = *shared;
  }

  for (const int index : {0, 1}) {
    Limb& limb = limbs[index];
    if (limb.isFixed) continue;
    limb.edge = Deform(limb, body.Get(), target, isTangent ? &derivatives[index] : nullptr);
    if (!limb.edge) return kCorrectionFailed;
  }
  junction.edges = {first.edge, second.edge};
  return kDone;
}

bool VKMBvqContourCleaner::FindClosestPoints(Limb& first, Limb& second) const {
  double distance = 0;
  return DistanceMinimum(first.curve, &first.limits, second.curve, &second.limits, distance,
                         first.closest, second.closest);
}

/// Rebuilds the limb so that it ends at its closest point, which keeps its parameter.
bool VKMBvqContourCleaner::Shorten(Limb& limb, VKMBody* body) const {
  limb.CutLimits();
  limb.edge = _services.Edge_ReLimitation(_factory, body, limb.curve, &limb.limits);
  if (!limb.edge) return false;
  // Curve and limits are read back from the new edge, so that later steps do not work on the uncut
  // curve.
  limb.curve = _services.ExtractCurve(limb.edge);
  limb.limits = limb.edge->GetLimits();
  return true;
}

/// A new edge whose joined end has the point and, if given, the derivative; null on failure.
VKMEdge* VKMBvqContourCleaner::Deform(const Limb& limb, VKMBody* body, const VKMMathPoint& point,
                                      VKMMathVector* derivative) const {
  // A general curve on a surface would come back unmoved.
  VKMPCurve* onSurface = nullptr;
  VKMSurface* surface = nullptr;
  if (VKMCldEdgeFaceServices::GetPCurveAndSurfaceOnCurve(limb.curve, onSurface, surface) ==
          VKMCldEdgeFaceServices::kGeneralPCurve &&
      (derivative || point.DistanceTo(limb.AtJoinedEnd().point) > kNoMove)) {
    return nullptr;
  }

  struct End {
    const VKMMathPoint* point;
    VKMMathVector* first;
    const VKMMathVector* second;
  };
  vkm::CurveJet far = limb.AtFarEnd();
  End low{&point, derivative, nullptr};
  End high{nullptr, &far.first, &far.second};
  // The modification takes the low end before the high one, so the two swap when the joint is at
  // the high end. The far end passes its present first and second derivatives and no target point.
  if (limb.JoinsAtHighEnd()) std::swap(low, high);
  double deviation = 0;
  return _services.GlobalModification(_factory, body, limb.curve, &limb.limits, low.point,
                                      low.first, low.second, high.point, high.first, high.second,
                                      deviation, true, VKMCldEdgeFaceServices::kAdaptEnds, kUnset);
}

unsigned char VKMBvqContourCleaner::DistanceMinimum(VKMCurve* first, VKMCrvLimits* firstLimits,
                                                    VKMCurve* second, VKMCrvLimits* secondLimits,
                                                    double& distance, VKMCrvParam& onFirst,
                                                    VKMCrvParam& onSecond) const {
  constexpr double kNoDistance = -1e30;
  // Set before the search, so that a caller who gets false finds this value unless the failure
  // came after the distance was read.
  distance = kNoDistance;
  try {
    const auto search = VKMRef<VKMIPGMDistanceMinCrvCrv>::Adopt(
        VKMPGMCreateDistanceMin(_factory, _configuration, first, second, 1));
    if (!search) return false;
    if (firstLimits && secondLimits) search->SetLimits(*firstLimits, *secondLimits);
    search->Run();
    distance = search->GetDistance();
    onFirst = search->GetFirstParam();
    onSecond = search->GetSecondParam();
    return true;
  } catch (const VKMError&) {
    return false;
  }
}

int VKMBvqContourCleaner::TargetG0Extrapolation(VKMEdge* first, VKMEdge* second, int position,
                                                double /*gap*/, VKMMathPoint& /*target*/) {
  if (!first) VKMFatalError("AssertionFailed:iEdge_a != NULL");
  if (!second) VKMFatalError("AssertionFailed:iEdge_b != NULL");
  return position == 1 || position == 2 || position == 4 || position == 5 ? 0 : 1;
}

void VKMBvqContourCleaner::ObjectifVecteur(double factor, const VKMMathVector& direction,
                                           const VKMMathVector& reference, VKMMathVector& result) {
  // The length comes from the reference and the line from the direction: factor -1, direction (0,
  // 2, 0) and reference (3, 0, 0) give (0, -3, 0).
  result = factor * reference.Norm() * direction.Normalized();
}
