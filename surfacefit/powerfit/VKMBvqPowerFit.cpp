/*
 * Gathers the settings, boundary curves and points for fitting a face, and reports how far the
 * finished face lies from them. Setters only store values, but an ordered contour is repaired
 * inside `SetCurves` with the tolerance, degree, spans and fusion method held at that moment, so
 * those settings must come first. Boundary data lives in parallel lists counted from 1, where one
 * position means the same edge in each. Points are kept as floats relative to `_cloudOrigin`, and
 * go in and out through `AppendLocal` and `CloudPoint`. The error getters read the filling, the
 * edge reports and the distances left by a fit.
 */
#include "VKMBvqPowerFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

#include "VKMBvqContourCleaner.h"
#include "VKMCContactNetwork.h"
#include "VKMCldEdgeFaceServices.h"
#include "VKMCldGeoServices.h"
#include "VKMCldTolerance.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/filling/VKMIPGMFilling.h"
#include "platform/topology/VKMEdge.h"

#include "surfacefit/powerfit/GivenOrderChain.h"

namespace {

/// Edges shorter than this many half resolutions are dropped from a boundary.
constexpr double kShortEdgeHalfResolutions = 20;

/// The contour counts as closed when its gap is at most this share of its length.
constexpr double kClosedGapShare = 0.05;

// A null cell or one that is not an edge fails the cast and is dropped as well. With a half
// resolution of 0.0005, edges shorter than 0.01 go.
bool IsKeptEdge(VKMCell* cell, double halfResolution) {
  const auto* edge = dynamic_cast<VKMEdge*>(cell);
  return edge && edge->CalcLength() >= kShortEdgeHalfResolutions * halfResolution;
}

double LengthOf(VKMCell* cell) {
  const auto* edge = dynamic_cast<VKMEdge*>(cell);
  return edge ? edge->CalcLength() : 0.0;
}

// Clamps while the value is still 64 bits wide: 3,000,000,000 becomes 2,147,483,647 and does not
// turn negative.
int SaturatedInt(long long value) {
  return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// Positions count from 1. Past the end the answer is a null pointer or 0, so callers may pass
// face, code or ribbon lists shorter than the edge list. A position below 1 is not checked.
template <class T>
T At(const VKMList<T>& list, int position) {
  return position <= list.Size() ? list[position] : T{};
}

}  // namespace

// A given `topData` is borrowed together with its configuration, and the destructor leaves both
// alone. Without one, the object creates its own pair and must free them.
VKMBvqPowerFit::VKMBvqPowerFit(VKMGeoFactory* factory, VKMTopData* topData) : _factory(factory) {
  if (topData) {
    _topData = topData;
    _configuration = topData->GetSoftwareConfiguration();
    _ownsContext = false;
    return;
  }
  _configuration = new VKMSoftwareConfiguration;
  _topData = new VKMTopData(_configuration);
}

// The surfaces, face and body set to null here are only forgotten, not deleted, while the result
// surface is removed from the factory. The filling is released before the context goes, and
// `_topData` is deleted before the configuration it was built on.
VKMBvqPowerFit::~VKMBvqPowerFit() {
  ForgetMesh();
  _initialSurface = _pointPlane = _fourSidedSurface = nullptr;
  _fourSidedFace = nullptr;
  _fourSidedBody = nullptr;
  if (_factory && _resultSurface) _factory->Remove(_resultSurface, VKMRemoval::Alone);
  if (_filling) _filling->Release();
  if (_ownsContext) {
    delete _topData;
    if (_configuration) _configuration->Release();
  }
  for (void* contact : _contacts) static_cast<VKMCContactNetwork*>(contact)->Release();
  if (_powerCloud) _powerCloud->Release();
}

// Settings.

void VKMBvqPowerFit::SetDgSpans(int degree) {
  _maxDegree = _degreeU = _degreeV = degree;
  _degreeAuto = true;
}

void VKMBvqPowerFit::SetMaxDegreUV(int degreeU, int degreeV) {
  _degreeU = degreeU;
  _degreeV = degreeV;
  _maxDegree = std::max(degreeU, degreeV);
  _degreeAuto = false;
}

void VKMBvqPowerFit::SetNbSpans(int spans) {
  _totalSpans = spans;
  // The total is shared evenly between the two directions and rounded down: 50 spans give 7 by 7,
  // while `_totalSpans` stays 50. Zero or a negative total gives 0 and never reaches the square
  // root.
  _spansU = _spansV = spans > 0 ? static_cast<int>(std::sqrt(static_cast<double>(spans))) : 0;
  _spansAuto = true;
}

void VKMBvqPowerFit::SetMaxSpanUV(int spansU, int spansV) {
  _spansU = spansU;
  _spansV = spansV;
  // A product that wrapped round could land within the accepted totals.
  _totalSpans = SaturatedInt(static_cast<long long>(spansU) * spansV);
  _spansAuto = false;
}

// The stored tension is the caller's plus 2. The sum is done in `long long`, so a value near the
// int limit saturates and does not overflow.
void VKMBvqPowerFit::SetTension(int tension) { _tension = SaturatedInt(tension + 2LL); }

// Also resets both curve tolerances and the second boundary tolerance, so `SetG0GlobalCourbes` and
// `SetG1GlobalCourbes` take effect only when called afterwards.
void VKMBvqPowerFit::SetG0Points(double tolerance) {
  _toleranceG0Points = tolerance;
  _toleranceG0Curves = 0.1;
  _toleranceG1Curves = 0.5;
  _secondBoundaryTolerance = 0.5;
}

void VKMBvqPowerFit::SetG0GlobalCourbes(double tolerance) { _toleranceG0Curves = tolerance; }

void VKMBvqPowerFit::SetG1GlobalCourbes(double degrees) { _toleranceG1Curves = degrees; }

void VKMBvqPowerFit::SetFusionMethod(int method) { _fusionMethod = method; }

void VKMBvqPowerFit::SetAlgoQualite(int quality) { _quality = quality; }

// A power cloud built under the former mode is released, even when the mode stays the same. Mode 2
// alone works without one.
void VKMBvqPowerFit::SetGestionCourbe(int mode) {
  _curveHandling = mode;
  if (_usePowerCloud && _powerCloud) {
    _powerCloud->Release();
    _powerCloud = nullptr;
  }
  _usePowerCloud = mode != 2;
}

void VKMBvqPowerFit::SetG1Normals(double degrees) { _toleranceG1Normals = degrees; }

// The first argument is ignored. The surface is not owned, so the caller must keep it alive as
// long as the fit may use it.
void VKMBvqPowerFit::SetSurfaceInit(int, VKMSurface* surface) {
  _initialSurface = surface;
  _fillMethod = 1;
  _planeMargin = 0;
}

void VKMBvqPowerFit::SetNoFill4Sides() { _fourSidedAllowed = false; }

void VKMBvqPowerFit::SetRadiusProximite(double radius) { _proximityRadius = radius; }

void VKMBvqPowerFit::SetModifJournal() { _journalMode = true; }

// Inputs.

void VKMBvqPowerFit::SetCurves(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces,
                               const VKMRawCollint& continuity, unsigned char order) {
  // The old contour is cleared before anything else, so a call without a factory leaves an empty
  // contour and not a stale one.
  _ordersContour = order;
  _supportFaces.RemoveAll();
  _edges.RemoveAll();
  _givenEdges.RemoveAll();
  _chainOrder.RemoveAll();
  _continuity.RemoveAll();
  _edgeLengths.RemoveAll();
  if (!_factory) return;
  const double halfResolution = VKMCldTolerance::ResolutionG0Half(_factory);
  for (int i = 1; i <= edges.Size(); ++i) {
    if (!IsKeptEdge(edges[i], halfResolution)) continue;
    VKMCell* face = At(faces, i);
    const int code = At(continuity, i);
    _edges.Append(edges[i]);
    _supportFaces.Append(face);
    // A support face given with code 0 is stored as -1, which keeps it distinct from an edge that
    // has no face and code 0.
    _continuity.Append(face && code == 0 ? -1 : code);
  }
  // `_edges` may be replaced by repaired copies below, while `_givenEdges` keeps the caller's own
  // edges.
  _givenEdges = _edges;
  if (!order) {
    _contourGap = 0;
    return;
  }

  // The cleaner works on copies, so that if it fails the lists filled above still hold the contour
  // as given.
  VKMListPtrVKMCell copiedEdges = _edges, copiedFaces = _supportFaces;
  VKMRawCollint copiedCodes = _continuity;
  VKMBvqContourCleaner cleaner(_factory, copiedEdges, 0);
  double gap = cleaner.GetBonOrdre(copiedEdges);
  double total = 0;
  for (VKMCell* edge : copiedEdges) total += LengthOf(edge);
  // The first chaining serves only to measure the gap. With a contour 200 long, a gap of up to 10
  // counts as closed, and the second chaining is then told so.
  const bool closed = gap <= kClosedGapShare * total;
  gap = cleaner.GetBonOrdre(copiedEdges, closed, _chainOrder);
  // A loop that passes a vertex twice may chain in the order given and not by nearest ends.
  if (const auto given = vkm::powerfit::GivenOrderIfNoWorse(copiedEdges, gap); closed && given) {
    _chainOrder = given->order;
    gap = given->largestGap;
  }
  cleaner.SetIsClosed(closed);
  cleaner.SetContact(copiedCodes);
  cleaner.SetFace(copiedFaces);
  cleaner.SetSeuilContinuiteG1(_cleanerThresholdG1);
  cleaner.SetSeuilContinuiteG2(-1.0);
  cleaner.SetMethodeCorrection(_fusionMethod);
  cleaner.SetNewCleanMethod(0);
  cleaner.OnReapproxime(1);
  cleaner.SetParamApprox(0.5 * _toleranceG0Curves, _maxDegree,
                         static_cast<int>(std::sqrt(std::max(_totalSpans, 0))));
  VKMListPtrVKMCell cleaned;
  int status = 0;
  cleaner.RunCleaner(cleaned, status);
  // A status up to and including `kCorrectionFailed` is still accepted as long as edges came back.
  // Otherwise the contour stays unrepaired and in the caller's order, with the gap measured before
  // the repair.
  if (cleaned.IsEmpty() || status > VKMBvqContourCleaner::kCorrectionFailed) {
    _contourGap = gap;
    return;
  }
  // Copied because `_givenEdges` is emptied and refilled in chain order just below.
  const VKMListPtrVKMCell given = _givenEdges;
  _edges.RemoveAll();
  _givenEdges.RemoveAll();
  _supportFaces.RemoveAll();
  _continuity.RemoveAll();
  for (const int signedPosition : _chainOrder) {
    // Entries are signed positions from 1, and only the position matters here. A chain of 3, -1, 2
    // puts the third edge first, then the first, then the second, and the same `k` indexes each
    // list so that they stay parallel.
    const int k = std::abs(signedPosition);
    VKMCell* face = At(copiedFaces, k);
    const int code = At(copiedCodes, k);
    _edges.Append(At(cleaned, k));
    _givenEdges.Append(At(given, k));
    _supportFaces.Append(face);
    _continuity.Append(face && code == 0 ? -1 : code);
    _edgeLengths.Append(LengthOf(At(copiedEdges, k)));
  }
  // Measured again on the repaired edges, since the earlier gap belongs to the contour before the
  // repair.
  VKMBvqContourCleaner measure(_factory, _edges, 0);
  _contourGap = measure.GetBonOrdre(_edges);
}

// Fits with one ribbon curve for each edge. The order flag passed on is 0, so the contour is
// neither reordered nor repaired, which would break the match between `_ribbonEdges` and `_edges`.
void VKMBvqPowerFit::SetCurves(const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces,
                               const VKMRawCollint& continuity, const VKMListPtrVKMCurve& ribbons) {
  _ribbonEdges.RemoveAll();
  if (!_factory) return;
  VKMBody* body = _factory->CreateBody(1, "Unknown", 0, 0);
  if (!body) return;
  const VKMCldEdgeFaceServices services(_configuration);
  const double halfResolution = VKMCldTolerance::ResolutionG0Half(_factory);
  for (int i = 1; i <= edges.Size(); ++i) {
    // A dropped edge drops its ribbon, so that each kept edge keeps its own normals.
    if (!IsKeptEdge(edges[i], halfResolution)) continue;
    VKMCurve* ribbon = At(ribbons, i);
    // A missing ribbon still takes a null place, so that later ribbons do not slide onto the wrong
    // edge.
    _ribbonEdges.Append(ribbon ? services.BuildEdge(_factory, body, ribbon) : nullptr);
  }
  SetCurves(edges, faces, continuity, static_cast<unsigned char>(0));
  _fourSidedAllowed = false;
  _hasRibbons = true;
}

// Calls add up: a group of 3 edges and then one of 2 leave 5 edges and group sizes 3, 2, from
// which the groups can be told apart. Lists of unequal length are ignored whole, and short edges
// are not dropped here.
void VKMBvqPowerFit::SetInternalCurves(const VKMListPtrVKMCell& edges,
                                       const VKMListPtrVKMCell& faces,
                                       const VKMRawCollint& continuity) {
  if (edges.Size() != faces.Size() || edges.Size() != continuity.Size()) return;
  for (int i = 1; i <= edges.Size(); ++i) {
    _internalEdges.Append(edges[i]);
    _internalFaces.Append(faces[i]);
    _internalContinuity.Append(continuity[i]);
  }
  _internalGroupSizes.Append(edges.Size());
}

// The coordinates must already be relative to `_cloudOrigin`, which this overload does not change.
// Each point starts out selected.
void VKMBvqPowerFit::ReplaceCloud(const float* xyz, int count) {
  _cloud.clear();
  _selected.clear();
  if (!xyz || count < 1) return;
  _cloud.assign(xyz, xyz + 3 * static_cast<size_t>(count));
  _selected.assign(count, 1);
}

void VKMBvqPowerFit::ReplaceCloud(const std::vector<VKMMathPoint>& points) {
  // The least point by its coordinates, so that the local floats, and all that is worked out
  // from them, are the same bit for bit however the points are numbered.
  _cloudOrigin = VKMMathPoint();
  bool found = false;
  for (const VKMMathPoint& point : points) {
    // A point that is not finite cannot be the origin, as it would spoil each local coordinate. It
    // is still appended below, so indices keep matching the caller's.
    if (!point.IsFinite()) continue;
    if (!found || std::tie(point.x, point.y, point.z) <
                      std::tie(_cloudOrigin.x, _cloudOrigin.y, _cloudOrigin.z)) {
      _cloudOrigin = point;
      found = true;
    }
  }
  std::vector<float> xyz;
  xyz.reserve(3 * points.size());
  for (const VKMMathPoint& point : points) AppendLocal(xyz, point);
  ReplaceCloud(xyz.data(), static_cast<int>(points.size()));
}

// Undoes `AppendLocal`, up to float rounding. The index counts points from 0, not floats, and is
// not checked.
VKMMathPoint VKMBvqPowerFit::CloudPoint(const std::vector<float>& xyz, size_t index) const {
  const float* local = &xyz[3 * index];
  return _cloudOrigin + VKMMathVector(local[0], local[1], local[2]);
}

// Subtracts in double before narrowing. Near 1,000,000 a float moves in steps of 0.0625, so
// narrowing the full coordinate would lose fine detail that a small offset keeps.
void VKMBvqPowerFit::AppendLocal(std::vector<float>& xyz, const VKMMathPoint& point) const {
  const VKMMathVector local = point - _cloudOrigin;
  xyz.insert(xyz.end(), {static_cast<float>(local.x), static_cast<float>(local.y),
                         static_cast<float>(local.z)});
}

// A null array or a count of 0 empties the cloud, which is how a fit on the boundary alone is set
// up.
void VKMBvqPowerFit::SetCloudOfPoints(float* xyz, int count) {
  // The numbers of a mesh given before no longer match the points.
  _meshVertices.clear();
  std::vector<VKMMathPoint> points;
  for (int i = 0; xyz && i < count; ++i)
    points.emplace_back(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
  ReplaceCloud(points);
}

void VKMBvqPowerFit::ForgetMesh() {
  _mesh = nullptr;
  _meshVertices.clear();
}

void VKMBvqPowerFit::SetPolygon(VKMCldPolygon* mesh) {
  if (!mesh) {
    _mesh = nullptr;
    return;
  }
  _mesh = mesh;
  // Cloud point `i` is mesh vertex `_meshVertices[i]`: with positions 4 and 9, cloud point 1 is
  // vertex 9. Both lists must therefore be filled in the same order.
  _meshVertices = mesh->GetPositions();
  if (_meshVertices.empty()) {
    ForgetMesh();
    return;
  }
  std::vector<VKMMathPoint> points;
  points.reserve(_meshVertices.size());
  for (const int vertex : _meshVertices) points.push_back(mesh->GetPointAt(vertex));
  ReplaceCloud(points);
}

void VKMBvqPowerFit::SetPointsAndNormals(double* points, int count, double* normals) {
  _normalPoints.clear();
  _normals.clear();
  if (!points || !normals || count < 1) return;
  for (int i = 0; i < 3 * count; ++i) {
    _normalPoints.push_back(points[i]);
    // Normals are narrowed to float, while their points stay in double and are not made relative
    // to the cloud origin.
    _normals.push_back(static_cast<float>(normals[i]));
  }
}

void VKMBvqPowerFit::SetMailleListVertices(VKMRawCollint vertices) {
  _zoneVertices = std::move(vertices);
}

// Results.

float VKMBvqPowerFit::GetErr_Max_G0() const {
  // A negative error means that there is no filling to ask, so callers must not take it for a
  // perfect fit.
  if (!_filling) return -1.0f;
  // The repaired copies of an ordered contour are what the fill was held to; the caller's edges
  // are what the face must meet.
  double largest = _filling->GetMaxG0Error();
  for (const EdgeReport& report : _edgeReports) largest = std::max(largest, report.measuredG0);
  return static_cast<float>(largest);
}

float VKMBvqPowerFit::GetErr_Max_G1() const {
  // This is the filling's own figure; unlike the position error, it does not take in the edge
  // reports.
  return _filling ? static_cast<float>(_filling->GetMaxG1Error()) : -1.0f;
}

void VKMBvqPowerFit::GetErreurStatistique(double& largest, double& mean, double& deviation) {
  if (!_distancesComputed) {
    float point[3], projection[3];
    unsigned char side = 0;
    // Called for its effect on the distance fields read below; the values for point 0 are thrown
    // away.
    GetDistanceFace(0, point, projection, side);
  }
  largest = _largestDistance;
  mean = _meanDistance;
  deviation = _standardDeviation;
}

// `indices` must come in null or from `malloc`, since it is freed here, and the caller frees the
// new array with `free`. Indices count from 0 and the comparison is strict. With 5 of 200 points
// beyond the threshold, `percent` is 2.5.
void VKMBvqPowerFit::GetErreurSupValue(double threshold, int*& indices, int& count,
                                       double& percent) {
  std::free(indices);
  indices = nullptr;
  count = 0;
  percent = 0.0;
  std::vector<int> beyond;
  // Read before any distance is asked for, so `_distancePoints` must already be filled; calling
  // `GetErreurStatistique` first, as `GetStatistic` does, sees to the computation.
  const int total = static_cast<int>(_distancePoints.size() / 3);
  for (int i = 0; i < total; ++i) {
    float point[3], projection[3];
    unsigned char side = 0;
    if (GetDistanceFace(i, point, projection, side) > threshold) beyond.push_back(i);
  }
  if (beyond.empty()) return;
  indices = static_cast<int*>(std::malloc(beyond.size() * sizeof(int)));
  // `count` and `percent` are still 0 here, so a failed allocation never leaves a count without an
  // array.
  if (!indices) return;
  std::copy(beyond.begin(), beyond.end(), indices);
  count = static_cast<int>(beyond.size());
  percent = count * 100.0 / total;
}

// Fewer than 4 points or a null array answers false and leaves `plane` untouched. The three
// `values` are required by the service and dropped.
bool VKMBvqPowerFit::GetMedianPlaned(double* points, int count, VKMMathPlane& plane) {
  double values[3];
  return points && count >= 4 && VKMCldGeoServices::GetMedianPlaned(points, count, plane, values);
}

bool VKMBvqPowerFit::GetMedianPlanef(float* points, int count, VKMMathPlane& plane) {
  double values[3];
  return points && count >= 4 && VKMCldGeoServices::GetMedianPlanef(points, count, plane, values);
}
