/*
 * Fits a plane, cylinder, sphere or cone to the surface round a seed point of a cloud and selects
 * the points that belong to it. After Init, the setters store the fixed values; a Best method then
 * makes a new model of its kind and passes control to BestPrimitive, which fits the seed's
 * neighbourhood, lets CloudRunning grow the selection, and checks the outcome. The Set methods for
 * whole shapes, the torus among them, build a model from given dimensions without a fit. The
 * working list, the seed and the current model are shared by these steps.
 */
#include "VKMCldPrimDetectOper.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "VKMCldCone.h"
#include "VKMCldCylinder.h"
#include "VKMCldPlane.h"
#include "VKMCldSphere.h"
#include "VKMCldTorus.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/math/NearestPoints.h"
#include "platform/math/PrincipalAxes.h"

namespace {

// The whole-body fit drops one point, so four leave three.
constexpr int kFewestPointsFittedWhole = 4;
constexpr int kMostPointsFittedWhole = 99'999;
constexpr double kPlaneMargin = 2;
/// The seed's neighbourhood is its nearest active points, from this many on, doubling while the
/// fit holds them, up to the most.
constexpr int kFewestSeedNeighbours = 8;
// Doubling from 8 to 4096 makes at most ten neighbourhoods to fit.
constexpr int kMostSeedNeighbours = 4096;
/// A neighbourhood whose fit holds this share of its points, once refitted without the others,
/// lies on one surface.
constexpr double kLeastShareOnFit = 0.9;

/// A neighbourhood spans the surface in two directions when the sheet of the seed in it spreads
/// across by at least this share of its spread along. A row of a scan in planar sections spreads
/// along itself alone, and any plane through the row holds it.
constexpr double kLeastSpanShare = 0.2;
/// The sheet of the seed is what its points reach by steps of at most this many times the distance
/// from each to its nearest neighbour: the other face of a thin part, or another row of a scan,
/// lies farther than that.
constexpr double kSheetStep = 2.5;

/// The points reached from the first by such steps. Two points are a step apart when either lies
/// within the other's reach, so each point's reach is searched for in a tree.
std::vector<VKMMathPoint> SheetOfFirst(const std::vector<VKMMathPoint>& points) {
  // There must be at least one point, since the search below starts at index 0; SpansTwoDirections
  // sees to that.
  const int count = static_cast<int>(points.size());
  const vkm::NearestPoints search(points);
  std::vector<std::vector<int>> steps(count);
  for (int from = 0; from < count; ++from) {
    // Repeated points are no neighbours: the reach is taken from the nearest distinct one.
    double nearest = 0;
    // The point itself usually comes back at distance 0, so two are asked for at first. For a
    // point stored three times, two answers are both at 0, and asking for four brings in a
    // distinct one. Taking the first positive distance relies on answers by rising distance.
    for (int asked = 2; nearest == 0; asked *= 2) {
      for (const vkm::NearestPoints::Neighbour& neighbour : search.Nearest(points[from], asked)) {
        if (neighbour.distance > 0) {
          nearest = neighbour.distance;
          break;
        }
      }
      if (asked >= count) break;
    }
    // A point without a distinct neighbour reaches those that repeat it, at no distance.
    const double reach = kSheetStep * nearest;
    for (const auto& [to, distance] : search.Within(points[from], reach)) {
      if (to == from) continue;
      // The link is stored at both ends because reaches differ. Take two points 2 apart: one whose
      // nearest neighbour is at 1 reaches 2.5 and finds the other, but if the other's nearest is
      // at 0.5 it reaches just 1.25. Pairs found from both ends are stored twice, which isReached
      // filters out later.
      steps[from].push_back(to);
      steps[to].push_back(from);
    }
  }
  std::vector<bool> isReached(count);
  std::vector<int> front{0};
  isReached[0] = true;
  // The front is both the queue and the result. It grows inside the loop, so it is walked by
  // index; an iterator would not survive a reallocation.
  for (std::size_t k = 0; k < front.size(); ++k) {
    for (const int next : steps[front[k]]) {
      if (!isReached[next]) {
        isReached[next] = true;
        front.push_back(next);
      }
    }
  }
  std::vector<VKMMathPoint> sheet;
  for (const int i : front) sheet.push_back(points[i]);
  return sheet;
}

/// `numbers` begins with the seed.
bool SpansTwoDirections(const VKMCldBody& body, std::span<const int> numbers) {
  if (numbers.empty()) return false;
  std::vector<VKMMathPoint> points;
  points.reserve(numbers.size());
  // Keeps the order of the numbers, because the sheet is grown from the first point, the seed.
  for (const int number : numbers) points.push_back(body.GetPointByNumber(number));
  const vkm::PrincipalAxes axes = vkm::FindPrincipalAxes(SheetOfFirst(points));
  // The first spread must be positive, or points that all coincide would pass as 0 >= 0. With a
  // spread of 10 along, at least 2 is needed across.
  return axes.isValid && axes.spreads[0] > 0 &&
         axes.spreads[1] >= kLeastSpanShare * axes.spreads[0];
}

/// The `count` of the numbers nearest to the seed's point, by rising distance and then number.
std::vector<int> NearestOf(const VKMCldBody& body, const std::vector<int>& numbers, int seed,
                           int count) {
  const VKMMathPoint center = body.GetPointByNumber(seed);
  std::vector<std::pair<double, int>> ranked;
  ranked.reserve(numbers.size());
  for (const int number : numbers) {
    // Squared distances rank like distances and save the root. Pairs compare by number when
    // distances are equal, so the choice does not depend on the order of the input.
    ranked.emplace_back(body.GetPointByNumber(number).SquareDistanceTo(center), number);
  }
  // A count beyond the list takes the whole list, and a negative one takes nothing.
  const auto end = ranked.begin() + std::clamp<std::ptrdiff_t>(count, 0, std::ssize(ranked));
  std::partial_sort(ranked.begin(), end, ranked.end());
  std::vector<int> nearest;
  nearest.reserve(static_cast<std::size_t>(end - ranked.begin()));
  for (auto entry = ranked.begin(); entry != end; ++entry) nearest.push_back(entry->second);
  return nearest;
}

// Together with the template below, this lets AreFinite take numbers, points and vectors in one
// call.
bool IsFinite(double value) { return std::isfinite(value); }

// A NaN fails the first comparison, and infinity the second test.
bool IsPositive(double value) { return value > 0 && std::isfinite(value); }

template <class Triple>
bool IsFinite(const Triple& triple) {
  return triple.IsFinite();
}

template <class... Values>
bool AreFinite(const Values&... values) {
  return (IsFinite(values) && ...);
}

// Leaves the source empty, so the same items are not handed over twice.
template <class Item>
void MoveToEnd(VKMList<Item>& source, VKMList<Item>& target) {
  target.Append(source);
  VKMCollec::Empty(source, VKMCollec::ReleaseAllocation);
}

}  // namespace

VKMCldPrimDetectOper::Models::Models() = default;
// A copy starts without the other's models. The current pointer refers to a model that its own set
// holds, so copying it would tie the copy to the lifetime of the source.
VKMCldPrimDetectOper::Models::Models(const Models&) {}
VKMCldPrimDetectOper::Models::~Models() = default;

// Drops the target's models and takes none over; the current pointer is cleared with them, or it
// would dangle.
VKMCldPrimDetectOper::Models& VKMCldPrimDetectOper::Models::operator=(const Models& other) {
  if (this == &other) return *this;
  cylinder.reset();
  plane.reset();
  sphere.reset();
  torus.reset();
  cone.reset();
  current = nullptr;
  return *this;
}

// A negative count becomes zero before it can turn into a huge vector size.
VKMCldPrimDetectOper::VKMCldPrimDetectOper(int listCount)
    : _neighborLists(std::max(listCount, 0)) {}

// A null body is refused and leaves the former one in place.
bool VKMCldPrimDetectOper::Init(VKMCldBody* body) {
  if (!body) return false;
  _body = body;
  return true;
}

// Reaches a model that already exists, but does not mark the direction as fixed. BestPrimitive
// hands the stored direction to a new model only after FixeDir has set the flag; SetRadius and
// FixeRadius divide the work in the same way.
void VKMCldPrimDetectOper::SetDir(double x, double y, double z) {
  VKMMathVector(x, y, z).CopyTo(_fixedDirection);
  if (_models.current) Current().SetFixedAxis(_fixedDirection);
}

void VKMCldPrimDetectOper::SetRadius(double radius) {
  _fixedRadius = radius;
  if (_models.current) Current().SetFixedRadius(radius);
}

void VKMCldPrimDetectOper::FixeDir(double x, double y, double z) {
  SetDir(x, y, z);
  _isDirectionFixed = true;
}

void VKMCldPrimDetectOper::FixeRadius(double radius) {
  SetRadius(radius);
  _isRadiusFixed = true;
}

void VKMCldPrimDetectOper::FixeCenter(double x, double y, double z) {
  VKMMathPoint(x, y, z).CopyTo(_fixedCenter);
  if (_models.current) Current().SetFixeCenter(_fixedCenter);
  _isCenterFixed = true;
}

void VKMCldPrimDetectOper::SetPrimitiveIdx(const VKMRawCollint& numbers) {
  if (_models.current) Current().Add(numbers);
}

// Replaces the model of one kind and makes it current. The other kinds keep their models, so their
// getters still answer, while references into the replaced model become invalid.
template <class Model>
bool VKMCldPrimDetectOper::Renew(std::unique_ptr<Model>& model) {
  if (!_body) return false;
  model = std::make_unique<Model>(*_body);
  _models.current = model.get();
  return true;
}

bool VKMCldPrimDetectOper::BestPlane() { return Renew(_models.plane) && BestPrimitive(); }

bool VKMCldPrimDetectOper::BestCylinder() { return Renew(_models.cylinder) && BestPrimitive(); }

bool VKMCldPrimDetectOper::BestSphere() { return Renew(_models.sphere) && BestPrimitive(); }

bool VKMCldPrimDetectOper::BestCone() { return Renew(_models.cone) && BestPrimitive(); }

// Answers true only if the fit round the seed succeeds and the grown selection holds the seed and
// spreads in two directions near it. The seed must be listed and active, and the distance
// tolerance positive and finite.
bool VKMCldPrimDetectOper::BestPrimitive() {
  if (!_models.current || !_body || !_body->IsListedByNumber(_seed)) return false;
  if (!IsPositive(_distanceError) || !HasUsableFixedValues()) return false;
  VKMCldPrimitive& model = Current();
  model.Init(*_body);
  if (!VKMCldPrimitive::IsActiveToMark(_seed, *_body)) return false;
  _workingList.RemoveAll();
  GetBigNeighborhood(_seed, _workingList);
  model.ClearNotActive(_workingList);

  // The model is new, so tolerances and fixed values must be handed to it before the first fit.
  model.SetDistError(_distanceError);
  model.SetAngleError(GetAngleError());
  if (_isDirectionFixed) model.SetFixedAxis(_fixedDirection);
  if (_isRadiusFixed) model.SetFixedRadius(_fixedRadius);
  if (_isCenterFixed) model.SetFixeCenter(_fixedCenter);

  if (!FitSeedNeighbourhood()) {
    // Leaves the model with a fit to the whole body, where that works, though the answer is still
    // false.
    FitWholeBody();
    return false;
  }
  // Taken before the growth, since some of the algorithms append to or replace the working list.
  const int fittedCount = _workingList.Size();
  CloudRunning();
  // A growth that ends off the seed has followed another surface, and one that holds only a line
  // through it, such as a row of the scan, has followed no surface at all.
  const VKMRawCollint& selection = model.Idx();
  // Positions count from 1, so 0 means that the seed is not in the selection.
  if (selection.Locate(_seed) == 0) return false;
  // The check looks at as many points near the seed as the first fit held, so that distant parts
  // of a large selection do not decide it.
  const std::vector<int> aroundSeed =
      NearestOf(*_body, {selection.begin(), selection.end()}, _seed, fittedCount);
  return SpansTwoDirections(*_body, aroundSeed);
}

bool VKMCldPrimDetectOper::HasUsableFixedValues() const {
  const VKMMathVector direction(_fixedDirection);
  // The models read a zero direction or radius as none, so a fit would quietly be free.
  return (!_isDirectionFixed || (direction.IsFinite() && !direction.IsZero())) &&
         (!_isRadiusFixed || IsPositive(_fixedRadius)) &&
         (!_isCenterFixed || VKMMathPoint(_fixedCenter).IsFinite());
}

std::vector<int> VKMCldPrimDetectOper::NearestActivePoints(int most) const {
  return NearestOf(*_body, _body->GetActivePointNumbers(), _seed, most);
}

// Tries growing neighbourhoods and keeps the last one that fits. With 100 active points the sizes
// are 8, 16, 32, 64 and 100. If 8 and 16 fit but 32 does not, the points on the fit among the 16
// are kept. Small neighbourhoods that fail before any has fitted do not end the search.
bool VKMCldPrimDetectOper::FitSeedNeighbourhood() {
  VKMCldPrimitive& model = Current();
  const std::vector<int> nearest = NearestActivePoints(kMostSeedNeighbours);
  const int available = static_cast<int>(nearest.size());
  VKMRawCollint best;
  for (int count = kFewestSeedNeighbours;; count *= 2) {
    const int taken = std::min(count, available);
    const std::vector<int> numbers(nearest.begin(), nearest.begin() + taken);
    // A fit to points along one line holds them whatever its kind: the neighbourhood grows first.
    if (!SpansTwoDirections(*_body, numbers)) {
      // The points have run out, and a larger count would give the same neighbourhood again
      // without end.
      if (taken == available) break;
      continue;
    }
    const VKMRawCollint neighbours(numbers);
    VKMRawCollint onFit = FitAndTrim(neighbours);
    // Of 16 points, 0.9 asks for 14.4, so 15 must lie on the fit.
    const bool fits = onFit.Size() >= kLeastShareOnFit * taken;
    if (fits) best = std::move(onFit);
    // Beyond the first neighbourhood that the fit leaves, the fit only gets worse.
    if ((!best.IsEmpty() && !fits) || taken == available) break;
  }
  if (best.IsEmpty()) return false;
  _workingList = best;
  // The model still holds the last fit tried, which may be the one that failed, so it is fitted
  // again to the points kept.
  return model.InitEquation(_workingList) && model.IsValide(_seed);
}

// Fits the model, drops the points off it and fits once more. Answers the points on the final fit,
// or an empty list when the first fit fails or the seed lies off the result. The model is changed
// in either case.
VKMRawCollint VKMCldPrimDetectOper::FitAndTrim(const VKMRawCollint& numbers) {
  VKMCldPrimitive& model = Current();
  VKMRawCollint onFit;
  if (!model.InitEquation(numbers)) return onFit;
  for (const int number : numbers) {
    if (model.IsValide(number)) onFit.Append(number);
  }
  // A few points across an edge tilt the first fit; the second is free of them.
  if (onFit.Size() == numbers.Size() || onFit.Size() < model.NbPointsRequiredByCalcEquation() ||
      !model.InitEquation(onFit)) {
    // Reached when there is nothing to trim, when too few points are left for an equation, or when
    // the second fit fails. The list is then that of the first fit.
    return model.IsValide(_seed) ? onFit : VKMRawCollint();
  }
  onFit.RemoveAll();
  // Tests all the numbers again, not just those kept, because points that the tilted first fit
  // left out may lie on the second.
  for (const int number : numbers) {
    if (model.IsValide(number)) onFit.Append(number);
  }
  return model.IsValide(_seed) ? onFit : VKMRawCollint();
}

void VKMCldPrimDetectOper::FitWholeBody() {
  _workingList = VKMRawCollint(_body->GetActivePointNumbers());
  const int count = _workingList.Size();
  // The range is checked before the removal, so 4 points give a fit to 3 and 99,999 a fit to
  // 99,998. Outside it the model gets an empty list.
  if (count >= kFewestPointsFittedWhole && count <= kMostPointsFittedWhole) {
    _workingList.RemovePosition(1);
  } else {
    _workingList.RemoveAll();
  }
  Current().InitEquation(_workingList);
}

bool VKMCldPrimDetectOper::SetPlane(const VKMMathPoint& point, const VKMMathVector& normal) {
  // The values are checked before Renew, here and in the other shape setters, so a refused call
  // leaves the former model and the current pointer as they were.
  if (!AreFinite(point, normal) || !Renew(_models.plane)) return false;
  _models.plane->SetCenter(point);
  _models.plane->SetAxis(normal);
  return true;
}

bool VKMCldPrimDetectOper::SetCylinder(const VKMMathPoint& center, const VKMMathVector& axis,
                                       double height, double radius) {
  if (!AreFinite(center, axis, height, radius) || !Renew(_models.cylinder)) return false;
  VKMCldCylinder& cylinder = *_models.cylinder;
  cylinder.SetCenter(center);
  cylinder.SetAxis(axis);
  cylinder.SetHeight(height);
  cylinder.SetRadius(radius);
  return true;
}

bool VKMCldPrimDetectOper::SetSphere(const VKMMathPoint& center, double radius) {
  if (!AreFinite(center, radius) || !Renew(_models.sphere)) return false;
  _models.sphere->SetRadius(radius);
  _models.sphere->SetCenter(center);
  return true;
}

bool VKMCldPrimDetectOper::SetCone(const VKMMathPoint& apex, const VKMMathPoint& baseCenter,
                                   const VKMMathVector& axis, double height, double radius,
                                   double angle) {
  if (!AreFinite(apex, baseCenter, axis, height, radius, angle) || !Renew(_models.cone))
    return false;
  VKMCldCone& cone = *_models.cone;
  cone.SetRealCenter(apex);
  cone.SetBaseCenter(baseCenter);
  cone.SetAxis(axis);
  cone.SetHeight(height);
  cone.SetRadius(radius);
  cone.SetAngle(angle);
  return true;
}

bool VKMCldPrimDetectOper::SetTorus(const VKMMathPoint& center, const VKMMathVector& axis,
                                    double innerRadius, double outerRadius) {
  if (!AreFinite(center, axis, innerRadius, outerRadius) || !Renew(_models.torus)) return false;
  VKMCldTorus& torus = *_models.torus;
  torus.SetCenter(center);
  torus.SetAxis(axis);
  torus.SetInnerRadius(innerRadius);
  torus.SetOuterRadius(outerRadius);
  return true;
}

const VKMRawCollint& VKMCldPrimDetectOper::GetPrimitiveIdx() const {
  // The answer is a reference, so the empty list has to outlive the call. With a model, the
  // reference leads to its live selection, which later growth changes.
  static const VKMRawCollint kNoSelection;
  return _models.current ? Current().Idx() : kNoSelection;
}

bool VKMCldPrimDetectOper::GetDeviationValues(double& first, double& second, double& third,
                                              double& fourth) const {
  // The outputs are zeroed first, so they are defined even without a model.
  first = second = third = fourth = 0;
  return _models.current && Current().GetDeviationValues(first, second, third, fourth);
}

bool VKMCldPrimDetectOper::GetPlane(VKMMathPoint& p1, VKMMathPoint& p2, VKMMathPoint& p3,
                                    VKMMathPoint& p4) const {
  // Reads the plane's own slot and not the current model, so it still answers after another kind
  // has been fitted.
  return _models.plane && _models.plane->GetFace(p1, p2, p3, p4, kPlaneMargin);
}

bool VKMCldPrimDetectOper::GetPlane(VKMMathPoint& p1, VKMMathPoint& p2, VKMMathPoint& p3) const {
  VKMMathPoint p4;
  return GetPlane(p1, p2, p3, p4);
}

bool VKMCldPrimDetectOper::GetPlane(VKMMathPointf& center, VKMMathDirectionf& first,
                                    VKMMathDirectionf& second, float& length) const {
  const VKMCldPlane* plane = _models.plane.get();
  if (!plane) return false;
  center = VKMMathPointf(plane->Center());
  first = VKMMathDirectionf(plane->FrstAxis());
  second = VKMMathDirectionf(plane->ScdAxis());
  length = static_cast<float>(plane->Lenght());
  return true;
}

bool VKMCldPrimDetectOper::GetCylinder(VKMMathPoint& center, VKMMathVector& axis, double& height,
                                       double& radius) const {
  const VKMCldCylinder* cylinder = _models.cylinder.get();
  // A cylinder without a positive height and radius counts as not found, and the outputs are left
  // untouched.
  if (!cylinder || cylinder->Height() <= 0 || cylinder->Radius() <= 0) return false;
  center = cylinder->Center();
  axis = cylinder->Axis();
  height = cylinder->Height();
  radius = cylinder->Radius();
  return true;
}

// The axis comes out multiplied by the height: a height of 5 along (0, 0, 1) gives (0, 0, 5). The
// distance error is the tolerance in force, not a deviation measured on the points.
bool VKMCldPrimDetectOper::GetCylinder(float* center, float* axis, float& radius,
                                       float& distanceError) const {
  VKMMathPoint foot;
  VKMMathVector direction;
  double height = 0;
  double exactRadius = 0;
  if (!center || !axis || !GetCylinder(foot, direction, height, exactRadius)) return false;
  foot.CopyTo(center);
  (height * direction).CopyTo(axis);
  radius = static_cast<float>(exactRadius);
  distanceError = static_cast<float>(_distanceError);
  return true;
}

bool VKMCldPrimDetectOper::GetSphere(float* center, double& radius) const {
  if (!_models.sphere || !center) return false;
  _models.sphere->Center().CopyTo(center);
  radius = _models.sphere->Radius();
  return true;
}

bool VKMCldPrimDetectOper::GetCone(float* apex, float* baseCenter, float* axis, double& height,
                                   double& radius, double& angle) const {
  const VKMCldCone* cone = _models.cone.get();
  if (!cone || !apex || !baseCenter || !axis) return false;
  cone->RealCenter().CopyTo(apex);
  cone->BaseCenter().CopyTo(baseCenter);
  cone->Axis().CopyTo(axis);
  height = cone->Height();
  radius = cone->Radius();
  angle = cone->Angle();
  return true;
}

// False can also mean that the torus has no extent to report; by then the centre, the axis and
// both radii have been written.
bool VKMCldPrimDetectOper::GetTorus(float* center, float* axis, double& innerRadius,
                                    double& outerRadius, double direction[3], double& angle) const {
  const VKMCldTorus* torus = _models.torus.get();
  if (!torus || !center || !axis || !direction) return false;
  torus->Center().CopyTo(center);
  torus->Axis().CopyTo(axis);
  innerRadius = torus->InnerRadius();
  outerRadius = torus->OuterRadius();
  VKMMathVector start;
  VKMMathVector end;
  const bool hasExtent = torus->GetFace(0, start, end, angle);
  end.CopyTo(direction);
  return hasExtent;
}

int VKMCldPrimDetectOper::GetNbPnt() const { return _body ? _body->GetPointCount() : 0; }

void VKMCldPrimDetectOper::GetCoords(int number, float* xyz) const {
  if (_body) _body->GetPointByNumber(number).CopyTo(xyz);
}

void VKMCldPrimDetectOper::GetCoords(int number, double* xyz) const {
  if (_body) _body->GetPointByNumber(number).CopyTo(xyz);
}

float VKMCldPrimDetectOper::CalcSquareDist(int first, int second) const {
  if (!_body) return 0;
  return static_cast<float>(
      _body->GetPointByNumber(first).SquareDistanceTo(_body->GetPointByNumber(second)));
}

// The stored debug lines and points move to the caller and are gone afterwards, whereas the lines
// of the models are drawn afresh at each call.
void VKMCldPrimDetectOper::DrawDebug(VKMRawCollfloat& lines, VKMRawCollint& lineColors,
                                     VKMRawCollfloat& points, VKMRawCollint& pointColors) {
  MoveToEnd(_debugLines, lines);
  MoveToEnd(_debugLineColors, lineColors);
  MoveToEnd(_debugPoints, points);
  MoveToEnd(_debugPointColors, pointColors);
  VKMCldPrimitive* const drawn[] = {_models.cylinder.get(), _models.plane.get(),
                                    _models.sphere.get(), _models.cone.get()};
  for (VKMCldPrimitive* model : drawn) {
    if (model) model->DrawLines(lines, lineColors);
  }
}

// Six coordinates go with one colour, so both lists must grow together: line k, counted from 0,
// starts at offset 6k of the coordinates.
void VKMCldPrimDetectOper::DrawLine(float x1, float y1, float z1, float x2, float y2, float z2,
                                    int color) {
  _debugLines.Append(VKMRawCollfloat{x1, y1, z1, x2, y2, z2});
  _debugLineColors.Append(color);
}

// Three coordinates go with one colour, in step as for the lines.
void VKMCldPrimDetectOper::DrawPoint(float x, float y, float z, int color) {
  _debugPoints.Append(VKMRawCollfloat{x, y, z});
  _debugPointColors.Append(color);
}
