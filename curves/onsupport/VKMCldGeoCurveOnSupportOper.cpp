/*
 * Keeps the points, constraints and settings of a curve on a support, and has BuildCurve make a
 * body from them. Setters write into one sketch, which Run hands over whole, so a change reaches
 * the curve only at the next Run. SetSupport has to succeed before Run, which fails without a
 * usable binding. Points are numbered from 1, and access to a point by its number goes through one
 * range check that throws.
 */
#include "VKMCldGeoCurveOnSupportOper.h"

#include <algorithm>

#include "curves/onsupport/Construction.h"
#include "platform/cloud/VKMCldGenEntity.h"
#include "platform/topology/VKMBody.h"

using Oper = VKMCldGeoCurveOnSupportOper;
using Codes = VKMCldResErrorEnums;

namespace {

// A support with a diagonal of 500 gets a sag of 0.5.
constexpr double kSagPerDiagonal = 0.001;

/// The place that an index error names.
constexpr const char* kIndexErrorFile = "ProtectedInterfaces/VKMCldGeoCurveOnSupportOper";
constexpr int kIndexErrorLine = 195;

/// The step is the mean spacing of the points over the two main extents of the support.
void DeriveSagAndStep(const VKMCldGenEntity& support, vkm::onsupport::Sketch& sketch) {
  const VKMMathBox box = support.GetBoundingBox();
  // Without points or extent the sag and step stay as they were; this also keeps the division by
  // the point count below from meeting zero.
  if (support.GetPointCount() < 1 || box.IsEmpty()) return;
  auto extents = box.GetDiagonal().ToArray();
  // Ascending order puts the two largest extents at 1 and 2, and the thinnest drops out. Extents
  // of 100, 5 and 40 with 1000 points give a step of sqrt(40 * 100 / 1000) = 2.
  std::ranges::sort(extents);
  sketch.sag = kSagPerDiagonal * box.GetDiagonal().Norm();
  sketch.step = std::sqrt(extents[1] * extents[2] / support.GetPointCount());
}

template <class Value>
bool Set(Value& target, Value value) {
  // The constant true lets a setter assign and report success in one expression, after a check
  // joined by &&.
  target = value;
  return true;
}

template <class Number>
bool SetIfPositive(Number& setting, Number value) {
  // Zero, a negative value or NaN fails the comparison, and the setting keeps its former value.
  return value > 0 && Set(setting, value);
}

template <class Triple>
bool Read(Triple& target, const double* xyz) {
  return xyz && Set(target, Triple(xyz));
}

template <class Triple>
bool Write(const Triple& source, double* xyz) {
  if (xyz) source.CopyTo(xyz);
  return xyz != nullptr;
}

}  // namespace

struct Oper::State {
  // Gives up the body before the members are destroyed, so that a curve already handed out through
  // GetCurve does not go with the operator.
  ~State() { result.Keep(); }

  bool IsBound() const { return binding && binding->IsUsable(); }

  vkm::onsupport::Sketch sketch;
  std::optional<vkm::onsupport::Binding> binding;
  vkm::ScopedGeometry<VKMBody> result;
  Codes::ErrorCode status = Codes::NoError;
};

Oper::VKMCldGeoCurveOnSupportOper() : _state(std::make_unique<State>()) {}

Oper::VKMCldGeoCurveOnSupportOper(const Oper& other)
    : VKMBaseUnknown(other), _state(std::make_unique<State>()) {
  // The copy takes the sketch and the status but not the curve: its GetCurve has nothing to give
  // until it has run itself. The binding is built anew on the same support.
  const State& source = *other._state;
  _state->sketch = source.sketch;
  _state->status = source.status;
  if (source.IsBound()) {
    _state->binding.emplace(source.binding->GetSupport(), source.sketch.tolerance3D);
  }
}

Oper& Oper::operator=(const Oper& other) {
  // The copy is complete before the old state is replaced, so an exception while copying leaves
  // this operator as it was.
  if (this != &other) _state = std::move(Oper(other)._state);
  return *this;
}

Oper::~VKMCldGeoCurveOnSupportOper() = default;

bool Oper::SetSupport(VKMCldGenEntity* support) {
  if (!support) {
    _state->status = Codes::NullInput;
    return false;
  }
  // The former binding goes before the factory is checked, so a support without a factory leaves
  // the operator unbound. A null support returns earlier and leaves the former binding in place.
  _state->binding.reset();
  _state->status = support->GetFactory() ? Codes::NoError : Codes::NotInitialized;
  if (_state->status != Codes::NoError) return false;

  // Overwrites a sag or step set earlier when the support has points and a box that is not empty,
  // so SetSag and SetStep take lasting effect only after SetSupport.
  DeriveSagAndStep(*support, _state->sketch);
  _state->binding.emplace(*support, _state->sketch.tolerance3D);
  if (!_state->IsBound()) _state->binding.reset();
  return _state->IsBound();
}

// Points

Oper::S_PointOnSupport& Oper::PointAt(int index) const {
  // With three points, 1 to 3 pass while 0 and 4 throw; with none, every index throws. The
  // reference returned points into the vector, so it must not be held across AddPoint or
  // RemoveAllPoints.
  if (index < 1 || index > GetNbPoints()) {
    VKMError::Throw(VKMHWBIndexOutOfRangeError(index, 1, GetNbPoints() + 1), kIndexErrorFile,
                    kIndexErrorLine);
  }
  return _state->sketch.points[index - 1];
}

bool Oper::AddPoint(const double* point, const double* viewDirection, int& index) {
  S_PointOnSupport added;
  // Both are read into a local point first, so a null in either adds nothing and leaves the index
  // untouched.
  if (!Read(added.userPoint, point) || !Read(added.viewDirection, viewDirection)) return false;
  // Gives GetPointPosition an answer before the first run.
  added.position = added.userPoint;
  _state->sketch.points.push_back(added);
  return Set(index, GetNbPoints());
}

bool Oper::RemoveAllPoints() { return Set(_state->sketch.points, {}); }

int Oper::GetNbPoints() const { return static_cast<int>(_state->sketch.points.size()); }

bool Oper::SetPoint(int index, const double* point) {
  return Read(PointAt(index).userPoint, point);
}

bool Oper::GetPoint(int index, double* point) const {
  return Write(PointAt(index).userPoint, point);
}

bool Oper::SetViewDirection(int index, const double* direction) {
  return Read(PointAt(index).viewDirection, direction);
}

bool Oper::GetViewDirection(int index, double* direction) const {
  return Write(PointAt(index).viewDirection, direction);
}

bool Oper::GetPointPosition(int index, double* position) const {
  return Write(PointAt(index).position, position);
}

// This is the tangent of the result at the point, held apart from the one that
// SetTangentConstraint stores.
bool Oper::GetPointTangent(int index, double* tangent) const {
  return Write(PointAt(index).curveTangent, tangent);
}

bool Oper::GetPointParameter(int index, double& parameter) const {
  return Set(parameter, PointAt(index).parameter);
}

// Constraints

bool Oper::SetPassingThruConstraint(int index) { return Set(PointAt(index).isPassingThru, true); }

bool Oper::UnsetPassingThruConstraint(int index) {
  return Set(PointAt(index).isPassingThru, false);
}

bool Oper::GetPassingThruConstraint(int index, bool& isSet) const {
  return Set(isSet, PointAt(index).isPassingThru);
}

bool Oper::SetTangentConstraint(int index, const double* tangent, double norm) {
  S_PointOnSupport& point = PointAt(index);
  if (!Read(point.tangent, tangent)) return false;
  point.tangentNorm = norm;
  point.isTangentImposed = true;
  return true;
}

// Clears the flag alone: the vector and norm stay and GetTangentConstraint still returns them,
// whereas UnsetCurvatureConstraint zeroes its values too.
bool Oper::UnsetTangentConstraint(int index) { return Set(PointAt(index).isTangentImposed, false); }

bool Oper::GetTangentConstraint(int index, bool& isSet, double* tangent, double& norm) const {
  const S_PointOnSupport& point = PointAt(index);
  if (!Write(point.tangent, tangent)) return false;
  norm = point.tangentNorm;
  isSet = point.isTangentImposed;
  return true;
}

bool Oper::SetTangentToAdjust(int index) { return Set(PointAt(index).isTangentToAdjust, true); }

bool Oper::UnsetTangentToAdjust(int index) { return Set(PointAt(index).isTangentToAdjust, false); }

bool Oper::GetTangentToAdjust(int index, bool& isSet) const {
  return Set(isSet, PointAt(index).isTangentToAdjust);
}

bool Oper::SetCurvatureConstraint(int index, const double* vector, double value) {
  S_PointOnSupport& point = PointAt(index);
  if (!Read(point.curvatureVector, vector)) return false;
  point.curvatureValue = value;
  point.isCurvatureImposed = true;
  return true;
}

bool Oper::UnsetCurvatureConstraint(int index) {
  S_PointOnSupport& point = PointAt(index);
  point.curvatureVector = {};
  point.curvatureValue = 0;
  point.isCurvatureImposed = false;
  return true;
}

bool Oper::GetCurvatureConstraint(int index, bool& isSet, double* vector, double& value) const {
  const S_PointOnSupport& point = PointAt(index);
  if (!Write(point.curvatureVector, vector)) return false;
  value = point.curvatureValue;
  isSet = point.isCurvatureImposed;
  return true;
}

bool Oper::UnsetAllConstraints(int index) {
  return UnsetPassingThruConstraint(index) && UnsetTangentConstraint(index) &&
         UnsetCurvatureConstraint(index);
}

// Settings

bool Oper::SetTolerance2D(double tolerance) {
  // Zero is accepted here, unlike in the setters below that need a positive value.
  return tolerance >= 0 && Set(_state->sketch.tolerance2D, tolerance);
}

bool Oper::SetTolerance3D(double tolerance) {
  return SetIfPositive(_state->sketch.tolerance3D, tolerance);
}

bool Oper::SetMaxDegree(int degree) { return SetIfPositive(_state->sketch.maxDegree, degree); }

bool Oper::SetMaxNbArcs(int count) { return SetIfPositive(_state->sketch.maxArcs, count); }

bool Oper::SetSag(double sag) { return SetIfPositive(_state->sketch.sag, sag); }

bool Oper::SetStep(double step) { return SetIfPositive(_state->sketch.step, step); }

bool Oper::SetOnlyDriftedCurve(bool isOn) { return Set(_state->sketch.isOnlyDriftedCurve, isOn); }

bool Oper::GetOnlyDriftedCurve(bool& isOn) const {
  return Set(isOn, _state->sketch.isOnlyDriftedCurve);
}

bool Oper::SetTangentsAdjustmentOnTangentPlane(bool isOn) {
  return Set(_state->sketch.areTangentsAdjusted, isOn);
}

bool Oper::GetTangentsAdjustmentOnTangentPlane(bool& isOn) const {
  return Set(isOn, _state->sketch.areTangentsAdjusted);
}

// Result

bool Oper::Run() {
  // The earlier curve goes first, so a run that fails leaves no outdated curve behind.
  CleanCurve();
  // Set ahead of the work, so that each early return below, or an exception from the construction,
  // leaves Failed as the status.
  _state->status = Codes::Failed;
  if (!_state->IsBound()) return false;
  // The binding took its tolerance when it was made, and SetTolerance3D changes only the sketch;
  // this brings the two together again.
  _state->binding->SetRadius(_state->sketch.tolerance3D);
  _state->result = vkm::onsupport::BuildCurve(*_state->binding, _state->sketch);
  if (!_state->result) return false;
  _state->status = Codes::NoError;
  return true;
}

VKMBody* Oper::GetCurve() const { return _state->result.Get(); }

// Lets go of the body, so that the next Run or CleanCurve no longer disposes of it.
void Oper::InitResult() { _state->result.Keep(); }

void Oper::CleanCurve() { _state->result = {}; }

Codes::ErrorCode Oper::GetStatus() const { return _state->status; }
