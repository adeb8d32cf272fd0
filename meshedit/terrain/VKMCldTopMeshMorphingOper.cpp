/*
 * Pulls a terrain mesh towards target points, within a limit line if there is one. `Morph` loads
 * the mesh, limit and targets into one trimmer, whose results feed every later step: the fixed
 * curve, the points to insert, the displacements and the zone of movable vertices. `Enrich` may
 * replace `_body` by a denser copy, and `Deform` then works on that. The first failing step ends
 * the chain, and its status is what `GetStatus` reports.
 */
#include "VKMCldTopMeshMorphingOper.h"

#include <memory>

#include "VKMCldDiscrCurveOper.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldSurveyPntAttr.h"
#include "VKMCldTolerance.h"
#include "VKMCldTopPortage.h"
#include "VKMCldTopServices.h"
#include "VKMCldVertexTrimmer.h"
#include "meshedit/terrain/VKMCldMorphingZoneAdapter.h"
#include "platform/cloud/VKMCldCloud.h"
#include "platform/cloud/VKMCldPixellisation.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/modeler/morphing/VKMMarshDefine.h"
#include "platform/topology/VKMBody.h"

namespace {

using Status = VKMCldTopMeshMorphingEnums::ErrorCode;

// Exactly 2000 target points still pass; 2001 give `TooManyTargets`.
constexpr int kMostTargets = 2000;
constexpr int kPointsPerEdge = 10;

Status RunTrimmer(VKMCldVertexTrimmer& trimmer) {
  if (trimmer.Run()) return Status::NoError;
  return trimmer.GetStatus() == VKMCldVertexTrimmer::kBadTargets ? Status::BadTargets
                                                                 : Status::TrimmingFailed;
}

/// A new body with the points inserted into a copy of the mesh; null on failure.
VKMCldBody* CreateEnrichedBody(VKMGeoFactory& factory, VKMCldPolygon& mesh, VKMCldBody& points) {
  // `enrichment` gets bare pointers to the seed and the cloud. Both are declared before it and so
  // outlive it.
  const std::unique_ptr<VKMCldMeshEnrichment::T_Mesh> seed(
      VKMCldPolygonServices::CreateBasicMesh(&mesh));
  const std::unique_ptr<VKMCldMeshEnrichment::T_Cloud, decltype(&VKMCldPolygonServices::Remove)>
      cloud(VKMCldPolygonServices::CreateBasicCloud(&points), VKMCldPolygonServices::Remove);
  VKMCldMeshEnrichment enrichment;
  enrichment.SetPolygonSeed(seed.get());
  enrichment.SetBodyToMerge(cloud.get());
  enrichment.SetProjectionMode(VKMCloudProjection::kNearest, nullptr);
  const auto arrays = enrichment.GetResult();
  // Leaving before the factory is used means that a failure creates no empty body.
  if (!arrays) return nullptr;

  // In double: a terrain lies in its survey's frame, often 1e6 from the origin.
  VKMCldBody* const body = factory.CreateCldBody(factory.CreateCldSetOfPointsD());
  VKMCldPolygon* const enriched = factory.CreateCldPolygon(body);
  enriched->AddArrays(std::span(arrays->xyz), arrays->triangles);
  body->AddCell(enriched);
  VKMCldSurveyPntAttr::TransferSurveyPointsAttributes(enriched, &mesh);
  return body;
}

}  // namespace

VKMCldTopMeshMorphingOper::VKMCldTopMeshMorphingOper(
    VKMGeoFactory* factory, VKMTopData* data, VKMCldBody* body, VKMFDFPropagationType propagation,
    const VKMListPtrVKMGeometry& limits, const VKMListPtrVKMGeometry& targets,
    const unsigned char& projectsToNearest, const double* direction)
    : _factory(factory),
      _data(data),
      _body(body),
      _propagation(propagation),
      _limits(limits),
      _targets(targets),
      _projectsToNearest(projectsToNearest) {
  // Reads three coordinates. With null, `_direction` keeps its initial value.
  if (direction) VKMMathVector(direction).CopyTo(_direction);
}

VKMCldTopMeshMorphingOper::~VKMCldTopMeshMorphingOper() = default;

void VKMCldTopMeshMorphingOper::Run() {
  // Drops the result of an earlier run, so that a failure cannot leave it to be fetched.
  _result = {};
  if (!_body) {
    _morphingStatus = Status::NoBody;
  } else if (!_factory) {
    _generalStatus = VKMCldResErrorEnums::Failed;
  } else if (const Status status = Morph()) {
    _morphingStatus = status;
  }
}

Status VKMCldTopMeshMorphingOper::Morph() {
  const std::vector<VKMCldPolygon*> meshes = _body->GetMeshes();
  // `Enrich` relies on this check when it takes the front mesh without a test.
  if (meshes.size() != 1) return Status::NotOneMesh;
  VKMCldVertexTrimmer trimmer(_factory);
  trimmer.LoadMesh(meshes.front());
  trimmer.SetProjectionMode(
      _projectsToNearest ? VKMCldVertexTrimmer::kNearest : VKMCldVertexTrimmer::kAlongDirection,
      _direction);
  // These conditions need `NoError` to be the enumeration's zero value. The limit and the targets
  // must both be loaded before the trimmer runs.
  if (const Status status = LoadLimit(trimmer)) return status;
  if (const Status status = LoadTargets(trimmer)) return status;
  if (const Status status = RunTrimmer(trimmer)) return status;

  vkm::ScopedGeometry<VKMBody> limit;
  if (!_limits.IsEmpty()) {
    double* xyz = nullptr;
    const int count = trimmer.GetLimitPtsOnMesh(xyz);
    // Built from the limit's points on the mesh, not from the limit as given, because `Deform`
    // holds this curve fixed. It is owned here, since `Deform` gets a plain pointer and must find
    // it alive.
    limit = {_factory, VKMCldTopServices::CreatePolyline(_factory, count, xyz, true)};
    if (!limit) return Status::TrimmingFailed;
  }
  if (_insertsTargets || _insertsLimit) {
    if (const Status status = Enrich(trimmer)) return status;
  }
  return Deform(trimmer, limit.Get());
}

Status VKMCldTopMeshMorphingOper::LoadLimit(VKMCldVertexTrimmer& trimmer) const {
  // No limit is a valid case: the trimmer then has no limit line, and the zone frees all points of
  // the mesh.
  if (_limits.IsEmpty()) return Status::NoError;
  if (_limits.Size() > 1) return Status::BadLimit;
  auto* const scans = dynamic_cast<VKMCldBody*>(_limits[1]);
  // A body of scans and other geometry go to different overloads, so the cast decides how the
  // limit is read.
  const HRESULT loaded = scans ? trimmer.LoadLimitLine(scans) : trimmer.LoadLimitLine(_limits[1]);
  return SUCCEEDED(loaded) ? Status::NoError : Status::BadLimit;
}

HRESULT VKMCldTopMeshMorphingOper::GetCoordFromScan(VKMGeoFactory* factory, const VKMCldBody* body,
                                                    std::vector<double>& xyz) {
  if (!body) return E_FAIL;
  const double resolution = VKMCldTolerance::ResolutionG0(factory);
  const std::vector<VKMMathPoint> points = body->GetPoints();
  const std::vector<int> isKept = VKMCldPixellisation(resolution).Filtrage(points, resolution);
  // The points are appended to what earlier targets left, so success is judged by growth. With 6
  // numbers present, three kept points make 15 and give S_OK; none leaves 6 and gives E_FAIL.
  const std::size_t sizeBefore = xyz.size();
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (isKept[i]) xyz.insert(xyz.end(), {points[i].x, points[i].y, points[i].z});
  }
  return xyz.size() > sizeBefore ? S_OK : E_FAIL;
}

Status VKMCldTopMeshMorphingOper::LoadTargets(VKMCldVertexTrimmer& trimmer) const {
  std::vector<double> xyz;
  HRESULT lastRead = S_OK;
  for (VKMGeometry* target : _targets) {
    auto* const body = dynamic_cast<VKMBody*>(target);
    double point[3];
    // The test for a point comes before the one for any other body, as a point's body would
    // otherwise be discretised like a curve. A target that is neither a `VKMBody` nor a
    // `VKMCldBody` adds nothing.
    if (SUCCEEDED(VKMCldTopServices::GetPoint(body, point))) {
      xyz.insert(xyz.end(), std::begin(point), std::end(point));
    } else if (body) {
      VKMCldDiscrCurveOper discretiser;
      discretiser.SetModeLengthNbPoints(kPointsPerEdge);
      const vkm::ScopedGeometry scans(body->GetFactory(), discretiser.ComputeScan(body));
      lastRead = GetCoordFromScan(_factory, scans.Get(), xyz);
    } else if (const auto* cloud = dynamic_cast<const VKMCldBody*>(target)) {
      lastRead = GetCoordFromScan(_factory, cloud, xyz);
    }
  }
  // Counts the points of all targets together, after the thinning in `GetCoordFromScan`.
  const int count = static_cast<int>(xyz.size() / 3);
  if (count == 0 || FAILED(lastRead)) return Status::BadTargets;
  if (count > kMostTargets) return Status::TooManyTargets;
  trimmer.LoadTargetPoints(count, xyz.data());
  return Status::NoError;
}

Status VKMCldTopMeshMorphingOper::Enrich(VKMCldVertexTrimmer& trimmer) {
  const vkm::ScopedGeometry points(_factory,
                                   _factory->CreateCldBody(_factory->CreateCldSetOfPointsD()));
  VKMCldCloud* const cloud = _factory->CreateCldCloud(points.Get());
  points->AddCell(cloud);
  double* xyz = nullptr;
  // `xyz` is captured by reference. The trimmer call in the argument sets it before the body of
  // `add` runs, so each use reads the array that belongs to its count.
  const auto add = [&](int count) { cloud->AddPoints(std::span<const double>(xyz, 3 * count)); };
  // The projections go in, not the targets themselves: they lie on the mesh, where the
  // displacements start.
  if (_insertsTargets) add(trimmer.GetProjectedTargetPoints(xyz));
  if (_insertsLimit) add(trimmer.GetLimitPtsOnMesh(xyz));

  VKMCldBody* const enriched = CreateEnrichedBody(*_factory, *_body->GetMeshes().front(), *points);
  // Not an error: `_body` and the trimmer's results are untouched, so the morphing goes on with
  // the mesh as it was.
  if (!enriched) return Status::NoError;
  _body = enriched;
  // The vertices found so far are positions in the old mesh, so the trimmer must load the new one
  // and run again before `Deform` uses it.
  trimmer.LoadMesh(enriched->GetCell(1));
  return RunTrimmer(trimmer);
}

Status VKMCldTopMeshMorphingOper::AddDisplacements(VKMCldVertexTrimmer& trimmer,
                                                   VKMMarshDefine& definition) const {
  double* targets = nullptr;
  double* projections = nullptr;
  int* vertices = nullptr;
  // Targets and projections run in parallel, three numbers to a point: for i = 2 both are read at
  // 6 to 8.
  const int count = trimmer.GetTargetPoints(targets);
  trimmer.GetProjectedTargetPoints(projections);
  // With nothing to pull or nothing to move, the unchanged terrain would pass for a result.
  if (count == 0 || (trimmer.GetLimitLine() && trimmer.GetInternalVertices(vertices) == 0)) {
    return Status::BadTargets;
  }
  for (int i = 0; i < count; ++i) {
    // One scope for each pair. If the definition refuses the pair, both bodies go with the scope;
    // once accepted they are kept, because `Evaluate` runs after this loop.
    vkm::ScopedGeometries bodies(_factory);
    VKMBody* const target =
        bodies.Add(VKMCldTopPortage::CreateTopPoint(_factory, _data, targets + 3 * i));
    VKMBody* const projection =
        bodies.Add(VKMCldTopPortage::CreateTopPoint(_factory, _data, projections + 3 * i));
    if (definition.AddPointDisplacement(projection, target) < 1) return Status::BadTargets;
    bodies.KeepAll();
  }
  return Status::NoError;
}

Status VKMCldTopMeshMorphingOper::Deform(VKMCldVertexTrimmer& trimmer, const VKMBody* limit) {
  const std::unique_ptr<VKMMarshDefine> definition(
      VKMCreateMarshDefine(_factory, _data, _body, false));
  // The curve, the displacements and the propagation type must all be set before `Evaluate`, and
  // the simulation starts from the evaluated definition.
  if (limit && definition->AddFixedCurve(limit) < 1) return Status::DeformationFailed;
  if (const Status status = AddDisplacements(trimmer, *definition)) return status;
  definition->SetPropagationType(_propagation);
  if (definition->Evaluate() != 0) return Status::DeformationFailed;

  // Declared before the simulation, which holds a pointer to it, so that it is destroyed later.
  VKMCldMorphingZoneAdapter zone(&trimmer);
  const std::unique_ptr<VKMTopSimulation> simulation(
      VKMCreateTopSimulation(_factory, _data, definition.get(), _body));
  simulation->SetZone(&zone);
  simulation->Run();
  _result = {_factory, simulation->GetResult()};
  // The outcome of the simulation is judged by its result alone: no body means failure.
  return _result ? Status::NoError : Status::DeformationFailed;
}

void VKMCldTopMeshMorphingOper::GetStatus(VKMCldResErrorEnums::ErrorCode& general,
                                          VKMCldTopMeshMorphingEnums::ErrorCode& morphing) const {
  // The general status is set to `Failed` just for a missing factory; other failures appear in the
  // morphing status.
  general = _generalStatus;
  morphing = _morphingStatus;
}

VKMCldBody* VKMCldTopMeshMorphingOper::GetResult() { return _result.Keep(); }
