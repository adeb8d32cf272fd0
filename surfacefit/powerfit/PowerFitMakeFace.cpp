// The run of the power fit: points, constraints, start surface, fill, healing and acceptance.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "VKMBvqPowerFit.h"
#include "VKMCContactNetwork.h"
#include "VKMCldEdgeFaceServices.h"
#include "VKMCldGeoServices.h"
#include "VKMCldTolerance.h"
#include "VKMCldTopServices.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/math/LeastRectangle.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathBox.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/filling/VKMIPGMFilling.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/VKMPGMTopologicalBasic.h"
#include "surfacefit/powerfit/ContourTurn.h"
#include "surfacefit/powerfit/GivenOrderChain.h"
#include "surfacefit/powerfit/OutwardOrder.h"

namespace {

// ChooseFillMethod picks the method from the given surface, the edge count and the presence of
// points. RunMakeFace later turns a four-sided method into kGeneralAfterFourSides when no patch
// exists, and since IsFourSided is false for that value, the rest of the run treats the loop as a
// general one.
enum FillMethod {
  kGeneralAfterFourSides = 0,
  kGivenSurface = 1,
  kPointPlane = 2,
  kGeneral = 3,
  kFourSidesWithoutPoints = 41,
  kFourSidesWithPoints = 42,
};

constexpr int kLeastDegree = 3, kMostDegree = 15;
constexpr int kMostSpans = 1024;
constexpr double kLeastTolerance = 1e-6;
constexpr double kPointPlaneMargin = 10.0, kDefaultPlaneMargin = 15.0, kOrientedMargin = 20.0;
constexpr int kLargerBudget = 5;
constexpr int kHomogenisingPasses = 10;
constexpr double kBudgetSlack = 1.5, kSpacingGrowth = 1.4;
constexpr double kChainTolerance = 0.0005;
// A tangent edge on a support face gets a quarter of the G0 tolerance to curves and twice its own
// G1 tolerance. Once that doubled value reaches 20 times the G1 tolerance asked, the edge is held
// in position instead.
constexpr double kEdgeG0Share = 0.25, kEdgeG1Factor = 2, kMostG1Factor = 20;
constexpr double kHealingFactor = 50;
constexpr double kSizeRatio = 10, kLeastDiagonal = 0.001;
constexpr double kRejectFactor = 25;
/// A chain of edges with a larger gap, in G0 tolerances to curves, is an open contour.
constexpr double kOpenGapFactor = 10;
constexpr int kBoundarySamples = 16;
/// Spreads of float points this close, relatively, differ by rounding alone.
constexpr double kSquareSpread = 16 * std::numeric_limits<float>::epsilon();

bool IsFourSided(int method) {
  return method == kFourSidesWithoutPoints || method == kFourSidesWithPoints;
}

VKMEdge* AsEdge(VKMCell* cell) { return dynamic_cast<VKMEdge*>(cell); }
VKMFace* AsFace(VKMCell* cell) { return dynamic_cast<VKMFace*>(cell); }

// Gives 0 for an empty list, which JudgeFace relies on to skip its size comparison when there is
// no cloud.
double DiagonalOf(const std::vector<float>& xyz) {
  VKMMathBox box;
  for (size_t i = 0; i + 2 < xyz.size(); i += 3)
    box.AddInside(VKMMathPoint(xyz[i], xyz[i + 1], xyz[i + 2]));
  return box.IsEmpty() ? 0.0 : box.GetDiagonal().Norm();
}

// The plane turned about its normal so that its directions follow the rectangle of least area round
// the points, which has a side along their convex hull. A spread that is as wide one way as another
// leaves the directions of a fitted plane to rounding; the rectangle follows the points alone.
VKMMathPlane AlongLeastRectangle(const VKMMathPlane& plane, const float* points, int count) {
  std::vector<VKMMathPoint2D> flat;
  flat.reserve(count);
  for (int i = 0; i < count; ++i) {
    flat.push_back(
        plane.Project(VKMMathPoint(points[3 * i], points[3 * i + 1], points[3 * i + 2])));
  }
  const vkm::LeastRectangle rectangle = vkm::FindLeastRectangle(flat);
  // Points along a line give a rectangle without width, which fixes no second direction, so the
  // plane comes back unchanged. The negated comparison also catches an extent that is not a
  // number.
  if (!rectangle.isValid || !(rectangle.extents[1] > 0)) return plane;
  const auto inSpace = [&](const VKMMathVector2D& along) {
    return along.x * plane.GetFirstDirection() + along.y * plane.GetSecondDirection();
  };
  return VKMMathPlane(plane.GetOrigin(), inSpace(rectangle.directions[0]),
                      inSpace(rectangle.directions[1]));
}

// Whether the points spread as far one way along their plane as the other, within what rounding
// of their coordinates can change: the plane's own directions are then left to rounding.
bool IsSquareSpread(const double* spreads) {
  // The bound is relative, about 1.9e-6 of the larger spread: 100 and 100.0001 count as equal, 100
  // and 100.001 do not. Two zero spreads count as equal too.
  return std::abs(spreads[0] - spreads[1]) <= kSquareSpread * std::max(spreads[0], spreads[1]);
}

// The plane through a closed boundary, in double, facing the side about which the boundary turns
// counter-clockwise, and limited to its extent plus `margin` per cent on each side. Null for a
// boundary along a line.
VKMSurface* BoundaryPlane(VKMGeoFactory& factory, const std::vector<double>& polyline,
                          double margin) {
  std::vector<VKMMathPoint> points;
  for (size_t i = 0; i + 2 < polyline.size(); i += 3)
    points.emplace_back(polyline[i], polyline[i + 1], polyline[i + 2]);
  const vkm::PrincipalAxes axes = vkm::FindPrincipalAxes(points);
  // A second spread of 0 means that the points lie along one line, through which no single plane
  // passes.
  if (!axes.isValid || !(axes.spreads[1] > 0)) return nullptr;
  // The vector area of the closed polyline points to the side about which it turns
  // counter-clockwise. When the third axis points the other way, reversing the second axis alone
  // turns the plane's normal over and leaves its first direction as it was.
  const bool facesAway = Dot(axes.axes[2], vkm::powerfit::VectorAreaOf(polyline)) < 0;
  const VKMMathVector across = facesAway ? -axes.axes[1] : axes.axes[1];
  VKMSurLimits limits;
  for (const int direction : {0, 1}) {
    // The extents must be taken along the same two directions as the plane is built on, the
    // reversed one included, or the limits would be mirrored about the centre.
    const VKMMathVector along = direction == 0 ? axes.axes[0] : across;
    const auto at = [&](const VKMMathPoint& point) { return Dot(point - axes.center, along); };
    const auto [low, high] = std::ranges::minmax(points, {}, at);
    const VKMCrvLimits extent(at(low), at(high));
    // The margin is a percentage of the extent itself: with a margin of 20, an extent from -5 to
    // 15 becomes one from -9 to 19.
    limits[direction] = {extent.At(-margin / 100), extent.At(1 + margin / 100)};
  }
  VKMPlane* plane = factory.CreatePlane(VKMMathPlane(axes.center, axes.axes[0], across));
  if (plane) plane->SetLimits(limits);
  return plane;
}

}  // namespace

// Wraps RunMakeFace so that the caller gets a body and a face only together with kDone. A face
// that JudgeFace keeps with a warning also answers kDone; the warning shows in _status alone.
int VKMBvqPowerFit::MakeFace(VKMBody*& body, VKMFace*& face) {
  body = nullptr;
  face = nullptr;
  const int answer = RunMakeFace(body, face);
  if (answer != kDone) {
    body = nullptr;
    face = nullptr;
  }
  return answer;
}

// Runs the steps in a fixed order, and the first one that does not answer kDone ends the run. The
// points must be selected and thinned before they become constraints, and the constraints must be
// in the fill before it gets its start surface and runs.
int VKMBvqPowerFit::RunMakeFace(VKMBody*& body, VKMFace*& face) {
  if (!_factory) return kNoResult;
  RaiseTensionToContinuity();
  ChooseFillMethod();
  // What an earlier run left is cleared before the first check that can end this one, so that a
  // run refused early does not show the edge reports or distances of the previous face.
  _distancesComputed = false;
  _edgeReports.clear();
  _heldG1.clear();
  _regionUnknown = false;
  _regionVertices.clear();
  std::fill(_selected.begin(), _selected.end(), 1);
  if (_cloud.empty() && _normalPoints.empty() && _edges.IsEmpty()) return kNothingToFit;
  if (const int answer = CheckSettings(); answer != kDone) return answer;
  // Here only edges are left to fit. Handling 2 would skip the boundary constraints, and handling
  // 3 would look for a plane through an empty cloud, so the edges are imposed the plain way. The
  // member itself changes, so the steps below and FaceToScanDistance see 0 as well.
  if (_cloud.empty() && _normalPoints.empty() && _curveHandling >= 1 && _curveHandling <= 3)
    _curveHandling = 0;
  // A fill without edges, or one whose curve handling is not 0, may keep five times the points: a
  // budget of 2000 becomes 10000.
  const int budget =
      _pointBudget * (_fillMethod == kPointPlane || _curveHandling != 0 ? kLargerBudget : 1);

  // Copied before the thinning, which shortens _cloud alone, so that the distances are also
  // measured at points that the fill was not given.
  _distancePoints = _cloud;
  MakeFilling();
  if (const int answer = SelectPoints(); answer != kDone) return answer;
  const double spacing = PointSpacing();
  // When dropping a hidden layer has left no points at all, there is nothing to hold the face
  // against, and the run is refused before any constraint is made.
  if (_undercutRemoved && _cloud.empty()) return kRejected;
  ThinPoints(budget, spacing);

  int pointConstraints = 0;
  if (const int answer = AddPointConstraints(pointConstraints); answer != kDone) return answer;
  // This method has no edges, so its points alone must determine the face; the count includes the
  // points with normals.
  if (_fillMethod == kPointPlane && pointConstraints < 4) return kNothingToFit;

  VKMListPtrVKMPCurve pcurves;
  if (IsFourSided(_fillMethod)) {
    // An earlier patch may have been given out as the result of a previous run. With the pointers
    // cleared, Fill4Sides does not remove that surface from the factory, and a run that skips
    // Fill4Sides does not start from it.
    _fourSidedSurface = nullptr;
    _fourSidedFace = nullptr;
    if (_curveHandling == 0) Fill4Sides(_edges, _supportFaces, _continuity, pcurves);
    // A patch on four sides without points is the face itself.
    if (_fillMethod == kFourSidesWithoutPoints && _fourSidedFace && _internalEdges.IsEmpty()) {
      // This comes before the results are copied, since it may replace the surface, the face and
      // the body through its references. The whole branch returns without running the fill, Healer
      // or JudgeFace.
      ReApproximateFourSided(_fourSidedSurface, _fourSidedFace, _fourSidedBody);
      _resultFace = _fourSidedFace;
      _resultSurface = _fourSidedSurface;
      _resultBody = _fourSidedBody;
      face = _resultFace;
      body = _resultBody;
      _faceMade = true;
      // The patch meets its tangent sides itself, to the tolerance asked.
      _heldG1.assign(_edges.Size(), 0.0);
      for (int i = 1; i <= _edges.Size(); ++i)
        if (_continuity[i] >= 1) _heldG1[i - 1] = _toleranceG1Curves;
      MeasureBoundary();
      return kDone;
    }
    // Reached without a patch when Fill4Sides gave up or when the curve handling is not 0.
    // Changing the method here keeps GiveInitialSurface from using a null patch and skips the
    // re-approximation after the fill.
    if (!_fourSidedSurface) _fillMethod = kGeneralAfterFourSides;
  }

  if (_curveHandling != 2) {
    if (const int answer = AddBoundaryConstraints(pcurves); answer != kDone) return answer;
    AddInternalConstraints();
  }
  _filling->SetMode(2);
  if (const int answer = GiveInitialSurface(pointConstraints); answer != kDone) return answer;
  if (const int answer = RunFilling(); answer != kDone) return answer;
  if (IsFourSided(_fillMethod) && _curveHandling == 0)
    ReApproximateFourSided(_resultSurface, _resultFace, _resultBody);

  // Set before JudgeFace, because GetDistanceFace answers 0 without measuring anything while the
  // flag is false, and JudgeFace relies on that call to compute the distances.
  _faceMade = true;
  MeasureBoundary();
  if (const int answer = JudgeFace(); answer != kDone) return answer;
  face = _resultFace;
  body = _resultBody;
  return kDone;
}

// Keeps the tension at least 2 above the highest continuity code: codes up to 2 with a tension of
// 2 give 4. Negative codes count as 0, so the tension ends at 2 or more. The sum is made in a
// wider type and the code is capped, so that neither can overflow.
void VKMBvqPowerFit::RaiseTensionToContinuity() {
  _methodType = 1;
  _largestContinuity = 0;
  for (const int code : _continuity) _largestContinuity = std::max(_largestContinuity, code);
  if (_tension < _largestContinuity + 2LL)
    _tension = std::min(_largestContinuity, std::numeric_limits<int>::max() - 2) + 2;
}

// A given surface wins over everything else, whatever the number of edges. After it the edge count
// decides: none takes the plane of the points, four a patch on the sides, any other number the
// general fill.
void VKMBvqPowerFit::ChooseFillMethod() {
  const int edgeCount = _edges.Size();
  if (_initialSurface) {
    _fillMethod = kGivenSurface;
  } else if (edgeCount == 0) {
    _fillMethod = kPointPlane;
    _planeMargin = kPointPlaneMargin;
  } else if (edgeCount == 4) {
    // Points with normals count as points: the patch alone would drop them.
    _fillMethod =
        _cloud.empty() && _normalPoints.empty() ? kFourSidesWithoutPoints : kFourSidesWithPoints;
  } else {
    _fillMethod = kGeneral;
  }
}

// Runs before anything is built, so a refusal leaves no new geometry behind. The checks go in a
// fixed order, and only the first setting that fails is reported.
int VKMBvqPowerFit::CheckSettings() const {
  // With spans per direction, each direction's degree and spans go to the fill as given.
  if (_maxDegree < kLeastDegree || _maxDegree > kMostDegree ||
      (!_spansAuto && std::min(_degreeU, _degreeV) < 1))
    return kBadDegree;
  if (_totalSpans < 1 || _totalSpans > kMostSpans ||
      (!_spansAuto && std::min(_spansU, _spansV) < 1))
    return kBadSpans;
  // Written as a negated comparison so that a tolerance that is not a number is refused along with
  // one that is too small.
  if (!(_toleranceG0Points >= kLeastTolerance)) return kBadPointTolerance;
  if (!(_toleranceG0Curves >= kLeastTolerance)) return kBadCurveTolerance;
  // A single edge has no neighbour to chain with, so it has to close on itself, and _contourGap is
  // held to a much finer limit than the chain below. With a curve tolerance of 0.01, a chain with
  // a gap of 0.08 passes and one with 0.12 is open.
  if (_edges.Size() == 1 && _contourGap > VKMCldTolerance::ResolutionG0Half(_factory))
    return kOpenSingleEdge;
  if (_edges.Size() >= 2 && LargestChainGap() > kOpenGapFactor * _toleranceG0Curves)
    return kOpenContour;
  return kDone;
}

// Measured on the caller's edges: a repair that closes a gap does not make the contour closed.
double VKMBvqPowerFit::LargestChainGap() const {
  VKMListPtrVKMEdge chain;
  for (VKMCell* cell : _givenEdges) chain.Append(AsEdge(cell));
  VKMRawCollint order;
  const double gap =
      VKMCldEdgeFaceServices(_configuration).ChainageBonOrdre(chain, 1, order, 0, kChainTolerance);
  // A loop that passes a vertex twice may chain in the order given and not by nearest ends.
  const auto given = vkm::powerfit::GivenOrderIfNoWorse(_givenEdges, gap);
  return given ? given->largestGap : gap;
}

// Every run gets a new filling, so that constraints added by an earlier run do not stay in this
// one. It has to exist before AddPointConstraints. A tension outside 2 to 6 is passed on as 3.
void VKMBvqPowerFit::MakeFilling() {
  if (_filling) _filling->Release();
  _filling = VKMPGMCreateFilling(_factory, _topData);
  if (!_filling) VKMFatalError("AssertionFailed:_Filling != NULL");
  if (_journalMode) _filling->SetJournalMode();
  _filling->SetEffort(9);
  _filling->SetTension(static_cast<short>(_tension >= 2 && _tension <= 6 ? _tension : 3), 3, true,
                       false);
  if (_spansAuto)
    _filling->SetSpansAndDegree(_totalSpans, static_cast<short>(_maxDegree));
  else
    _filling->SetSpansAndDegrees(_spansU, _spansV, static_cast<short>(_degreeU),
                                 static_cast<short>(_degreeV));
}

// Prepares _cloud and the plane _pointPlane from which the fill may start. Handling 3 keeps the
// cloud whole, a zone of the mesh replaces both the cloud and the points measured, and otherwise
// the contour decides which points count.
int VKMBvqPowerFit::SelectPoints() {
  if (_curveHandling == 3) {
    if (!_normalPoints.empty()) {
      std::vector<float> local;
      // The normal points are held in full coordinates, while the plane is fitted to floats
      // relative to the cloud's origin like those of _cloud, so they are brought to that origin
      // first.
      for (size_t i = 0; i + 2 < _normalPoints.size(); i += 3)
        AppendLocal(local,
                    VKMMathPoint(_normalPoints[i], _normalPoints[i + 1], _normalPoints[i + 2]));
      _pointPlane = PlaneAsInitSurfaceOriented(local.data(), static_cast<int>(local.size() / 3),
                                               kOrientedMargin);
    } else {
      _pointPlane = PlaneAsInitSurfaceOriented(_cloud.data(), static_cast<int>(_cloud.size() / 3),
                                               kOrientedMargin);
    }
  } else if (VKMGetEnv("CLD_Bcx_SEGMENTATION") && !_zoneVertices.IsEmpty() && _mesh) {
    _distancePoints.clear();
    for (const int vertex : _zoneVertices) {
      VKMMathPoint point;
      if (vertex >= 1 && vertex <= _mesh->GetPointCount() && _mesh->IsValidAt(vertex))
        point = _mesh->GetPointAt(vertex);
      AppendLocal(_distancePoints, point);
    }
    int count = 0;
    float* points = nullptr;
    // The cloud for the fill gets the filtered points, while the plane below is fitted to all the
    // points of the zone. The buffer is handed over by the filter and freed here, so nothing may
    // hold on to its pointer after ReplaceCloud.
    FilterPointByRadius(_edges, _mesh, _zoneVertices, count, points);
    ReplaceCloud(points, count);
    std::free(points);
    _pointPlane = PlaneAsInitSurfaceOriented(
        _distancePoints.data(), static_cast<int>(_distancePoints.size() / 3), kOrientedMargin);
  } else {
    Select_Points_Inner_Contour(_edges, _pointPlane);
    if (_regionUnknown) return kRegionUnknown;
  }
  return kDone;
}

// From the extent of the points on their median plane.
double VKMBvqPowerFit::PointSpacing() {
  const int count = static_cast<int>(_cloud.size() / 3);
  // The plane's sums run over the points in the order of their coordinates, so that the spacing,
  // which decides which points the thinning keeps, does not follow their numbers.
  std::vector<float> byPlace;
  byPlace.reserve(_cloud.size());
  for (const int i : vkm::powerfit::CoordinateOrder(_cloud.data(), count))
    byPlace.insert(byPlace.end(), _cloud.begin() + 3 * i, _cloud.begin() + 3 * i + 3);
  VKMMathPlane median;
  // Three points or fewer, or points without a median plane, give a spacing of 0, which also stays
  // 0 however often ThinPoints enlarges it.
  if (count <= 3 || !GetMedianPlanef(byPlace.data(), count, median)) return 0;
  float uLow = 1e30f, uHigh = -1e30f, vLow = 1e30f, vHigh = -1e30f;
  for (int i = 0; i < count; ++i) {
    double u = 0, v = 0;
    median.Project(VKMMathPoint(_cloud[3 * i], _cloud[3 * i + 1], _cloud[3 * i + 2]), u, v);
    uLow = std::min(uLow, static_cast<float>(u));
    uHigh = std::max(uHigh, static_cast<float>(u));
    vLow = std::min(vLow, static_cast<float>(v));
    vHigh = std::max(vHigh, static_cast<float>(v));
  }
  // The side of the square that each point would have if the points were spread evenly over their
  // rectangle on the plane: 5000 points over 100 by 50 give 1.
  return std::sqrt(static_cast<double>(uHigh - uLow) * (vHigh - vLow) / count);
}

// Homogenising, then decimation, down to the budget.
void VKMBvqPowerFit::ThinPoints(int budget, double spacing) {
  int count = static_cast<int>(_cloud.size() / 3);
  if (count >= budget) {
    for (int pass = 0; pass < kHomogenisingPasses; ++pass) {
      float* points = _cloud.data();
      int removed = 0;
      // Both the points and their number change in place: the resize cuts off the tail, so the
      // points that stay must stand at the front.
      Filtrage_Homogene(points, count, static_cast<float>(spacing), removed);
      _cloud.resize(3 * static_cast<size_t>(count));
      if (count < kBudgetSlack * budget) break;
      spacing *= kSpacingGrowth;
    }
    // The flags go by position in _cloud, which the passes have just changed, so they are made
    // anew with every point kept.
    _selected.assign(count, 1);
  }
  if (count > budget) {
    // The step is a whole number: 5000 points for a budget of 2000 give a step of 2 and keep 2500.
    // Below twice the budget the step is 1 and every point stays.
    const int step = count / budget;
    // Every step-th point is kept from the centroid outwards, so the choice does not follow the
    // numbering of the scan, and the point nearest to the centroid stays.
    const std::vector<int> order = vkm::powerfit::OutwardOrder(_cloud.data(), count);
    for (int k = 0; k < count; ++k)
      if (k % step != 0) _selected[order[k]] = 0;
  }
}

int VKMBvqPowerFit::AddPointConstraints(int& constraints) {
  const int count = static_cast<int>(_cloud.size() / 3);
  // One point is moved to each place in turn, for every constraint below, so the code counts on
  // the fill reading the coordinates during the call and not keeping the object.
  VKMCartesianPoint* point = _factory->CreateCartesianPoint(VKMMathPoint());
  const vkm::ScopedGeometry scratch(_factory, point);
  // The face that the filling makes shifts a little with the order of its points, so they come in
  // the order of their coordinates, and a renumbered scan gives the same face.
  const std::vector<int> byPlace = vkm::powerfit::CoordinateOrder(_cloud.data(), count);
  if (_usePowerCloud) {
    std::vector<double> selected;
    for (const int i : byPlace) {
      if (!_selected[i]) continue;
      const VKMMathPoint at = CloudPoint(_cloud, i);
      selected.insert(selected.end(), {at.x, at.y, at.z});
    }
    if (_powerCloud) _powerCloud->Release();
    // The power cloud enters the fill as one constraint but is counted by its points, because
    // RunMakeFace and GiveInitialSurface compare the count with numbers of points. If no power
    // cloud could be made, nothing is added or counted.
    const int selectedCount = static_cast<int>(selected.size() / 3);
    _powerCloud = CreatePowerCloudOfPoints(selectedCount, selected.data(), _toleranceG0Points);
    if (_powerCloud) {
      if (_filling->AddPowerCloud(_powerCloud, _toleranceG0Points, 1.0) != 0) return kPointRefused;
      constraints += selectedCount;
    }
  } else {
    for (const int i : byPlace) {
      if (!_selected[i]) continue;
      point->SetMathPoint(CloudPoint(_cloud, i));
      if (_filling->AddPoint(point, _toleranceG0Points) != 0) return kPointRefused;
      ++constraints;
    }
  }
  for (size_t i = 0; i < _normalPoints.size() / 3; ++i) {
    // These points are in full coordinates already, so they do not pass through CloudPoint as
    // those of the cloud do. They are not thinned either, and they go in the order given.
    point->SetMathPoint(
        VKMMathPoint(_normalPoints[3 * i], _normalPoints[3 * i + 1], _normalPoints[3 * i + 2]));
    const double normal[3] = {_normals[3 * i], _normals[3 * i + 1], _normals[3 * i + 2]};
    if (_filling->AddPointWithNormal(point, normal, _toleranceG0Points, true,
                                     _toleranceG1Normals) != 0)
      return kPointRefused;
    ++constraints;
  }
  if (_curveHandling == 1 || _curveHandling == 2) {
    for (int i = 1; i <= _edges.Size(); ++i) {
      const VKMEdge* edge = AsEdge(_edges[i]);
      // Only edges without a support face give their two ends as points. With handling 2 the
      // boundary constraints are skipped, so these ends are all that ties the face to such edges.
      if (!edge || _supportFaces[i] || !edge->GetFirstCurve()) continue;
      for (const double t : {double(edge->GetStartParam()), double(edge->GetEndParam())}) {
        point->SetMathPoint(edge->EvalPoint(t));
        if (_filling->AddPoint(point, _toleranceG0Points) != 0) return kPointRefused;
        ++constraints;
      }
    }
  }
  return kDone;
}

int VKMBvqPowerFit::RunFilling() {
  _filling->SetMode(4);
  int ran = 0;
  try {
    ran = _filling->Run();
  } catch (const VKMError&) {
    // An error thrown by the run is not taken as a failure by itself: the check for a face, a
    // surface and a body below decides, and answers kNoResult if one is missing.
    ran = 0;
  }
  if (ran != 0) return kFillFailed;

  _fillErrorG0 = _filling->GetMaxG0Error();
  _fillErrorG1 = _filling->GetMaxG1Error();
  _resultFace = _filling->GetResultFace();
  _resultSurface = _resultFace ? _resultFace->GetSurface() : nullptr;
  _resultBody = _filling->GetResult();
  if (!_resultFace || !_resultSurface || !_resultBody) return kNoResult;

  // Healing is tried only on a face that is roughly right: with a tolerance of 0.01 to curves, the
  // gap of the fill may reach 0.5. A worse face goes on to JudgeFace as it is.
  if (static_cast<float>(_fillErrorG0) <= kHealingFactor * _toleranceG0Curves &&
      _fillErrorG1 <= kHealingFactor * _toleranceG1Curves) {
    VKMFace* healedFace = nullptr;
    VKMBody* healedBody = nullptr;
    Healer(_resultFace, _resultBody, healedFace, healedBody);
    // The fill's own geometry is removed only once a healed face and its body both exist, so that
    // a healing without result leaves the first face usable.
    if (healedFace && healedBody) {
      _factory->Remove(_resultSurface);
      _factory->Remove(_resultFace);
      _factory->Remove(_resultBody);
      _resultFace = healedFace;
      _resultSurface = healedFace->GetSurface();
      _resultBody = healedBody;
      if (!_resultSurface) return kNoResult;
    }
  }
  return kDone;
}

// A face much larger than its points, or far from them, is kept with a warning; far from them
// once a hidden layer was dropped, it is refused. Far means the points far from the face, or the
// face far from the scan, where no point lies to tell.
int VKMBvqPowerFit::JudgeFace() {
  if (!_distancesComputed) {
    float p[3], q[3];
    unsigned char side = 0;
    // Called for its side effect: the first request for a distance computes them all and sets
    // _largestDistance. The values it returns are dropped.
    GetDistanceFace(0, p, q, side);
  }
  const double cloudDiagonal = static_cast<float>(DiagonalOf(_cloud));
  const double faceDiagonal =
      static_cast<float>(_resultFace->GetBoundingBox().GetDiagonal().Norm());
  // The ratio is cut to a whole number before the test, so a face 10.9 times as large as its
  // points still passes and one 11 times as large gets the warning.
  if (cloudDiagonal > kLeastDiagonal && std::trunc(faceDiagonal / cloudDiagonal) > kSizeRatio)
    _status = kStatusWarning;

  const double bound = kRejectFactor * _toleranceG0Points;
  // The bound is 25 point tolerances, so 2.5 for a tolerance of 0.1. FaceToScanDistance, which
  // samples the whole face, runs only when the points themselves lie within the bound.
  if (_status == kStatusDone && (_largestDistance > bound || FaceToScanDistance(bound) > bound)) {
    if (_undercutRemoved) {
      _status = kStatusRejected;
      _resultFace = nullptr;
      _resultSurface = nullptr;
      _resultBody = nullptr;
      // With the flag down, GetDistanceFace answers 0 for the refused face, in step with the
      // result pointers cleared above.
      _faceMade = false;
      return kRejected;
    }
    _status = kStatusWarning;
  }
  return kDone;
}

// Gap and angle of the face along each boundary edge as the caller gave it, sampled inside the
// edge so that the junctions, where the neighbours' own tolerances meet, do not decide.
void VKMBvqPowerFit::MeasureBoundary() {
  if (!_resultSurface) return;
  _edgeReports.resize(_edges.Size());
  const VKMCldEdgeFaceServices services(_configuration);
  // One operator keeps the surface prepared for all the samples.
  VKMIPGMDistanceMinPtSur distance(VKMMathPoint(), *_resultSurface);
  for (int i = 1; i <= _edges.Size(); ++i) {
    EdgeReport& report = _edgeReports[i - 1];
    report.code = _continuity[i];
    report.askedG1 = _toleranceG1Curves;
    // _heldG1 is filled by AddBoundaryConstraints or by the four-sided branch of RunMakeFace. A 0
    // there means that an edge asked to be tangent was held in position only, which the next line
    // reports.
    if (i <= std::ssize(_heldG1)) report.heldG1 = _heldG1[i - 1];
    report.positionOnly = report.code >= 1 && report.heldG1 == 0;
    const VKMEdge* edge = AsEdge(i <= _givenEdges.Size() ? _givenEdges[i] : _edges[i]);
    if (!edge || !edge->GetFirstCurve()) continue;
    const VKMFace* support = AsFace(_supportFaces[i]);
    const VKMEdge* ribbon = _hasRibbons && i <= _ribbonEdges.Size() ? _ribbonEdges[i] : nullptr;
    const bool tangent = report.code >= 1 && (support || (ribbon && ribbon->GetFirstCurve()));
    const VKMCrvLimits limits(edge->GetStartParam(), edge->GetEndParam());
    // Set only once the edge is known to have a curve; the report of an edge skipped above keeps
    // its initial values and does not claim a gap of 0.
    report.measuredG0 = 0;
    if (tangent) report.measuredG1 = 0;
    for (int k = 0; k < kBoundarySamples; ++k) {
      // The samples sit in the middle of 16 equal parts, from 1/32 to 31/32 of the edge, so its
      // ends are not measured.
      const VKMCrvParam at(limits.At((k + 0.5) / kBoundarySamples));
      const VKMMathPoint point = edge->EvalPoint(at);
      distance.SetPoint(point);
      distance.Run();
      if (!distance.HasResult()) continue;
      const VKMSurParam param = distance.GetParam();
      const VKMSurfaceFoot foot{_resultSurface->EvalPoint(param),
                                _resultSurface->EvalNormal(param)};
      report.measuredG0 = std::max(report.measuredG0, foot.point.DistanceTo(point));
      if (!tangent) continue;
      VKMMathVector normal;
      if (support) {
        if (services.GetNormalOnEdgeFace(edge, at, support, normal) != 0) continue;
      } else {
        // A ribbon's curve holds directions, not places: its point at the edge's own parameter,
        // read as a vector from the origin, is the normal wanted there.
        normal = ribbon->GetFirstCurve()->EvalPoint(double(at)) - VKMMathPoint();
      }
      if (normal.IsZero() || foot.normal.IsZero()) continue;
      const double angle = normal.AngleTo(foot.normal);
      // The two normals may point to opposite sides of the same tangent plane, so an angle of 170
      // degrees counts as 10.
      report.measuredG1 = std::max(report.measuredG1, std::min(angle, 180 - angle));
    }
    // An edge without a neighbour to be tangent to has no tangency to miss yet.
    report.missesTangency =
        tangent && (report.positionOnly || report.measuredG1 > kEdgeG1Factor * report.askedG1);
  }
}

const std::vector<VKMBvqPowerFit::EdgeReport>& VKMBvqPowerFit::GetEdgeReports() const {
  return _edgeReports;
}

// Gives -1 when there are no reports, so that a boundary not measured differs from one that meets
// its neighbours exactly.
double VKMBvqPowerFit::GetMeasuredMaxG1() const {
  double largest = -1;
  for (const EdgeReport& report : _edgeReports) largest = std::max(largest, report.measuredG1);
  return largest;
}

// Replaces the surface, the face and the body together or leaves all three as they were, so a
// failure here is no failure of the run.
void VKMBvqPowerFit::ReApproximateFourSided(VKMSurface*& surface, VKMFace*& face, VKMBody*& body) {
  const VKMCldEdgeFaceServices services(_configuration);
  VKMSurface* approximated = nullptr;
  double error = 0;
  const int answer =
      _spansAuto ? services.ReApproxSurfaceOptim(_factory, _toleranceG0Curves, _maxDegree,
                                                 _totalSpans, surface, approximated, error)
                 : services.ReApproxSurfaceUnit(_factory, _toleranceG0Curves, _degreeU, _degreeV,
                                                _spansU, _spansV, surface, approximated, error);
  if (answer != 0 || !approximated) return;
  // Goes in as the present face and comes back as the new one, so the old surface may be removed
  // only after the call has succeeded.
  VKMFace* made = face;
  VKMBody* madeBody =
      VKMCldTopServices::CreateFaceFromSurface(_factory, _topData, approximated, made, 1);
  if (!madeBody || !made) {
    _factory->Remove(approximated);
    return;
  }
  _factory->Remove(surface);
  surface = approximated;
  face = made;
  body = madeBody;
}

int VKMBvqPowerFit::AddBoundaryConstraints(const VKMListPtrVKMPCurve& pcurves) {
  const int edgeCount = _edges.Size();
  const VKMCldEdgeFaceServices services(_configuration);
  // Indexed by edge position from 1, as the lists are; slot 0 is unused.
  std::vector<double> edgeG1(edgeCount + 1, _toleranceG1Curves);
  double largestG1 = _toleranceG1Curves;

  VKMListPtrVKMEdge chain;
  for (VKMCell* cell : _givenEdges) chain.Append(AsEdge(cell));
  VKMRawCollint order;
  const double gap = services.ChainageBonOrdre(chain, 1, order, 0, kChainTolerance);
  const bool closed = gap < _toleranceG0Curves;
  // A closed chain also has the junction from its last edge back to the first: with four edges, j
  // = 4 pairs position 4 with position 4 % 4 + 1 = 1. The order holds signed positions, hence the
  // absolute values.
  const int junctions = closed ? order.Size() : order.Size() - 1;
  for (int j = 1; j <= junctions && order.Size() >= 2; ++j) {
    const int a = std::abs(order[j]), b = std::abs(order[j % order.Size() + 1]);
    if (_continuity[a] < 1 && _continuity[b] < 1) continue;
    const VKMEdge* ribbonA = _hasRibbons && a <= _ribbonEdges.Size() ? _ribbonEdges[a] : nullptr;
    const VKMEdge* ribbonB = _hasRibbons && b <= _ribbonEdges.Size() ? _ribbonEdges[b] : nullptr;
    double distance = 0, angle = 0;
    int kind = 0;
    const int found = services.GetDiscontinuiteExtremite(
        AsEdge(_edges[a]), AsFace(_supportFaces[a]), ribbonA, AsEdge(_edges[b]),
        AsFace(_supportFaces[b]), ribbonB, distance, angle, kind);
    if (found > 0 || kind == 3) continue;
    const double value = closed ? angle : _toleranceG1Curves;
    // The angle by which the neighbours already disagree at a junction cannot be fitted away, so
    // both edges are loosened to it. With 0.5 asked and an angle of 2 found, both get 2, and are
    // then held to twice that, 4. An open chain loosens nothing.
    if (value > _toleranceG1Curves) {
      edgeG1[a] = std::max(edgeG1[a], value);
      edgeG1[b] = std::max(edgeG1[b], value);
    }
    largestG1 = std::max(largestG1, value);
  }
  _filling->SetGlobalBoundaryTolerances(2 * largestG1, _secondBoundaryTolerance);

  // Only the presence of the variable counts, not its value.
  const bool noG0Factor = VKMGetEnv("CLD_Gjw_NO_G0_FACTOR") != nullptr;
  const bool noG1Factor = _noG1Factor || VKMGetEnv("CLD_Gjw_NO_G1_FACTOR") != nullptr;
  _heldG1.assign(edgeCount, 0.0);
  for (int i = 1; i <= edgeCount; ++i) {
    VKMEdge* edge = AsEdge(_edges[i]);
    if (!edge) continue;
    VKMFace* support = AsFace(_supportFaces[i]);
    const auto code = static_cast<short>(_continuity[i]);
    int added = 0;
    if (code < 0) {
      added = _filling->AddBoundaryInPosition(edge, true, _toleranceG0Curves, false);
    } else if (code == 0) {
      added = _filling->AddBoundaryInPosition(edge, true, _toleranceG0Curves,
                                              _curveHandling == 1 || _curveHandling == 3);
    } else if (support) {
      // Tangency to a support is imposed along the edge's curve on that face, so an edge that
      // neither bounds the face nor carries such a curve gets one first.
      if (!edge->IsBounding(support) && !edge->HasGeometryOnFace(support)) {
        short orientation = 0;
        VKMPCurve* pcurve =
            VKMPGMTopologicalBasic::GetGeometryOn(_configuration, edge, support, &orientation);
        if (!pcurve) return kNoPCurve;
        edge->SetGeometryOnFace(support, pcurve);
      }
      const double toleranceG0 =
          noG0Factor ? _toleranceG0Curves : kEdgeG0Share * _toleranceG0Curves;
      const double toleranceG1 = noG1Factor ? _toleranceG1Curves : kEdgeG1Factor * edgeG1[i];
      // With 0.5 asked, a junction angle of 5 gives 10, which is no longer below 20 times 0.5. So
      // loose a tangency is dropped for position, and _heldG1 stays 0 to tell MeasureBoundary so.
      const bool inTangency = toleranceG1 < kMostG1Factor * _toleranceG1Curves;
      if (inTangency) _heldG1[i - 1] = toleranceG1;
      added = inTangency ? _filling->AddBoundaryInTangency(edge, support, code, toleranceG0, true,
                                                           toleranceG1)
                         : _filling->AddBoundaryInPosition(edge, true, _toleranceG0Curves, false);
    } else {
      VKMEdge* ribbon = _hasRibbons && i <= _ribbonEdges.Size() ? _ribbonEdges[i] : nullptr;
      const double toleranceG1 = kEdgeG1Factor * edgeG1[i];
      if (ribbon && ribbon->GetCurve() && edge->GetCurve() &&
          toleranceG1 < kMostG1Factor * _toleranceG1Curves) {
        const VKMCrvLimits limits(edge->GetStartParam(), edge->GetEndParam());
        auto* contact = new VKMCContactNetwork(edge->GetCurve(), &limits, ribbon->GetCurve(), 1, 1,
                                               _toleranceG0Curves, toleranceG1);
        // The fill is given a bare pointer and runs only later, so the contact is kept in
        // _contacts beyond this loop.
        _contacts.Append(contact);
        _heldG1[i - 1] = toleranceG1;
        added = _filling->AddContactConstraint(edge, contact, true, _toleranceG0Curves, false);
      } else {
        added = _filling->AddBoundaryInPosition(edge, true, _toleranceG0Curves, false);
      }
    }
    if (added != 0) return kBoundaryRefused;
    // Fill4Sides gives either a curve for every side, in edge order, or an empty list. The curve
    // is set after the boundary is added, as it belongs to an edge that the fill must know.
    if (!pcurves.IsEmpty() && i <= pcurves.Size()) {
      const VKMPCurve* pcurve = pcurves[i];
      if (!pcurve) {
        VKMHWBnull();
        return kBoundaryRefused;
      }
      _filling->SetBoundaryPCurve(edge, pcurve, pcurve->GetLimits());
    }
  }
  return kDone;
}

void VKMBvqPowerFit::AddInternalConstraints() {
  int first = 1;
  // The groups lie one after another in _internalEdges: sizes 3 and 2 mean edges 1 to 3, then 4
  // and 5.
  for (const int size : _internalGroupSizes) {
    std::vector<VKMEdge*> edges;
    std::vector<VKMFace*> faces;
    std::vector<int> codes, flags;
    std::vector<double> tolerances;
    bool allOnFaces = true;
    for (int i = first; i < first + size; ++i) {
      VKMEdge* edge = AsEdge(_internalEdges[i]);
      if (!edge) continue;
      VKMFace* support = AsFace(_internalFaces[i]);
      const bool onFace =
          support && (edge->IsBounding(support) || edge->HasGeometryOnFace(support));
      // An edge with a support on which it has no geometry is left out, and it also brings the
      // rest of its group down to position, as does an edge without a support.
      if (support && !onFace) {
        allOnFaces = false;
        continue;
      }
      if (!onFace) allOnFaces = false;
      edges.push_back(edge);
      faces.push_back(support);
      codes.push_back(_internalContinuity[i]);
      flags.push_back(_curveHandling != 0 ? 1 : 0);
      tolerances.push_back(_toleranceG0Curves);
    }
    // Advanced before the test for an empty group; otherwise the next group would read this one's
    // edges again.
    first += size;
    if (edges.empty()) continue;
    if (allOnFaces)
      _filling->AddInternalCurvesInTangency(edges, faces, codes, tolerances);
    else
      _filling->AddInternalCurvesInPosition(edges, flags, tolerances);
  }
}

// Chooses the surface from which the fill starts, by the method and by what the earlier steps have
// left: the patch of Fill4Sides, the plane of SelectPoints or one made here. Only a fill on points
// alone fails without one.
int VKMBvqPowerFit::GiveInitialSurface(int pointConstraints) {
  VKMSurface* start = nullptr;
  switch (_fillMethod) {
    case kGivenSurface:
      start = _initialSurface;
      break;
    case kPointPlane: {
      const int count = static_cast<int>(_cloud.size() / 3);
      double spreads[3] = {0, 0, 0};
      if (count > 3 &&
          VKMCldGeoServices::GetMedianPlanef(_cloud.data(), count, _medianPlane, spreads)) {
        // Done before the plane is made into a surface, so that a square or round spread still
        // gets directions that follow the points. A plane already found by SelectPoints takes
        // precedence over this one.
        if (IsSquareSpread(spreads))
          _medianPlane = AlongLeastRectangle(_medianPlane, _cloud.data(), count);
        _initialSurface =
            _pointPlane ? _pointPlane
                        : PlaneAsInitSurface(_cloud.data(), count,
                                             _planeMargin > 0 ? _planeMargin : kDefaultPlaneMargin,
                                             _medianPlane);
      }
      if (!_initialSurface) return kNoPointPlane;
      start = _initialSurface;
      break;
    }
    default:
      if (IsFourSided(_fillMethod) && _curveHandling == 0) {
        start = _fourSidedSurface;
      } else if (_curveHandling != 2 && pointConstraints > 0 && !_edges.IsEmpty() && _pointPlane) {
        VKMSurface* plate = nullptr;
        if (_normalPoints.empty()) MakeInitSurfacePlate(_pointPlane, plate);
        // Without a plate the fill starts from the point plane, which faces the side about which
        // the contour turns; its own plane would face whichever way the axes of the world tell.
        start = plate ? plate : _pointPlane;
      } else {
        // Without points the fill starts from a plane through the boundary alone, facing the side
        // about which the contour turns, as every other start does; its own plane would face
        // whichever way the axes of the world tell.
        if (!_pointPlane && _curveHandling != 2 && _factory) {
          // Made only when the selection of the points has left no plane. A boundary along a line
          // gives null here as well.
          double length = 0;
          _pointPlane = BoundaryPlane(*_factory, BoundaryPolyline(_edges, length), kOrientedMargin);
        }
        if (_pointPlane) _initialSurface = _pointPlane;
        start = _pointPlane;
      }
  }
  // Without a start the run goes on, and the fill finds its own surface.
  if (!start) return kDone;
  if (!_usePowerCloud) {
    _filling->SetInitialSurface(start, true);
    return kDone;
  }
  _filling->SetTriangulationFunction(VKMBvqPowerFitTriangulate);
  if (_filling->UsesOwnInitialSurface() != 1) _filling->SetInitialSurface(start, true);
  return kDone;
}
