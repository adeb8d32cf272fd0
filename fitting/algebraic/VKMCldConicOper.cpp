/*
 * Flattens points into a plane frame once, then fits a line, circle, ellipse or general conic to
 * them and answers questions about the one result held. Each Best method builds a fitter over the
 * flattened points and replaces the held result, with nothing if the fit fails. Getters answer
 * false and leave their outputs alone when there is no result, or not one of the type asked for. A
 * result without errors has no elements yet, and RecognizeConic must run before they can be read.
 * Overloads that take space coordinates convert them through the frame and share the plane code.
 */
#include "VKMCldConicOper.h"

#include <vector>

#include "fitting/algebraic/ConicFit.h"

using vkm::ConicFit;
using vkm::InSpace;

namespace {

constexpr double kDefaultCollinearity = 1e-4;

}  // namespace

// Owns copies of the points, so the caller's array may go once the constructor returns, and copied
// operators are independent. The third row of `toFrame` is zero, which drops any offset from the
// plane. With directions (2,0,0) and (0,3,0) and origin (1,1,1), the point (5,7,9) becomes (4,6),
// and going back gives (5,7,1). The way back is a transpose, so it inverts the way in only for
// perpendicular directions.
struct VKMCldConicOper::State {
  template <class Real>
  State(int count, const Real* xyz, const VKMMathPoint& frameOrigin, const VKMMathVector& first,
        const VKMMathVector& second)
      : origin(frameOrigin),
        toFrame(VKMMath3x3Matrix::FromRows(first.Normalized(), second.Normalized(), {})) {
    // A frame without two directions would lay any points on a perfect line.
    if (!xyz || count < 1 || Cross(first.Rescaled(), second.Rescaled()).IsZero()) return;
    points.reserve(count);
    for (int i = 0; i < count; ++i) points.push_back(ToFrame(VKMMathPoint(xyz + 3L * i)));
  }

  // For directions and gradients: the origin is not subtracted, as it is for points. Rows count
  // from 1.
  VKMMathVector2D ToFrame(const VKMMathVector& vector) const {
    return {Dot(toFrame.GetRow(1), vector), Dot(toFrame.GetRow(2), vector)};
  }
  VKMMathPoint2D ToFrame(const VKMMathPoint& point) const {
    return VKMMathPoint2D(ToFrame(point - origin));
  }
  VKMMathVector ToSpace(const VKMMathVector2D& vector) const {
    return toFrame.Transposed() * InSpace(vector);
  }
  VKMMathPoint ToSpace(const VKMMathPoint2D& point) const {
    return origin + ToSpace(point.AsVector());
  }

  vkm::ConicFitter Fitter() const { return vkm::ConicFitter(points); }

  // Stores a failure too, so a failed fit does not leave an earlier result to be read by mistake.
  bool Keep(const std::optional<ConicFit>& result) {
    fit = result;
    return fit.has_value();
  }

  /// Whether the result is of this type and has its elements.
  bool Is(Type type) const { return fit && fit->errors && fit->type == type; }

  // The stored polynomial takes offsets from the barycentre, and this one takes frame coordinates.
  // With the barycentre at u = 3, the line u = 0 becomes u - 3 = 0. Callers must check that there
  // is a fit first.
  vkm::Quadric FramePolynomial() const {
    return fit->polynomial.Translated(InSpace(fit->barycentre.AsVector()));
  }

  VKMMathPoint origin;
  VKMMath3x3Matrix toFrame;
  std::vector<VKMMathPoint2D> points;
  double collinearity = kDefaultCollinearity;
  std::optional<ConicFit> fit;
};

VKMCldConicOper::VKMCldConicOper(int count, const double* xyz, const VKMMathPoint& origin,
                                 const VKMMathVector& first, const VKMMathVector& second,
                                 const VKMMathVector&)
    : _state(std::make_unique<State>(count, xyz, origin, first, second)) {}

VKMCldConicOper::VKMCldConicOper(int count, const float* xyz, const VKMMathPoint& origin,
                                 const VKMMathVector& first, const VKMMathVector& second,
                                 const VKMMathVector&)
    : _state(std::make_unique<State>(count, xyz, origin, first, second)) {}

VKMCldConicOper::VKMCldConicOper(const VKMCldConicOper& other)
    : _state(std::make_unique<State>(*other._state)) {}

VKMCldConicOper& VKMCldConicOper::operator=(const VKMCldConicOper& other) {
  *_state = *other._state;
  return *this;
}

// Defined here because State must be complete where it is deleted.
VKMCldConicOper::~VKMCldConicOper() = default;

// Keeps the points and the frame, so a new fit can follow at once.
void VKMCldConicOper::Reset() {
  _state->collinearity = kDefaultCollinearity;
  _state->fit.reset();
}

// Read only by BestConic, and without effect on a result already held.
void VKMCldConicOper::SetLinearite(double tolerance) { _state->collinearity = tolerance; }

bool VKMCldConicOper::BestLine() { return _state->Keep(_state->Fitter().Line()); }

bool VKMCldConicOper::BestCircle() { return _state->Keep(_state->Fitter().Circle()); }

bool VKMCldConicOper::BestCircle(const VKMMathPoint2D& centre) {
  return _state->Keep(_state->Fitter().CircleAbout(centre));
}

// A centre off the frame's plane is flattened onto it like the points.
bool VKMCldConicOper::BestCircle(const VKMMathPoint& centre) {
  return BestCircle(_state->ToFrame(centre));
}

bool VKMCldConicOper::BestCircle(double radius) {
  return _state->Keep(_state->Fitter().CircleOfRadius(radius));
}

bool VKMCldConicOper::BestEllipse() { return _state->Keep(_state->Fitter().Ellipse()); }

bool VKMCldConicOper::BestEllipse(const VKMMathVector2D& firstAxis) {
  return _state->Keep(_state->Fitter().EllipseAlong(firstAxis));
}

bool VKMCldConicOper::BestEllipse(const VKMMathVector& firstAxis) {
  return BestEllipse(_state->ToFrame(firstAxis));
}

bool VKMCldConicOper::BestConic() {
  return _state->Keep(_state->Fitter().General(_state->collinearity));
}

// Does nothing if the elements are there already. A failed recognition also discards the general
// conic, so its coefficients can no longer be read.
bool VKMCldConicOper::RecognizeConic() {
  const auto& fit = _state->fit;
  return fit && (fit->errors || _state->Keep(_state->Fitter().Recognized(*fit)));
}

// With equal semi-axes any direction serves as the first axis, so the frame's first direction is
// taken.
bool VKMCldConicOper::ForceCircleToEllipse() {
  if (!_state->Is(kCircle)) return false;
  const double radius = _state->fit->firstSemiAxis;
  return _state->Keep(_state->Fitter().Ellipse(_state->fit->centre, {1, 0}, radius, radius));
}

// Keeps the centre and averages the semi-axes, so 3 and 5 give a radius of 4. This is not a new
// fit to the points, and BestCircle may find another circle.
bool VKMCldConicOper::ForceEllipseToCircle() {
  if (!_state->Is(kEllipse)) return false;
  const ConicFit& fit = *_state->fit;
  const double radius = (fit.firstSemiAxis + fit.secondSemiAxis) / 2;
  return _state->Keep(_state->Fitter().Circle(fit.centre, radius));
}

bool VKMCldConicOper::GetType(int& type) const {
  if (!_state->fit) return false;
  type = _state->fit->type;
  return true;
}

// This lies in the frame's plane, even if the points did not.
bool VKMCldConicOper::GetBarycentre(VKMMathPoint& barycentre) const {
  if (!_state->fit) return false;
  barycentre = _state->ToSpace(_state->fit->barycentre);
  return true;
}

bool VKMCldConicOper::GetErrors(double& maximum, double& mean, double& rms,
                                double& deviation) const {
  if (!_state->fit || !_state->fit->errors) return false;
  _state->fit->errors->Write(maximum, mean, rms, deviation);
  return true;
}

bool VKMCldConicOper::GetLine(VKMMathPoint2D& point, VKMMathVector2D& direction) const {
  if (!_state->Is(kLine)) return false;
  point = _state->fit->centre;
  direction = _state->fit->firstAxis;
  return true;
}

bool VKMCldConicOper::GetLine(VKMMathPoint& point, VKMMathVector& direction) const {
  if (!_state->Is(kLine)) return false;
  point = _state->ToSpace(_state->fit->centre);
  direction = _state->ToSpace(_state->fit->firstAxis);
  return true;
}

bool VKMCldConicOper::GetCircle(VKMMathPoint2D& centre, double& radius) const {
  if (!_state->Is(kCircle)) return false;
  centre = _state->fit->centre;
  radius = _state->fit->firstSemiAxis;
  return true;
}

bool VKMCldConicOper::GetCircle(VKMMathPoint& centre, double& radius) const {
  VKMMathPoint2D inFrame;
  if (!GetCircle(inFrame, radius)) return false;
  centre = _state->ToSpace(inFrame);
  return true;
}

bool VKMCldConicOper::GetEllipse(VKMMathPoint2D& centre, double& firstSemiAxis,
                                 double& secondSemiAxis, double& angle, VKMMathVector2D& firstAxis,
                                 VKMMathVector2D& secondAxis) const {
  if (!_state->Is(kEllipse)) return false;
  const ConicFit& fit = *_state->fit;
  // Either semi-axis may be the longer, and sorting them keeps the ratio within what acos accepts.
  // The two names are references into the held fit, so they must not outlive it.
  const auto [shorter, longer] = std::minmax(fit.firstSemiAxis, fit.secondSemiAxis);
  centre = fit.centre;
  firstSemiAxis = fit.firstSemiAxis;
  secondSemiAxis = fit.secondSemiAxis;
  // The tilt, in radians, at which a circle of the longer semi-axis would look like this ellipse:
  // semi-axes 10 and 5 give acos(0.5), about 1.047, and a circle gives 0.
  angle = std::acos(shorter / longer);
  firstAxis = fit.firstAxis;
  secondAxis = fit.secondAxis;
  return true;
}

bool VKMCldConicOper::GetEllipse(VKMMathPoint& centre, double& firstSemiAxis,
                                 double& secondSemiAxis, double& angle, VKMMathVector& firstAxis,
                                 VKMMathVector& secondAxis) const {
  VKMMathPoint2D inFrame;
  VKMMathVector2D first, second;
  if (!GetEllipse(inFrame, firstSemiAxis, secondSemiAxis, angle, first, second)) return false;
  centre = _state->ToSpace(inFrame);
  firstAxis = _state->ToSpace(first);
  secondAxis = _state->ToSpace(second);
  return true;
}

// Writes six values, for 1, u, v, uu, vv and uv, in coordinates from the frame's origin. Terms in
// w have no meaning in the plane and are left out.
bool VKMCldConicOper::GetCoefficients2D(double* coefficients) const {
  if (!_state->fit || !coefficients) return false;
  const auto [one, u, v, w, uu, vv, ww, uv, uw, vw] = _state->FramePolynomial().Coefficients();
  std::ranges::copy(std::array{one, u, v, uu, vv, uv}, coefficients);
  return true;
}

bool VKMCldConicOper::GetCoefficients3D(double* coefficients) const {
  if (!_state->fit || !coefficients) return false;
  const vkm::Quadric inFrame = _state->FramePolynomial();
  const VKMMath3x3Matrix toSpace = _state->toFrame.Transposed();
  // Substitutes frame = toFrame * (p - origin) into the polynomial. The turn comes first because
  // the origin is given in space coordinates. For u - 3 with the first direction along y and the
  // origin at (0,2,0), the turn gives y - 3 and the shift y - 5. Ten values are written, and the
  // polynomial does not change along the plane's normal.
  const vkm::Quadric turned{inFrame.constant, toSpace * inFrame.linear,
                            toSpace * inFrame.quadratic * _state->toFrame};
  std::ranges::copy(turned.Translated(_state->origin.AsVector()).Coefficients(), coefficients);
  return true;
}

// The algebraic value, zero on the conic, and not a distance. Working from the barycentre keeps
// the numbers small when the points lie far from the origin.
bool VKMCldConicOper::EvalConic(double u, double v, double& value) const {
  const auto& fit = _state->fit;
  if (!fit) return false;
  value = fit->polynomial.Value(InSpace(VKMMathPoint2D(u, v) - fit->barycentre));
  return true;
}

bool VKMCldConicOper::EvalConic(const VKMMathPoint& point, double& value) const {
  const VKMMathPoint2D inFrame = _state->ToFrame(point);
  return EvalConic(inFrame.x, inFrame.y, value);
}

bool VKMCldConicOper::EvalConic(double x, double y, double z, double& value) const {
  return EvalConic(VKMMathPoint(x, y, z), value);
}

bool VKMCldConicOper::GetGradient(const VKMMathPoint2D& point, VKMMathVector2D& gradient) const {
  const auto& fit = _state->fit;
  if (!fit) return false;
  const VKMMathVector found = fit->polynomial.Gradient(InSpace(point - fit->barycentre));
  gradient = {found.x, found.y};
  return true;
}

// The result lies in the frame's plane, with no part along its normal.
bool VKMCldConicOper::GetGradient(const VKMMathPoint& point, VKMMathVector& gradient) const {
  VKMMathVector2D inFrame;
  if (!GetGradient(_state->ToFrame(point), inFrame)) return false;
  gradient = _state->ToSpace(inFrame);
  return true;
}

bool VKMCldConicOper::GetGradient(double x, double y, double z, VKMMathVector& gradient) const {
  return GetGradient(VKMMathPoint(x, y, z), gradient);
}

bool VKMCldConicOper::GetCurvature(const VKMMathPoint2D& point, double& curvature) const {
  VKMMathVector2D gradient;
  // The gradient vanishes at an ellipse's centre or where two lines cross, and the division below
  // would have no meaning there.
  if (!point.IsFinite() || !GetGradient(point, gradient) || gradient.Norm() <= vkm::kVanishing) {
    return false;
  }
  const VKMMathVector tangent = InSpace(gradient.Normalized().Perpendicular());
  // Curvature of the level curve through the point, which is the conic itself only if the point is
  // on it. On uu + vv - 4 at (2,0) the gradient's length is 4 and the second derivative along the
  // tangent 2, which gives -0.5. Scaling the polynomial changes nothing, but reversing its sign
  // reverses the curvature's.
  curvature = -_state->fit->polynomial.Hessian(tangent, tangent) / gradient.Norm();
  return true;
}

bool VKMCldConicOper::GetCurvature(const VKMMathPoint& point, double& curvature) const {
  return GetCurvature(_state->ToFrame(point), curvature);
}

bool VKMCldConicOper::GetCurvature(double x, double y, double z, double& curvature) const {
  return GetCurvature(VKMMathPoint(x, y, z), curvature);
}
