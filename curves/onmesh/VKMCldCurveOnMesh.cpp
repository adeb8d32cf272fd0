// The exported face of the curve on a mesh: it checks arguments and converts arrays.

#include "VKMCldCurveOnMesh.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "curves/onmesh/Curve.h"
#include "platform/base/VKMEnvironment.h"

using vkm::onmesh::Curve;
using vkm::onmesh::CurvePoint;
using vkm::onmesh::Polyline;

namespace {

// The smoother is given one less than this bound, so 2 is the smallest value that still leaves it
// degree 1.
constexpr int kMinDegreeBound = 2;

// An unset variable leaves the setting at its default. Text that does not begin with a number
// reads as 0, and for a switch any other number means on.
template <class Setting>
void ReadSetting(const char* variable, Setting& setting) {
  constexpr int kDecimal = 10;
  if (const char* text = VKMGetEnv(variable)) {
    setting = static_cast<Setting>(std::strtol(text, nullptr, kDecimal));
  }
}

bool IsGiven(const double* xyz) { return xyz && VKMMathPoint(xyz).IsFinite(); }

// The comparison already fails for NaN, so only infinity is left for the second test.
bool IsPositive(double value) { return value > 0 && std::isfinite(value); }

/// Zero for null, and nothing when it is not finite.
std::optional<VKMMathVector> ReadView(const double* xyz) {
  // A null view is valid and means that none was given. The empty optional is different: it makes
  // the callers refuse the whole request.
  if (!xyz) return VKMMathVector();
  return IsGiven(xyz) ? std::optional(VKMMathVector(xyz)) : std::nullopt;
}

using HeapBlock = std::unique_ptr<void, decltype(&std::free)>;

// The memory comes from malloc because the arrays leave this class as plain pointers and their
// receivers release them with free. Until then the holder frees the block if something throws.
HeapBlock Allocate(std::size_t bytes) {
  HeapBlock block(std::malloc(bytes), &std::free);
  if (!block) throw std::bad_alloc();
  return block;
}

/// Answers the number of points. The array is null for none.
int HandOut(const Polyline& points, double** array) {
  *array = nullptr;
  if (points.empty()) return 0;
  *array = static_cast<double*>(Allocate(3 * points.size() * sizeof(double)).release());
  // Each point takes three doubles, so the third one fills places 6 to 8.
  for (std::size_t i = 0; i < points.size(); ++i) points[i].CopyTo(*array + 3 * i);
  return static_cast<int>(points.size());
}

// The vector is written even when it is missing, so the answer has to be checked before the
// numbers are used.
bool HandOut(const VKMMathVector& tangent, double* xyz) {
  tangent.CopyTo(xyz);
  return !vkm::onmesh::IsMissing(tangent);
}

// A ratio that is refused changes neither the stored value nor the mark, so an earlier ratio stays
// in force.
void SetRatio(vkm::onmesh::Side& side, double ratio) {
  if (!IsPositive(ratio)) return;
  side.ratio = ratio;
  side.isRatioSet = true;
}

}  // namespace

// The environment is read once, when a curve is made from nothing. Setters called later override
// it, and copying takes the other curve without reading the variables again.
VKMCldCurveOnMesh::VKMCldCurveOnMesh() : _curve(std::make_unique<Curve>()) {
  vkm::onmesh::Settings& settings = _curve->settings;
  ReadSetting("CLD_COM_AS_FROM_SCAN", settings.isAsPowerSmooth);
  ReadSetting("CLD_COM_COMPUTATION_MODE", settings.samplingMode);
  ReadSetting("CLD_COM_CONSTRAINTS_TYPE", settings.constraintsType);
  ReadSetting("CLD_COM_MAX_INTERNAL_CONTINUITY", settings.hasMaxContinuity);
}

VKMCldCurveOnMesh::VKMCldCurveOnMesh(const VKMCldCurveOnMesh& other)
    : VKMBaseUnknown(), _curve(std::make_unique<Curve>(*other._curve)) {}

VKMCldCurveOnMesh& VKMCldCurveOnMesh::operator=(const VKMCldCurveOnMesh& other) {
  // The copy is complete before the old curve is let go, so if copying throws, this object stays
  // as it was.
  if (this != &other) _curve = std::make_unique<Curve>(*other._curve);
  return *this;
}

VKMCldCurveOnMesh::~VKMCldCurveOnMesh() = default;

void VKMCldCurveOnMesh::SetMesh(VKMCldPolygon* mesh) {
  if (mesh) _curve->SetMesh(*mesh);
}

void VKMCldCurveOnMesh::SetProjectionOperator(VKMCldProjectionOper* projector) {
  if (projector) _curve->GetSupport().Give(*projector);
}

VKMCldProjectionOper* VKMCldCurveOnMesh::GetProjectionOperator() const {
  return _curve->GetSupport().Projector();
}

void VKMCldCurveOnMesh::SetTolerance3D(double tolerance) {
  if (IsPositive(tolerance)) _curve->settings.tolerance = tolerance;
}

void VKMCldCurveOnMesh::SetMaxDegree(int degree) {
  if (degree >= kMinDegreeBound) _curve->settings.maxDegree = degree;
}

void VKMCldCurveOnMesh::SetMaxNbArcs(int count) {
  if (count >= 1) _curve->settings.maxArcs = count;
}

void VKMCldCurveOnMesh::SetComputationMode(ComputationMode mode) {
  // Cached wires were made under the old mode and are dropped, but only when the mode really
  // changes, since building them again is costly.
  if (std::exchange(_curve->settings.computationMode, mode) != mode) _curve->DropBodies();
}

void VKMCldCurveOnMesh::SetConstraintsType(int type) { _curve->settings.constraintsType = type; }

void VKMCldCurveOnMesh::SetMaxInternalContinuity(bool isWanted) {
  _curve->settings.hasMaxContinuity = isWanted;
}

void VKMCldCurveOnMesh::SetParametersAsInPowerSmooth(bool isWanted) {
  _curve->settings.isAsPowerSmooth = isWanted;
}

void VKMCldCurveOnMesh::SetPointOnMeshComputationMode(int mode) {
  _curve->settings.samplingMode = mode;
}

void VKMCldCurveOnMesh::SetClosure(bool isClosed) { _curve->SetClosure(isClosed); }

// Answers 0 when the position is null or not finite, or when the view is not finite; nothing is
// added then.
int VKMCldCurveOnMesh::AddPoint(const double* position, const double* viewDirection) {
  const auto view = ReadView(viewDirection);
  return IsGiven(position) && view ? _curve->AddPoint(VKMMathPoint(position), *view) : 0;
}

int VKMCldCurveOnMesh::GetNbPoints() const { return _curve->Count(); }

void VKMCldCurveOnMesh::SetCoords(int index, const double* position) {
  if (_curve->Has(index) && IsGiven(position)) _curve->Move(index, VKMMathPoint(position));
}

void VKMCldCurveOnMesh::SetViewDir(int index, const double* direction) {
  const auto view = ReadView(direction);
  if (!_curve->Has(index) || !view) return;
  CurvePoint& point = _curve->At(index);
  // Setting the same view again must not cost the point its location. A different view can lead
  // the projection elsewhere, so the location found with the old one is forgotten.
  if (vkm::onmesh::IsMissing(*view - point.view)) return;
  point.view = *view;
  point.ForgetLocation();
}

bool VKMCldCurveOnMesh::GetViewDir(int index, double* direction) const {
  if (!_curve->Has(index) || !direction) return false;
  _curve->At(index).view.CopyTo(direction);
  return true;
}

void VKMCldCurveOnMesh::SetNumTriangle(int index, int triangle) {
  // Triangles are numbered from 1 and 0 stands for none, so a negative number is taken as none.
  if (_curve->Has(index)) _curve->SetTriangle(index, std::max(triangle, 0));
}

void VKMCldCurveOnMesh::SetPointOnExternalSupport(int index, bool isExternal) {
  if (_curve->Has(index)) _curve->At(index).isExternal = isExternal;
}

void VKMCldCurveOnMesh::SetContinuity(int index, VKMCldCurvePointContinuity continuity) {
  if (_curve->Has(index)) _curve->SetContinuity(index, continuity);
}

VKMCldCurveOnMesh::VKMCldCurvePointContinuity VKMCldCurveOnMesh::GetContinuity(int index) const {
  return _curve->ContinuityAt(index);
}

void VKMCldCurveOnMesh::SetEvent(VKMCldCurveOnMeshEvent event, int index) {
  // Appending is the one event that does not use the index, so it also works on an empty curve.
  // The others need a point that exists.
  if (event != kAppend && !_curve->Has(index)) return;
  switch (event) {
    case kAppend:
      return _curve->AppendBlank();
    case kInsert:
      return _curve->InsertBlank(index);
    case kPointChanged:
      return _curve->PointChanged(index);
    case kRemove:
      return _curve->Remove(index);
    case kShapeChanged:
      return _curve->ShapeChanged(index);
  }
}

void VKMCldCurveOnMesh::Reset() { _curve->Reset(); }

void VKMCldCurveOnMesh::Restart() { _curve->Restart(); }

int VKMCldCurveOnMesh::GetNumTriangle(int index) {
  return _curve->Has(index) && _curve->GetSupport().Mesh() ? _curve->Locate(index).triangle : 0;
}

int VKMCldCurveOnMesh::GetNumVertex(int index) {
  return _curve->Has(index) ? _curve->Locate(index).vertex : 0;
}

bool VKMCldCurveOnMesh::GetCoords(int index, double* position, bool isOnMesh) {
  if (!_curve->Has(index) || !position) return false;
  if (!_curve->GetSupport().Mesh() || !_curve->CanProject()) return false;
  _curve->Locate(index).point.CopyTo(position);
  // The located position has been written by now. When the point on the mesh is asked for and
  // cannot be found, the answer is false but the array holds that located position.
  if (!isOnMesh) return true;
  const auto onMesh = _curve->OnMesh(index);
  if (onMesh) onMesh->CopyTo(position);
  return onMesh.has_value();
}

bool VKMCldCurveOnMesh::GetCoordsOnMesh(const double* point, const double* direction,
                                        double* projection, int* triangle) {
  // The triangle is cleared before the first test, so it reads 0 after each failure, while the
  // projection is left untouched.
  if (triangle) *triangle = 0;
  const auto view = ReadView(direction);
  if (!IsGiven(point) || !view || !projection || !_curve->CanProject()) return false;
  const auto hit = _curve->GetSupport().Project(VKMMathPoint(point), *view);
  if (!hit) return false;
  hit->point.CopyTo(projection);
  if (triangle) *triangle = hit->triangle;
  return true;
}

bool VKMCldCurveOnMesh::GetCoordsOnMesh(const double* point, double* projection, int* triangle) {
  const bool isProjected = GetCoordsOnMesh(point, nullptr, projection, triangle);
  // This shorter form restores the mode after projecting, even when nothing was hit; the longer
  // form does not. The test comes after the call and skips the step when there is no projector.
  if (GetProjectionOperator()) _curve->GetSupport().RestoreMode();
  return isProjected;
}

bool VKMCldCurveOnMesh::IsOnCurve(const double* point, double* nearest, double* tangent,
                                  double& distance, int& arc) {
  // On failure the arc is -1 and the distance keeps the caller's value, so the answer must be
  // checked before the distance is read.
  arc = -1;
  if (!IsGiven(point) || !nearest || !tangent) return false;
  const auto foot = _curve->Nearest(VKMMathPoint(point));
  if (!foot) return false;
  foot->point.CopyTo(nearest);
  foot->tangent.CopyTo(tangent);
  distance = foot->distance;
  arc = foot->arc;
  return true;
}

// The answer counts the triangles, not the points. When the two ends touch, the band has triangles
// but no points, and the points pointer is then left as the caller set it. Both arrays are
// released by the caller with free.
int VKMCldCurveOnMesh::GetPointsAndTriangles(const double* first, const double* second,
                                             double** points, int** triangles) {
  if (!IsGiven(first) || !IsGiven(second) || !points || !triangles) return 0;
  const vkm::onmesh::Crossings band = _curve->Band(VKMMathPoint(first), VKMMathPoint(second));
  if (band.triangles.empty()) return 0;

  // Both allocations can throw. This block stays with its holder until the points are handed out,
  // so a failure there frees it and the triangles pointer is not yet set.
  HeapBlock numbers = Allocate(band.triangles.size() * sizeof(int));
  if (!band.points.empty()) HandOut(band.points, points);
  *triangles = static_cast<int*>(numbers.release());
  std::ranges::copy(band.triangles, *triangles);
  return static_cast<int>(band.triangles.size());
}

bool VKMCldCurveOnMesh::GetTangenteAfter(int index, double* tangent) {
  return _curve->Has(index) && tangent && HandOut(_curve->TangentAfter(index), tangent);
}

// The flag flips the sign of the tangent. ImposeTangenteBefore takes the same flag, so a caller
// who thinks of the tangent as pointing backwards can use it for reading and for imposing alike.
bool VKMCldCurveOnMesh::GetTangenteBefore(int index, double* tangent, bool isReversed) {
  return _curve->Has(index) && tangent &&
         HandOut(_curve->TangentBefore(index) * (isReversed ? -1 : 1), tangent);
}

void VKMCldCurveOnMesh::ImposeTangenteAfter(int index, const double* direction) {
  if (!_curve->Has(index) || !IsGiven(direction)) return;
  _curve->ImposeTangent(index, &CurvePoint::after, VKMMathVector(direction));
}

void VKMCldCurveOnMesh::ImposeTangenteBefore(int index, const double* direction, bool isReversed) {
  if (!_curve->Has(index) || !IsGiven(direction)) return;
  _curve->ImposeTangent(index, &CurvePoint::before,
                        VKMMathVector(direction) * (isReversed ? -1 : 1));
}

void VKMCldCurveOnMesh::FreeTangenteAfter(int index) {
  if (_curve->Has(index)) _curve->FreeTangent(index, &CurvePoint::after);
}

void VKMCldCurveOnMesh::FreeTangenteBefore(int index) {
  if (_curve->Has(index)) _curve->FreeTangent(index, &CurvePoint::before);
}

void VKMCldCurveOnMesh::SetTgRatioAfter(int index, double ratio) {
  if (_curve->Has(index)) SetRatio(_curve->At(index).after, ratio);
}

void VKMCldCurveOnMesh::SetTgRatioBefore(int index, double ratio) {
  if (_curve->Has(index)) SetRatio(_curve->At(_curve->StandIn(index)).before, ratio);
}

void VKMCldCurveOnMesh::UnSetTgRatioAfter(int index) {
  if (_curve->Has(index)) _curve->At(index).after.isRatioSet = false;
}

void VKMCldCurveOnMesh::UnSetTgRatioBefore(int index) {
  if (_curve->Has(index)) _curve->At(index).before.isRatioSet = false;
}

bool VKMCldCurveOnMesh::Run() {
  // The answer says that the run was made, not that it led to a result; IsReady is the separate
  // question for that.
  _curve->Run();
  return true;
}

bool VKMCldCurveOnMesh::IsReady() const { return _curve->IsReady(); }

bool VKMCldCurveOnMesh::ComputePointsOnMesh(int first, int last) {
  return _curve->ComputeStrokes(first, last);
}

// A null array with the answer 0 stands for no points. Otherwise the caller owns the array and
// releases it with free.
int VKMCldCurveOnMesh::GetPointsOnMesh(int first, int last, double** points) {
  return points ? HandOut(_curve->Strokes(first, last), points) : 0;
}

int VKMCldCurveOnMesh::GetPointsOnCubic(int first, int last, double** points) {
  // An ascending pair of existing points needs a mesh to be sampled. Other pairs are passed on as
  // they are, and Samples decides what they give.
  const bool isRange = _curve->Has(first) && _curve->Has(last) && first < last;
  if (!points || (isRange && !_curve->GetSupport().Mesh())) return 0;
  return HandOut(_curve->Samples(first, last), points);
}

// A whole range gives a clone of the cached wire and any other range a wire of its own, so the
// caller can remove the body without harm to the cache. Null means that no acceptable wire was
// found, or that the range or the factory does not allow one.
VKMBody* VKMCldCurveOnMesh::GetCurve(int first, int last) { return _curve->MakeWire(first, last); }
