/*
 * Collects points, boundary edges and internal curves in one `State`, and turns them into a
 * trimmed NURBS face and its body on `Run`. The adders check their input, store it with angles
 * converted from degrees to radians, and refuse it through their return value. `Run` works on
 * copies of these constraints: it chains the boundary into a loop, lays everything out over a
 * start surface, fits, traces each side and builds the face. The getters only read the result of
 * the last `Run`. A p-curve can be attached only after its boundary edge has been added, while the
 * other inputs may come in any order before `Run`.
 */
#include "platform/modeler/filling/VKMIPGMFilling.h"

#include <algorithm>

#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/plain/AnalyticSurface.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/filling/VKMCContactDerivative.h"
#include "platform/modeler/filling/internal/FillFace.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

using vkm::GuideCurve;

namespace {

constexpr int kAccepted = 0, kRefused = 1;
constexpr int kLeastDegree = 3, kMostDegree = 15;
constexpr int kMostSpans = 1024;
constexpr int kLeastTension = 2, kMostTension = 6;
// A share of the extent of the points, added at both ends of each direction.
constexpr double kPlaneMargin = 0.1;
constexpr int kAnchorSteps = 256;

/// In degrees: no argument gives one for internal curves.
constexpr double kInternalAngleTolerance = 1;

// NaN fails the first comparison and infinity the second test, so neither can become a weight in
// the fit.
bool IsTolerance(double value) { return value > 0 && std::isfinite(value); }

int ClampedDegree(int degree) { return std::clamp(degree, kLeastDegree, kMostDegree); }

struct StartPlane {
  vkm::AnalyticSurface surface;
  VKMSurLimits limits;
};

/// Empty when the points lie on one line.
std::optional<StartPlane> PrincipalPlane(const std::vector<VKMMathPoint>& points,
                                         double resolution) {
  const vkm::PrincipalAxes axes = vkm::FindPrincipalAxes(points);
  // The second spread measures how far the points leave their main axis. At or below the
  // resolution they determine no plane, since any plane through the line would do.
  if (!axes.isValid || axes.spreads[1] <= resolution) return std::nullopt;
  VKMSurLimits limits;
  for (const int direction : {0, 1}) {
    const auto along = [&](const VKMMathPoint& point) {
      return Dot(point - axes.center, axes.axes[direction]);
    };
    // The projection only steers the comparison: `minmax` returns the extreme points themselves,
    // so `along` has to be applied to them again.
    const auto [low, high] = std::ranges::minmax(points, {}, along);
    const VKMCrvLimits extent(along(low), along(high));
    // Coordinates from -2 to 8 have an extent of 10, and give limits of -3 and 9.
    limits[direction] = {extent.At(-kPlaneMargin), extent.At(1 + kPlaneMargin)};
  }
  return StartPlane{vkm::AnalyticSurface::Plane(axes.Plane()), limits};
}

}  // namespace

struct VKMIPGMFilling::State {
  struct InternalCurve {
    GuideCurve guide;
    // Takes effect in `GatherConstraints`, so points added after the curve still count.
    bool weighsLikePoints;
  };

  struct Result {
    VKMFace* face = nullptr;
    VKMBody* body = nullptr;
    // The three measures stay at -1 until a run succeeds, which tells a missing result from a
    // perfect fit of 0.
    double gap = -1;
    double angle = -1;
    double deviation = -1;
  };

  /// What a host's filling would read.
  struct HostSettings {
    int effort = 0;
    int mode = 0;
    std::array<double, 2> boundaryTolerances{};
    TriangulationFunction triangulate = nullptr;
  };

  // Takes an optional so that the adders can pass on a failed guide as it is: an empty one is
  // refused here and leaves the boundary unchanged.
  int AddBoundary(std::optional<GuideCurve> guide) {
    if (!guide) return kRefused;
    boundary.push_back(std::move(*guide));
    return kAccepted;
  }

  std::optional<GuideCurve> TangentGuide(VKMEdge* edge, const VKMFace* support, int continuity,
                                         double tolerance, double degrees) const {
    auto guide = GuideCurve::FromEdge(edge, tolerance, resolution);
    // Below continuity 1 the guide constrains position only, so the support may be null and the
    // angle is not checked. From 1 on, a missing support, a bad angle or a failure to take normals
    // refuses the whole edge instead of falling back to position.
    if (!guide || continuity < 1) return guide;
    if (!support || !IsTolerance(degrees) || !guide->TakeNormals(*support)) return std::nullopt;
    guide->angleTolerance = degrees * VKMDegreeToRadian;
    return guide;
  }

  vkm::FillConstraints GatherConstraints() const {
    vkm::FillConstraints constraints{points, vkm::ChainIntoLoop(boundary), {}};
    // Anchors hold parameters of one particular surface and mean nothing on another. They are
    // compared with the start surface here and not when they are set, so `SetBoundaryPCurve` and
    // `SetInitialSurface` may be called in either order.
    for (GuideCurve& guide : constraints.loop)
      if (guide.anchorSurface != static_cast<VKMSurface*>(start)) guide.anchors.clear();
    for (const auto& [guide, weighsLikePoints] : internalCurves) {
      constraints.innerCurves.push_back(guide);
      // Changes the copy only, so the stored curve keeps its own tolerance for later runs. The
      // first point's tolerance stands for them all; without points the curve keeps its own.
      if (weighsLikePoints && !points.empty())
        constraints.innerCurves.back().tolerance = points.front().tolerance;
    }
    return constraints;
  }

  std::optional<vkm::FillFit> Fit(vkm::FillConstraints& constraints) const {
    // Without a limit for each direction, a total of 64 gives 8 + 1 = 9 spans across, and a total
    // of 60 gives 7 + 1 = 8.
    const int spansAcross = settings.spans ? std::ranges::max(*settings.spans)
                                           : static_cast<int>(std::sqrt(settings.totalSpans)) + 1;
    const auto fitFrom = [&](const vkm::ParametricSurface& surface, const VKMSurLimits& limits) {
      const auto layout = vkm::LayOut(constraints, surface, limits, spansAcross);
      return layout ? vkm::FitFilling(surface, *layout, settings, resolution) : std::nullopt;
    };
    if (start) return fitFrom(*start, start->GetLimits());
    const auto plane = PrincipalPlane(vkm::OutlineOf(constraints), resolution);
    return plane ? fitFrom(plane->surface, plane->limits) : std::nullopt;
  }

  // Relies on `filled.edges` having the order of `loop`. A side without a source edge, such as a
  // bridge over a gap, is reported with an empty origin and adds nothing to the origins of the
  // face.
  static void Report(VKMHWBJournalList& journal, const std::vector<GuideCurve>& loop,
                     const vkm::FilledFace& filled) {
    VKMListPtrVKMGeometry all;
    for (size_t i = 0; i < loop.size(); ++i) {
      VKMListPtrVKMGeometry origin;
      if (loop[i].source) origin.Append(loop[i].source);
      journal.ReportCreation(origin, filled.edges[i]);
      all.Append(origin);
    }
    journal.ReportCreation(all, filled.face);
  }

  double resolution = 0;
  bool writesJournal = false;
  vkm::FillSettings settings;
  HostSettings host;
  std::vector<vkm::FillSample> points;
  std::vector<GuideCurve> boundary;
  std::vector<InternalCurve> internalCurves;
  VKMSurface_var start;
  Result result;
};

VKMIPGMFilling::VKMIPGMFilling(VKMGeoFactory& factory, VKMTopData* data)
    : VKMTopOperator(&factory, data), _state(std::make_unique<State>()) {
  _state->resolution = factory.GetResolution();
}

VKMIPGMFilling::~VKMIPGMFilling() = default;

void VKMIPGMFilling::SetJournalMode() { _state->writesJournal = true; }

void VKMIPGMFilling::SetTension(short tension, int, bool, bool) {
  // The explicit `int` is needed because `tension` is a short and the bounds are ints, from which
  // no common type would be deduced.
  _state->settings.tension = std::clamp<int>(tension, kLeastTension, kMostTension);
}

void VKMIPGMFilling::SetSpansAndDegree(int totalSpans, short maxDegree) {
  _state->settings.degrees.fill(ClampedDegree(maxDegree));
  _state->settings.totalSpans = std::clamp(totalSpans, 1, kMostSpans);
  // Drops limits set for each direction, which `Fit` would otherwise prefer to the new total. Of
  // the two span setters, the last call wins.
  _state->settings.spans.reset();
}

void VKMIPGMFilling::SetSpansAndDegrees(int spansU, int spansV, short degreeU, short degreeV) {
  const std::array spans{std::clamp(spansU, 1, kMostSpans), std::clamp(spansV, 1, kMostSpans)};
  // Both counts shrink by the same factor, which keeps their ratio while the product comes under
  // the limit. For 100 by 50 the share is sqrt(1024 / 5000), about 0.4525, which gives 45 by 22,
  // or 990 in total. The cap of 1 keeps smaller requests from growing. Clamping first also keeps
  // the product within an int.
  const double share = std::min(1.0, std::sqrt(double{kMostSpans} / (spans[0] * spans[1])));
  const auto limit = [&](int count) { return std::max(1, static_cast<int>(share * count)); };
  _state->settings.degrees = {ClampedDegree(degreeU), ClampedDegree(degreeV)};
  _state->settings.spans = {limit(spans[0]), limit(spans[1])};
  _state->settings.totalSpans = limit(spans[0]) * limit(spans[1]);
}

void VKMIPGMFilling::SetEffort(int effort) { _state->host.effort = effort; }

void VKMIPGMFilling::SetMode(int mode) { _state->host.mode = mode; }

void VKMIPGMFilling::SetGlobalBoundaryTolerances(double angle, double second) {
  _state->host.boundaryTolerances = {angle, second};
}

void VKMIPGMFilling::SetTriangulationFunction(TriangulationFunction function) {
  _state->host.triangulate = function;
}

int VKMIPGMFilling::AddPoint(const VKMPoint* point, double tolerance) {
  if (!point || !point->GetMathPoint().IsFinite() || !IsTolerance(tolerance)) return kRefused;
  _state->points.push_back({point->GetMathPoint(), tolerance});
  return kAccepted;
}

int VKMIPGMFilling::AddPointWithNormal(const VKMPoint* point, const double* normal,
                                       double tolerance, bool, double angleTolerance) {
  if (!normal || !IsTolerance(angleTolerance)) return kRefused;
  const VKMMathVector direction(normal);
  if (!direction.IsFinite() || direction.IsZero()) return kRefused;
  // This comes after the checks of the normal because it stores the point: a later refusal would
  // leave a point without its normal behind. Once it succeeds, `back()` is the point just added.
  if (AddPoint(point, tolerance) != kAccepted) return kRefused;
  _state->points.back().normal = direction.Normalized();
  _state->points.back().angleTolerance = angleTolerance * VKMDegreeToRadian;
  return kAccepted;
}

int VKMIPGMFilling::AddPowerCloud(const VKMPowerCloudOfPoints* cloud, double tolerance, double) {
  if (!cloud || !IsTolerance(tolerance)) return kRefused;
  // The whole cloud is checked before its first point is stored, so a refused cloud adds nothing.
  // An empty cloud is accepted.
  if (!std::ranges::all_of(cloud->GetPoints(), &VKMMathPoint::IsFinite)) return kRefused;
  for (const VKMMathPoint& point : cloud->GetPoints()) _state->points.push_back({point, tolerance});
  return kAccepted;
}

int VKMIPGMFilling::AddBoundaryInPosition(VKMEdge* edge, bool, double tolerance, bool outlineOnly) {
  auto guide = GuideCurve::FromEdge(edge, tolerance, _state->resolution);
  if (guide) guide->isImposed = !outlineOnly;
  return _state->AddBoundary(std::move(guide));
}

int VKMIPGMFilling::AddBoundaryInTangency(VKMEdge* edge, const VKMFace* support, short continuity,
                                          double tolerance, bool, double angleTolerance) {
  return _state->AddBoundary(
      _state->TangentGuide(edge, support, continuity, tolerance, angleTolerance));
}

int VKMIPGMFilling::AddContactConstraint(VKMEdge* edge, VKMCContactDerivative* contact, bool,
                                         double tolerance, bool outlineOnly) {
  auto guide = GuideCurve::FromEdge(edge, tolerance, _state->resolution);
  if (!guide || !contact || !guide->TakeNormals(*contact)) return kRefused;
  double degrees = 0;
  // The tolerance is read once, at the middle of the edge, and holds for its whole length. Since
  // `degrees` starts at 0, a contact that reports success without setting it is refused as well.
  if (contact->ToleranceG1(guide->GetRange().At(0.5), &degrees) != 0 || !IsTolerance(degrees))
    return kRefused;
  guide->angleTolerance = degrees * VKMDegreeToRadian;
  guide->isImposed = !outlineOnly;
  return _state->AddBoundary(std::move(guide));
}

void VKMIPGMFilling::SetBoundaryPCurve(const VKMEdge* edge, const VKMPCurve* curve,
                                       const VKMCrvLimits& limits) {
  // Finds the first boundary guide made from this edge. An unknown edge, a null curve or limits
  // without extent end the call silently, and earlier anchors stay.
  const auto guide = std::ranges::find(_state->boundary, edge, &GuideCurve::source);
  if (guide == _state->boundary.end() || !curve || !vkm::HasExtent(limits)) return;
  guide->anchorSurface = curve->GetSurface();
  guide->anchors.clear();
  // Pairs points in space with their surface parameters, so the p-curve needs no parameter in
  // common with the edge.
  for (const double t : vkm::EvenKnots(limits, kAnchorSteps))
    guide->anchors.push_back({curve->EvalPoint(t), curve->EvalSurParam(t)});
}

int VKMIPGMFilling::AddInternalCurvesInTangency(std::span<VKMEdge* const> edges,
                                                std::span<VKMFace* const> faces,
                                                std::span<const int> continuities,
                                                std::span<const double> tolerances) {
  // Longer lists are accepted and their surplus ignored; a shorter one refuses the call before any
  // curve is added.
  if (std::min({faces.size(), continuities.size(), tolerances.size()}) < edges.size())
    return kRefused;
  int status = kAccepted;
  for (size_t i = 0; i < edges.size(); ++i) {
    if (auto guide = _state->TangentGuide(edges[i], faces[i], continuities[i], tolerances[i],
                                          kInternalAngleTolerance))
      _state->internalCurves.push_back({std::move(*guide), false});
    else
      status = kRefused;
  }
  return status;
}

int VKMIPGMFilling::AddInternalCurvesInPosition(std::span<VKMEdge* const> edges,
                                                std::span<const int> flags,
                                                std::span<const double> tolerances) {
  if (std::min(flags.size(), tolerances.size()) < edges.size()) return kRefused;
  int status = kAccepted;
  for (size_t i = 0; i < edges.size(); ++i) {
    if (auto guide = GuideCurve::FromEdge(edges[i], tolerances[i], _state->resolution))
      _state->internalCurves.push_back({std::move(*guide), flags[i] != 0});
    else
      status = kRefused;
  }
  return status;
}

// Passing null goes back to the principal plane.
void VKMIPGMFilling::SetInitialSurface(VKMSurface* surface, bool) { _state->start = surface; }

int VKMIPGMFilling::Run() {
  // Cleared first, so that an early return or an exception leaves no result of an earlier run
  // behind.
  _state->result = {};
  vkm::FillConstraints constraints = _state->GatherConstraints();
  const std::optional<vkm::FillFit> fit = _state->Fit(constraints);
  if (!fit) return 1;

  std::vector<vkm::PlainCurve> traces;
  // Trace i must belong to side i, as the face is built from both lists together. Without a
  // boundary both are empty.
  for (int i = 0; i < std::ssize(constraints.loop); ++i)
    traces.push_back(vkm::TraceOfSide(*fit, i, constraints.loop[i], _state->resolution));
  const vkm::FilledFace filled =
      vkm::BuildFilledFace(*GetFactory(), fit->surface, constraints.loop, traces);
  if (!filled.face) return 1;

  double deviation = 0;
  // Measured at the parameters the fit used for each point, so the true distance to the surface
  // can be smaller but not larger.
  for (const vkm::FillSample& sample : fit->layout.points)
    deviation = std::max(deviation, fit->surface.EvalPoint(sample.at).DistanceTo(sample.point));
  VKMBody* body = vkm::BuildShellBody(*GetFactory(), {{filled.face, vkm::kForward}});
  ApplyFreezeMode(body);
  if (_state->writesJournal && GetTopData() && GetTopData()->GetJournal())
    State::Report(*GetTopData()->GetJournal(), constraints.loop, filled);
  // Set last, so that an exception in any step above leaves the getters without a result.
  _state->result = {filled.face, body, filled.error.distance,
                    filled.error.angle * VKMRadianToDegree, deviation};
  return 0;
}

double VKMIPGMFilling::GetMaxG0Error() const { return _state->result.gap; }

double VKMIPGMFilling::GetMaxG1Error() const { return _state->result.angle; }

double VKMIPGMFilling::GetFittingDeviation() const { return _state->result.deviation; }

VKMFace* VKMIPGMFilling::GetResultFace() const { return _state->result.face; }

VKMBody* VKMIPGMFilling::GetResult() const { return _state->result.body; }

VKMIPGMFilling* VKMPGMCreateFilling(VKMGeoFactory* factory, VKMTopData* data) {
  return factory ? new VKMIPGMFilling(*factory, data) : nullptr;
}

VKMPowerCloudOfPoints* CreatePowerCloudOfPoints(int count, const double* xyz, double) {
  // A count of 0 is valid even with null coordinates, and gives an empty cloud.
  if (count < 0 || (count > 0 && !xyz)) return nullptr;
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < count; ++i, xyz += 3) points.emplace_back(xyz[0], xyz[1], xyz[2]);
  return new VKMPowerCloudOfPoints(std::move(points));
}
