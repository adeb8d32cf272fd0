/*
 * Fits a plane, sphere, cylinder, cone or general quadric to borrowed points, optionally dropping
 * outliers, and answers from the one result held. Each Best method builds a fitter over the points
 * and hands its answer to State::Keep, which replaces the held result even with nothing. A general
 * quadric gives coefficients, values and gradients at once, but its elements and errors only after
 * RecognizeQuadric. The points are not copied, so the caller's array must stay alive and unchanged
 * while this object or a copy of it still fits.
 */
#include "VKMCldQuadricOper.h"

#include <tuple>

#include "fitting/algebraic/QuadricFit.h"
#include "platform/math/VKMMathPlane.h"

using vkm::QuadricFit;
using vkm::QuadricFitter;
using Result = QuadricFitter::Result;

namespace {

// A mean distance, in the units of the points.
constexpr double kDefaultCoplanarity = 0.001;
constexpr int kMaxEliminationPasses = 20;
// At least two thirds of the points must survive elimination. Of 300, keeping 200 passes and
// keeping 199 fails, since 1.5 * 199 is 298.5.
constexpr double kMostPointsPerKept = 1.5;
constexpr double kSteadyDeviation = 1e-12;

// Fits with no type in mind, then takes the best primitive. Either step may fail, and the answer
// is then none.
Result RecognizedQuadric(const QuadricFitter& fitter, double coplanarity) {
  const Result general = fitter.General(coplanarity);
  return general ? fitter.Recognized(*general) : std::nullopt;
}

/// Clears the byte of each point farther than `limit`, and answers how many are still kept.
int Reject(std::span<const float> xyz, const QuadricFit& fit, double limit, unsigned char* keep) {
  // Bytes are cleared but never set, so a point once rejected stays out of later passes. The sum
  // is a count only because the caller fills the bytes with 1.
  int keptCount = 0;
  for (std::size_t i = 0; i < xyz.size() / 3; ++i) {
    if (keep[i] && std::abs(fit.Distance(VKMMathPoint(&xyz[3 * i]))) > limit) keep[i] = 0;
    keptCount += keep[i];
  }
  return keptCount;
}

}  // namespace

// Copying this copies the result and the tolerance, but both copies look at the same coordinates.
struct VKMCldQuadricOper::State {
  int Count() const { return static_cast<int>(xyz.size() / 3); }
  QuadricFitter Fitter() const { return QuadricFitter(xyz); }

  bool Keep(const Result& result) {
    fit = result;
    return fit.has_value();
  }

  // Reads the general quadric as the given type even if another primitive would fit better, unlike
  // recognition, which compares them.
  Result GeneralAs(Type type) const {
    const QuadricFitter fitter = Fitter();
    const Result general = fitter.General(coplanarity);
    return general ? fitter.ReadAs(type, *general) : std::nullopt;
  }

  /// Whether the result is of this type and has its elements.
  bool Is(Type type) const { return fit && fit->errors && fit->type == type; }

  std::span<const float> xyz;
  double coplanarity = kDefaultCoplanarity;
  Result fit;
};

VKMCldQuadricOper::VKMCldQuadricOper(int count, const float* xyz)
    : _state(std::make_unique<State>()) {
  // A null array or a count below 1 leaves the span empty. The cast comes before the product,
  // since 3 * 1,000,000,000 would overflow an int.
  if (xyz && count > 0) _state->xyz = {xyz, 3 * static_cast<std::size_t>(count)};
}

VKMCldQuadricOper::VKMCldQuadricOper(const VKMCldQuadricOper& other)
    : _state(std::make_unique<State>(*other._state)) {}

VKMCldQuadricOper& VKMCldQuadricOper::operator=(const VKMCldQuadricOper& other) {
  *_state = *other._state;
  return *this;
}

VKMCldQuadricOper::~VKMCldQuadricOper() = default;

void VKMCldQuadricOper::Reset() {
  _state->coplanarity = kDefaultCoplanarity;
  _state->fit.reset();
}

void VKMCldQuadricOper::SetCoPlanarite(double tolerance) { _state->coplanarity = tolerance; }

// The plane of least squared distance passes through the barycentre, so fixing that point costs no
// accuracy.
bool VKMCldQuadricOper::BestPlane() { return BestPlane(_state->Fitter().Barycentre()); }

bool VKMCldQuadricOper::BestPlane(const VKMMathPoint& point) {
  return _state->Keep(_state->Fitter().PlaneThrough(point));
}

// For a fixed normal, the plane through the barycentre has the least sum of squared distances.
bool VKMCldQuadricOper::BestPlane(const VKMMathVector& normal) {
  return BestPlane(_state->Fitter().Barycentre(), normal);
}

bool VKMCldQuadricOper::BestPlane(const VKMMathPoint& point, const VKMMathVector& normal) {
  return _state->Keep(_state->Fitter().Plane(point, normal));
}

bool VKMCldQuadricOper::BestSphere() { return _state->Keep(_state->Fitter().Sphere()); }

bool VKMCldQuadricOper::BestSphere(const VKMMathPoint& centre) {
  return _state->Keep(_state->Fitter().SphereAbout(centre));
}

bool VKMCldQuadricOper::BestSphere(double radius) {
  return _state->Keep(_state->Fitter().SphereOfRadius(radius));
}

// A radius that is zero, negative or NaN counts as a failed fit and clears the held result as
// well.
bool VKMCldQuadricOper::BestSphere(const VKMMathPoint& centre, double radius) {
  return _state->Keep(radius > 0 ? _state->Fitter().Sphere(centre, radius) : std::nullopt);
}

bool VKMCldQuadricOper::UltraSphere() { return _state->Keep(_state->Fitter().RefinedSphere()); }

// The refinement needs a start, which is the cylinder read from the general quadric. If none can
// be read, the fit fails without trying another start.
bool VKMCldQuadricOper::BestCylinder() {
  const Result start = _state->GeneralAs(kCylinder);
  return _state->Keep(start ? _state->Fitter().RefinedCylinder(*start) : std::nullopt);
}

bool VKMCldQuadricOper::BestCylinder(const VKMMathVector& axis) {
  return _state->Keep(_state->Fitter().CylinderAlong(axis));
}

bool VKMCldQuadricOper::BestCylinder(const VKMMathVector& axis, double radius) {
  return _state->Keep(_state->Fitter().CylinderAlong(axis, radius));
}

bool VKMCldQuadricOper::BestCylinder(const VKMMathPoint& axisPoint, const VKMMathVector& axis) {
  return _state->Keep(_state->Fitter().CylinderAbout(axisPoint, axis));
}

bool VKMCldQuadricOper::BestCylinder(const VKMMathPoint& axisPoint, const VKMMathVector& axis,
                                     double radius) {
  return _state->Keep(radius > 0 ? _state->Fitter().Cylinder(axisPoint, axis, radius)
                                 : std::nullopt);
}

// Read straight from the general quadric, with no refinement as for the cylinder.
bool VKMCldQuadricOper::BestCone() { return _state->Keep(_state->GeneralAs(kCone)); }

bool VKMCldQuadricOper::BestSurfacicQuadric() {
  return _state->Keep(_state->Fitter().General(_state->coplanarity));
}

// A failure leaves the general quadric in place, so its coefficients and gradient stay available.
// A result with errors already has its elements and is not fitted again.
bool VKMCldQuadricOper::RecognizeQuadric() {
  if (!_state->fit) return false;
  if (_state->fit->errors) return true;
  const Result recognized = _state->Fitter().Recognized(*_state->fit);
  return recognized && _state->Keep(recognized);
}

// Fits, rejects points farther than `factor` deviations, and fits the rest again. With a factor of
// 3 and a deviation of 0.1, points beyond 0.3 go. `keep` needs a byte for each point and ends with
// 1 for those still in use. Without it the answer is false, though the fit to all the points is
// held by then.
bool VKMCldQuadricOper::BestEliminationQuadric(double factor, unsigned char* keep) {
  // Written this way round so that NaN is refused too.
  if (!(factor > 0)) return false;
  State& state = *_state;
  // A typed result already held, such as one from BestPlane, is the start. Later passes recognise
  // afresh and may settle on another type.
  if (!state.fit || state.fit->type == kNone) BestSurfacicQuadric();
  if (!RecognizeQuadric()) return state.Keep(std::nullopt);
  if (!keep) return false;

  std::fill_n(keep, state.Count(), 1);
  for (int pass = 0; pass < kMaxEliminationPasses; ++pass) {
    // A copy, because Keep overwrites the held fit before the two are compared.
    const vkm::FitErrors before = *state.fit->errors;
    // A perfect fit gives a limit of zero, which would reject points for mere rounding.
    if (before.Deviation() == 0) break;
    const int keptCount = Reject(state.xyz, *state.fit, factor * before.Deviation(), keep);
    // Compared with the full count, not that of the last pass, so slow losses over many passes are
    // caught too.
    if (state.Count() > kMostPointsPerKept * keptCount) return state.Keep(std::nullopt);
    if (!state.Keep(RecognizedQuadric(QuadricFitter(state.xyz, keep), state.coplanarity))) {
      return false;
    }
    const vkm::FitErrors& after = *state.fit->errors;
    const bool isSteady = std::abs(after.Deviation() - before.Deviation()) < kSteadyDeviation;
    // Stops once the deviation settles or the error no longer falls. The newest fit is held even
    // if its error rose, so it always matches the bytes in `keep`.
    if (isSteady || after.Rms() >= before.Rms()) break;
  }
  return true;
}

bool VKMCldQuadricOper::GetType(int& type) const {
  if (!_state->fit) return false;
  type = _state->fit->type;
  return true;
}

bool VKMCldQuadricOper::GetBarycentre(VKMMathPoint& barycentre) const {
  if (!_state->fit) return false;
  barycentre = _state->fit->barycentre;
  return true;
}

// Writes ten values for the polynomial in the points' own coordinates, whereas EvalQuadric and
// GetGradient use the one about the barycentre.
bool VKMCldQuadricOper::GetCoeff(double* coefficients) const {
  if (!_state->fit || !coefficients) return false;
  std::ranges::copy(_state->fit->absolute.Coefficients(), coefficients);
  return true;
}

bool VKMCldQuadricOper::GetErrors(double& maximum, double& mean, double& rms,
                                  double& deviation) const {
  if (!_state->fit || !_state->fit->errors) return false;
  _state->fit->errors->Write(maximum, mean, rms, deviation);
  return true;
}

bool VKMCldQuadricOper::GetPlane(VKMMathPoint& point, VKMMathVector& normal) const {
  if (!_state->Is(kPlane)) return false;
  point = _state->fit->point;
  normal = _state->fit->axis;
  return true;
}

bool VKMCldQuadricOper::GetFace(VKMMathPoint& corner1, VKMMathPoint& corner2, VKMMathPoint& corner3,
                                VKMMathPoint& corner4, VKMMathVector& normal) const {
  if (!_state->Is(kPlane)) return false;
  const QuadricFit& fit = *_state->fit;
  corner1 = fit.corners[0];
  corner2 = fit.corners[1];
  corner3 = fit.corners[2];
  corner4 = fit.corners[3];
  normal = fit.axis;
  return true;
}

bool VKMCldQuadricOper::GetSphere(VKMMathPoint& centre, double& radius) const {
  if (!_state->Is(kSphere)) return false;
  centre = _state->fit->point;
  radius = _state->fit->radius;
  return true;
}

bool VKMCldQuadricOper::GetCylinder(VKMMathPoint& point, VKMMathVector& axis, double& length,
                                    double& radius) const {
  if (!_state->Is(kCylinder)) return false;
  const QuadricFit& fit = *_state->fit;
  std::tie(point, axis, length, radius) = std::tie(fit.point, fit.axis, fit.length, fit.radius);
  return true;
}

// The three cone getters read the same stored cone, and `height` is the same length in each. This
// one describes it from its small end.
bool VKMCldQuadricOper::GetCone1(VKMMathPoint& point, VKMMathVector& axis, double& height,
                                 double& smallRadius, double& largeRadius) const {
  if (!_state->Is(kCone)) return false;
  const QuadricFit& fit = *_state->fit;
  std::tie(point, axis, height, smallRadius, largeRadius) =
      std::tie(fit.point, fit.axis, fit.length, fit.radius, fit.largeRadius);
  return true;
}

bool VKMCldQuadricOper::GetCone2(VKMMathPoint& apex, VKMMathVector& axis, double& height,
                                 double& halfAngle, double& smallRadius) const {
  if (!_state->Is(kCone)) return false;
  const QuadricFit& fit = *_state->fit;
  std::tie(apex, axis, height, halfAngle, smallRadius) =
      std::tie(fit.apex, fit.axis, fit.length, fit.halfAngle, fit.radius);
  return true;
}

bool VKMCldQuadricOper::GetCone3(VKMMathPoint& apex, VKMMathPoint& point, double& height,
                                 double& halfAngle, double& smallRadius) const {
  VKMMathVector axis;
  if (!GetCone2(apex, axis, height, halfAngle, smallRadius)) return false;
  point = _state->fit->point;
  return true;
}

// An algebraic value, not a distance. Offsets from the barycentre avoid the loss of digits that
// squaring large coordinates would bring.
bool VKMCldQuadricOper::EvalQuadric(const VKMMathPoint& point, double& value) const {
  if (!_state->fit) return false;
  value = _state->fit->relative.Value(point - _state->fit->barycentre);
  return true;
}

bool VKMCldQuadricOper::EvalQuadric(double x, double y, double z, double& value) const {
  return EvalQuadric({x, y, z}, value);
}

bool VKMCldQuadricOper::GetGradient(const VKMMathPoint& point, VKMMathVector& gradient) const {
  if (!_state->fit) return false;
  gradient = _state->fit->relative.Gradient(point - _state->fit->barycentre);
  return true;
}

bool VKMCldQuadricOper::GetGradient(double x, double y, double z, VKMMathVector& gradient) const {
  return GetGradient({x, y, z}, gradient);
}

bool VKMCldQuadricOper::GetCurvature(const VKMMathPoint& point, double& firstCurvature,
                                     double& secondCurvature, VKMMathVector& firstDirection,
                                     VKMMathVector& secondDirection, VKMMathVector& normal) const {
  VKMMathVector gradient;
  // There is no tangent plane where the gradient vanishes, as at a cone's apex or a sphere's
  // centre.
  if (!GetGradient(point, gradient) || !gradient.IsFinite() || gradient.Norm() < vkm::kVanishing) {
    return false;
  }
  const VKMMathPlane tangent(point, gradient);
  const VKMMathVector& u = tangent.GetFirstDirection();
  const VKMMathVector& v = tangent.GetSecondDirection();
  const auto bending = [&](const VKMMathVector& a, const VKMMathVector& b) {
    // The second derivatives within the tangent plane over the gradient's length. On xx + yy + zz
    // - 4 at (2,0,0) that is -2 / 4 = -0.5 in each direction. The sign follows the gradient, so
    // negating the polynomial would flip it.
    return -_state->fit->relative.Hessian(a, b) / gradient.Norm();
  };
  // The eigenvalues are the principal curvatures only because the two tangent directions are
  // perpendicular units.
  const vkm::Eigenpairs2D principal(bending(u, u), bending(u, v), bending(v, v));
  firstCurvature = principal.values[0];
  secondCurvature = principal.values[1];
  // The eigenvectors are components along u and v, and must be turned back into space.
  firstDirection = tangent.EvalVector(principal.vectors[0]);
  secondDirection = tangent.EvalVector(principal.vectors[1]);
  normal = tangent.GetNormal();
  return true;
}
