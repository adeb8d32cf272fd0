// Fitting the face of one loop of a surface network, and splitting the scan into loops.

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "VKMBvqBaseNetworkAlgo.h"
#include "VKMBvqPowerFit.h"
#include "VKMBvqSurfaceNetworkAlgo.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMError.h"
#include "platform/base/VKMRef.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/meshops/segmentation/VKMPGMSttSegmMeshFromCurvesNetwork.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"

namespace {

/// A face is refused when it misses its boundary by more than these multiples of the tolerances.
constexpr double kG0Refusal = 50;
constexpr double kG1Refusal = 20;

constexpr int kFitsPoints = 1;
/// What `SetSurfaceInit` is told of the start surface; the fit does not read it.
constexpr int kStartSurfaceKind = 2;

void FreeArrays(float*& distances, float*& points, float*& projections) {
  for (float** array : {&distances, &points, &projections}) {
    std::free(*array);
    *array = nullptr;
  }
}

template <class Cell>
VKMListPtrVKMCell AsCells(const VKMListPtr<Cell>& list) {
  VKMListPtrVKMCell cells;
  for (Cell* cell : list) cells.Append(cell);
  return cells;
}

/// Puts the engine's lists of a loop in the order of the loop's own cells, `loopEdges` holding the
/// edge number that each carries. The fit chains its boundary in the order given when it closes,
/// and its face's normal is the one about which that chain turns counter-clockwise: so every loop
/// of a network wound alike faces the same way, whichever cell each starts from. Lists that do not
/// hold each of the loop's edges once are left as they are. Answers, for each new position, the
/// position from 1 in the engine's lists; empty when nothing moved.
std::vector<int> FollowTheLoop(const std::vector<int>& loopEdges, VKMListPtrVKMEdge& edges,
                               VKMListPtrVKMFace& faces, VKMListPtrVKMCurve& ribbons,
                               VKMRawCollint& flags, VKMRawCollint& edgeNumbers) {
  const int count = edgeNumbers.Size();
  if (std::ssize(loopEdges) != count || edges.Size() != count || faces.Size() != count ||
      ribbons.Size() != count || flags.Size() != count)
    return {};
  std::vector<int> positions;
  for (const int number : loopEdges) {
    const int position = edgeNumbers.Locate(number);
    if (position == 0 || std::ranges::find(positions, position) != positions.end()) return {};
    positions.push_back(position);
  }
  const auto reordered = [&](const auto& list) {
    std::remove_cvref_t<decltype(list)> result;
    for (const int position : positions) result.Append(list[position]);
    return result;
  };
  edges = reordered(edges);
  faces = reordered(faces);
  ribbons = reordered(ribbons);
  flags = reordered(flags);
  edgeNumbers = reordered(edgeNumbers);
  return positions;
}

/// The reports of edges in the loop's order, back in the engine's order.
std::vector<VKMBvqPowerFit::EdgeReport> InEngineOrder(
    std::vector<VKMBvqPowerFit::EdgeReport> reports, const std::vector<int>& positions) {
  if (positions.empty() || reports.size() != positions.size()) return reports;
  std::vector<VKMBvqPowerFit::EdgeReport> ordered(reports.size());
  for (size_t k = 0; k < positions.size(); ++k) ordered[positions[k] - 1] = std::move(reports[k]);
  return ordered;
}

/// Deletes the power fit on every way out.
class FitScope {
public:
  explicit FitScope(std::unique_ptr<VKMBvqPowerFit>& fit) : _fit(fit) {}
  FitScope(const FitScope&) = delete;
  FitScope& operator=(const FitScope&) = delete;
  ~FitScope() { _fit.reset(); }

private:
  std::unique_ptr<VKMBvqPowerFit>& _fit;
};

/// The angles at the ends of an edge let the fill hold it loosely. A second fit holds every tangent
/// edge to the tolerance asked, and replaces the first when it comes closer to tangency without a
/// warning that the first had not; the face left over goes with `discarded`.
void KeepTheStricterFit(std::unique_ptr<VKMBvqPowerFit> strict,
                        std::unique_ptr<VKMBvqPowerFit>& fit, VKMBody*& body, VKMFace*& face,
                        vkm::ScopedGeometries& discarded) {
  strict->SetNoG1Factor();
  VKMBody* strictBody = nullptr;
  VKMFace* strictFace = nullptr;
  const bool keepsStatus = strict->MakeFace(strictBody, strictFace) == VKMBvqPowerFit::kDone &&
                           (strict->GetStatus() == VKMBvqPowerFit::kStatusDone ||
                            fit->GetStatus() != VKMBvqPowerFit::kStatusDone);
  if (keepsStatus && strict->GetMeasuredMaxG1() < fit->GetMeasuredMaxG1()) {
    discarded.Add(body);
    fit = std::move(strict);
    body = strictBody;
    face = strictFace;
  } else {
    discarded.Add(strictBody);
  }
}

}  // namespace

void VKMBvqSurfaceNetworkAlgo::SetParameters(double pointTolerance, double curveTolerance,
                                             double angleTolerance, double proximityRadius,
                                             int tension, int spanMode, int orderU, int spansU,
                                             int orderV, int spansV, int usesPoints,
                                             int usesRibbons) {
  _parameters = {pointTolerance, curveTolerance, angleTolerance, proximityRadius,
                 tension,        spanMode,       orderU,         spansU,
                 orderV,         spansV,         usesPoints,     usesRibbons};
}

void VKMBvqSurfaceNetworkAlgo::Configure(VKMBvqPowerFit& fit) const {
  const FitParameters& p = _parameters;
  // An order of 0 or less gives a degree that the fit refuses, without overflow at the int limit.
  const auto degreeOf = [](int order) { return std::max(order, 0) - 1; };
  if (p.usesPoints == kFitsPoints && _mesh) {
    fit.SetPolygon(_mesh);
  } else if (p.usesPoints == kFitsPoints) {
    fit.SetCloudOfPoints(_cloud, _pointCount);
  } else {
    fit.SetCloudOfPoints(nullptr, 0);
  }
  if (p.spanMode == 0) {
    fit.SetNbSpans(p.spansU);
    fit.SetDgSpans(degreeOf(p.orderU));
  } else {
    fit.SetMaxSpanUV(p.spansU, p.spansV);
    fit.SetMaxDegreUV(degreeOf(p.orderU), degreeOf(p.orderV));
  }
  fit.SetRadiusProximite(p.proximityRadius);
  // The point tolerance resets the curve tolerances, so they come after it.
  fit.SetG0Points(p.pointTolerance);
  fit.SetTension(p.tension);
  fit.SetG0GlobalCourbes(p.curveTolerance);
  fit.SetG1GlobalCourbes(p.angleTolerance);
  fit.SetGestionCourbe(0);
  fit.SetAlgoQualite(1);
}

// A fit in position only, whose surface is a better start for the fit with tangency than a plane.
VKMSurface* VKMBvqSurfaceNetworkAlgo::MakePreliminarySurface(const VKMListPtrVKMCell& edges,
                                                             const VKMListPtrVKMCell& faces,
                                                             const VKMRawCollint& flags,
                                                             VKMBody*& preliminaryBody) const {
  const auto fit = std::make_unique<VKMBvqPowerFit>(_factory, nullptr);
  fit->SetNoFill4Sides();
  Configure(*fit);
  VKMRawCollint positionOnly;
  positionOnly.Resize(flags.Size(), 0);
  fit->SetCurves(edges, faces, positionOnly, static_cast<unsigned char>(0));
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  if (fit->MakeFace(body, face) != VKMBvqPowerFit::kDone || !body || !face) return nullptr;
  preliminaryBody = body;
  return face->GetSurface();
}

std::unique_ptr<VKMBvqPowerFit> VKMBvqSurfaceNetworkAlgo::MakeFit(
    const VKMListPtrVKMCell& edges, const VKMListPtrVKMCell& faces, const VKMRawCollint& flags,
    const VKMListPtrVKMCurve& ribbons, VKMSurface* start,
    const std::vector<VKMMathPoint>& outside) const {
  auto fit = std::make_unique<VKMBvqPowerFit>(_factory, nullptr);
  if (VKMGetEnv("CLD_Gjw_NO_FILL_ANALYTIQUE")) fit->SetNoFill4Sides();
  Configure(*fit);
  if (_parameters.usesRibbons != 0) {
    fit->SetCurves(edges, faces, flags, ribbons);
  } else {
    fit->SetCurves(edges, faces, flags, static_cast<unsigned char>(0));
  }
  if (start) fit->SetSurfaceInit(kStartSurfaceKind, start);
  if (!_zoneVertices.IsEmpty()) fit->SetMailleListVertices(_zoneVertices);
  fit->SetOutsidePoints(outside);
  return fit;
}

int VKMBvqSurfaceNetworkAlgo::BuildMesh(int loop, VKMBody*& body, VKMFace*& face, double& largest,
                                        double& mean, double& deviation, int& count,
                                        float*& distances, float*& points, float*& projections) {
  body = nullptr;
  face = nullptr;
  largest = mean = deviation = 0;
  count = 0;
  FreeArrays(distances, points, projections);
  _edgeReports.clear();
  if (loop < 1 || loop > _loopCount || loop > _loopFirstCells.Size() ||
      loop > _loopLastCells.Size()) {
    return 1;
  }
  if (_definition == Definition::Decoded && !_engine) {
    if (const int status = ValidCurveNetwork(); status != 0) return status;
  }
  if (!_engine) return 1;
  _engine->SetPolygon(_mesh);

  _fit.reset();
  // The preliminary face serves only as a start, and goes once the fit that holds it has gone.
  vkm::ScopedGeometries preliminaries(_factory);
  const FitScope scope(_fit);

  _engine->SetUseRibbon(_parameters.usesRibbons != 0);
  _engine->SetEmptyLoop(loop);
  VKMListPtrVKMEdge edges;
  VKMListPtrVKMFace faces;
  VKMListPtrVKMCurve ribbons;
  VKMRawCollint flags;
  VKMRawCollint edgeNumbers;
  _engine->GetInfoLoopToFill(loop, edges, faces, ribbons, flags, edgeNumbers);
  std::vector<int> loopEdges;
  for (int cell = _loopFirstCells[loop]; cell <= _loopLastCells[loop]; ++cell)
    loopEdges.push_back(cell <= _cellEdgeNumbers.Size() ? _cellEdgeNumbers[cell] : 0);
  const VKMRawCollint engineEdgeNumbers = edgeNumbers;
  const std::vector<int> positions =
      FollowTheLoop(loopEdges, edges, faces, ribbons, flags, edgeNumbers);
  const VKMListPtrVKMCell edgeCells = AsCells(edges);
  const VKMListPtrVKMCell faceCells = AsCells(faces);

  VKMSurface* preliminary = nullptr;
  VKMBody* preliminaryBody = nullptr;
  if (_initialSurfaceOnTangency != 0 && flags.Locate(1) != 0) {
    try {
      preliminary = preliminaries.Add(
          MakePreliminarySurface(edgeCells, faceCells, flags, preliminaryBody), VKMRemoval::Alone);
    } catch (const std::bad_alloc&) {
      return 1;
    }
    preliminaries.Add(preliminaryBody);
  }
  VKMSurface* start = _initialSurface ? _initialSurface : preliminary;
  // A loop beyond the lists, from a decoding after the segmentation, and an empty list restrict
  // nothing.
  if (_loopVertices && loop <= std::ssize(*_loopVertices)) {
    _zoneVertices = (*_loopVertices)[loop - 1];
  } else {
    _zoneVertices.RemoveAll();
  }
  const std::vector<VKMMathPoint> outside = OutsidePoints(edgeNumbers);
  const auto makeFit = [&] {
    return MakeFit(edgeCells, faceCells, flags, ribbons, start, outside);
  };
  try {
    _fit = makeFit();
  } catch (const std::bad_alloc&) {
    return 1;
  }

  int made = _fit->MakeFace(body, face);
  if (made == VKMBvqPowerFit::kDone && MissesTangency(*_fit)) {
    try {
      KeepTheStricterFit(makeFit(), _fit, body, face, preliminaries);
    } catch (const std::bad_alloc&) {
      // The first fit stands.
    }
  }
  _edgeReports = InEngineOrder(_fit->GetEdgeReports(), positions);
  const double errorG0 = _fit->GetErr_Max_G0();
  const double errorG1 = std::max<double>(_fit->GetErr_Max_G1(), _fit->GetMeasuredMaxG1());

  if (errorG1 > kG1Refusal * _parameters.angleTolerance ||
      errorG0 > kG0Refusal * _parameters.curveTolerance) {
    return kBoundaryMissed;
  }
  if (made != VKMBvqPowerFit::kDone) return made;
  // A face far from its points, or much larger than them, is not recorded.
  if (_fit->GetStatus() != VKMBvqPowerFit::kStatusDone) return _fit->GetStatus();
  const int status = _engine->SetLoopFilled(loop, engineEdgeNumbers, face);
  GetStatistic(largest, mean, deviation, count, distances, points, projections);
  return status;
}

// The middles of the network edges that are not the loop's: they lie outside it.
std::vector<VKMMathPoint> VKMBvqSurfaceNetworkAlgo::OutsidePoints(
    const VKMRawCollint& edgeNumbers) const {
  std::vector<VKMMathPoint> points;
  for (int number = 1; number <= _networkEdges.Size(); ++number) {
    const auto* edge = dynamic_cast<const VKMEdge*>(_networkEdges[number]);
    if (edge && edge->GetFirstCurve() && edgeNumbers.Locate(number) == 0)
      points.push_back(edge->EvalMiddle());
  }
  return points;
}

bool VKMBvqSurfaceNetworkAlgo::MissesTangency(const VKMBvqPowerFit& fit) {
  return std::ranges::any_of(fit.GetEdgeReports(), &VKMBvqPowerFit::EdgeReport::missesTangency);
}

int VKMBvqSurfaceNetworkAlgo::GetMissedTangentEdges() const {
  return static_cast<int>(
      std::ranges::count_if(_edgeReports, &VKMBvqPowerFit::EdgeReport::missesTangency));
}

int VKMBvqSurfaceNetworkAlgo::GetStatistic(double& largest, double& mean, double& deviation,
                                           int& count, float*& distances, float*& points,
                                           float*& projections) {
  largest = mean = deviation = 0;
  count = 0;
  FreeArrays(distances, points, projections);
  if (!_fit) return 1;
  _fit->GetErreurStatistique(largest, mean, deviation);

  int* indices = nullptr;
  double share = 0;
  _fit->GetErreurSupValue(0.0, indices, count, share);
  if (count <= 0 || !indices) {
    std::free(indices);
    count = 0;
    return 1;
  }
  const auto allocate = [](int floats) {
    return static_cast<float*>(std::malloc(sizeof(float) * static_cast<std::size_t>(floats)));
  };
  distances = allocate(count);
  points = distances ? allocate(3 * count) : nullptr;
  projections = points ? allocate(3 * count) : nullptr;
  if (!projections) {
    std::free(indices);
    count = 0;
    return 1;
  }
  for (int k = 0; k < count; ++k) {
    unsigned char side = 0;
    const float distance =
        _fit->GetDistanceFace(indices[k], points + 3 * k, projections + 3 * k, side);
    distances[k] = side == 0 ? -distance : distance;
  }
  std::free(indices);
  return 0;
}

void VKMBvqSurfaceNetworkAlgo::ComputeSegmentationAlgo(VKMBody* body) {
  if (_loopCount < 1 || !_factory || !_mesh || !_engine || !body) return;
  VKMRef<VKMSoftwareConfiguration> configuration = vkm::MakeRef<VKMSoftwareConfiguration>();
  const VKMTopData topData(configuration, nullptr);
  _loopVertices.emplace(_loopCount);

  // One body for each wire, since the segmentation takes the first wire of each body.
  VKMListPtrVKMBody wires;
  for (VKMDomain* domain : body->GetDomains()) {
    VKMBody* wire = _factory->CreateBody(1, "Unknown");
    wire->AddDomain(domain);
    wires.Append(wire);
  }
  try {
    const std::unique_ptr<VKMPGMSttSegmMeshFromCurvesNetwork> segmentation(
        VKMPGMCreateSttSegmMeshFromCurvesNetwork(_factory, &topData, _mesh, wires));
    if (segmentation && segmentation->Run() == 0) {
      for (int loop = 1; loop <= _loopCount; ++loop) {
        (*_loopVertices)[loop - 1].Append(segmentation->GetVertices(loop));
      }
    }
  } catch (const VKMError&) {
    // The loops are then fitted on the whole scan.
  }
  for (VKMBody* wire : wires) _factory->Remove(wire);
}
