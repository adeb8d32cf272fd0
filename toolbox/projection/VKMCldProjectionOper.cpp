/*
 * Answers projection queries in two stages: an engine finds the hit on the loaded cells, then a
 * refiner belonging to the hit cell turns it into the kind of result asked for. Bodies are
 * tessellated on loading, while cells and cloud entities are searched as they are. The sag must
 * therefore be set before the targets are loaded, and targets loaded before a point is run. A
 * normal belongs to the latest GetResult, so GetNormal has to follow it; a new run clears it.
 */
#include "VKMCldProjectionOper.h"

#include <limits>
#include <ranges>
#include <unordered_map>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/topology/VKMBody.h"
#include "toolbox/mesh/VKMCldPolygonMeshAdapter.h"
#include "toolbox/projection/ProjectionRecords.h"
#include "toolbox/projection/Refiner.h"
#include "toolbox/tessellation/TessellationSettings.h"

namespace {

using vkm::ProjectionResult;
using OwnedCell = vkm::ScopedGeometry<VKMCldUniCell>;

// Holds for bodies loaded before SetParameters has been called.
constexpr double kDefaultSag = 0.2;

/// One cell that the engine searches.
struct Target {
  Target(VKMCldUniCell& cell, const VKMBody* body, VKMSoftwareConfiguration& configuration)
      : handle(cell), refiner(cell, body, configuration) {}

  // The engine is given the address of this handle, and its hits lead back to the cell through it.
  VKMCldPrjTargetHandle handle;
  vkm::Refiner refiner;
  OwnedCell tessellation;  ///< The cell itself, when the operator made it.
};

/// A mesh or a scan with origin records, on doubles as a tessellation without an entity is: floats
/// would move a face far from the origin by their spacing there, of the order of a unit at 1e7.
OwnedCell Tessellate(VKMBody& body, double sag) {
  VKMGeoFactory* const factory = body.GetFactory();
  const int dimension = body.GetDimension();
  // A body without a factory, or of dimension 0, gives an empty result, which Load passes over
  // without failing.
  if (!factory || dimension < 1) return {};

  const VKMTessSettings settings = vkm::TessellationSettings(sag, VKMMathInfinite);
  return {factory, VKMCldPolygonServices::Tessellate(&body, nullptr, settings, false, true, true),
          VKMRemoval::Alone};
}

// A cell stands for itself and a cloud entity for its cells. Null or another kind of geometry
// gives an empty list, so it adds no target.
std::vector<VKMCldUniCell*> CellsOf(VKMGeometry* geometry) {
  if (auto* const cell = dynamic_cast<VKMCldUniCell*>(geometry)) return {cell};
  if (const auto* entity = dynamic_cast<VKMCldGenEntity*>(geometry)) return entity->GetUniCells();
  return {};
}

template <class Real>
VKMMathPoint PointOrNowhere(const Real* xyz) {
  // A null pointer becomes a point whose x is NaN, so the pointer overloads of Run can share one
  // path without reading through null.
  return xyz ? VKMMathPoint(xyz) : VKMMathPoint(std::numeric_limits<double>::quiet_NaN(), 0, 0);
}

template <class Value, class Real>
void CopyUnlessNull(const Value& value, Real* xyz) {
  if (xyz) value.CopyTo(xyz);
}

}  // namespace

class VKMCldProjectionOper::State {
public:
  bool Load(const VKMListPtrVKMGeometry& geometries, bool flag);
  /// Null for a cell that is not loaded.
  const VKMCloudProjection::T_Mesh* HandleOf(const VKMCldUniCell* cell) const;
  VKMCldUniCell* HitCell() const;
  bool Run(const VKMMathPoint& point);
  // The reference is to the stored result, which the next call overwrites.
  const ProjectionResult& Refine(VKMCldPrjResultType type);
  const VKMMathVector& Normal() const { return _result.normal; }

  VKMCloudProjection engine;
  double sag = kDefaultSag;
  // Mirrors the mode given to the engine, because exact refinement has to know whether to follow
  // the direction or look for the nearest point.
  bool isDirectional = false;
  VKMMathVector direction;

private:
  Target& AddTarget(VKMCldUniCell& cell, const VKMBody* body);
  ProjectionResult Refined(VKMCldPrjResultType type);
  // `at` throws for a cell that is not loaded, null included, so Refined calls this only after it
  // has checked that there is a hit.
  vkm::Refiner& HitRefiner() { return _targets.at(HitCell()).refiner; }

  // Declared before the targets so that it is destroyed after them: their refiners are built with
  // a reference to it.
  VKMRef<VKMSoftwareConfiguration> _configuration = vkm::MakeRef<VKMSoftwareConfiguration>();
  // The map must keep its elements in place when it grows, as unordered_map does, since the engine
  // and `_handles` point into them.
  std::unordered_map<const VKMCldUniCell*, Target> _targets;
  std::vector<VKMCloudProjection::T_Mesh*> _handles;
  VKMMathPoint _input;
  // Survives a run that finds nothing, and is then the point given out along with kNoProjection.
  VKMMathPoint _lastProjection;
  ProjectionResult _result;
};

bool VKMCldProjectionOper::State::Load(const VKMListPtrVKMGeometry& geometries, bool flag) {
  // The engine lets go of the old handles first, because clearing `_targets` destroys them.
  engine.LoadTargets({}, flag);
  _handles.clear();
  _targets.clear();
  _result = {};

  // The engine gives ties to its first target, which is the last cell of the list.
  for (VKMGeometry* const geometry : geometries | std::views::reverse) {
    if (auto* const body = dynamic_cast<VKMBody*>(geometry)) {
      if (OwnedCell cell = Tessellate(*body, sag)) {
        Target& target = AddTarget(*cell, body);
        // Only ownership moves here. The cell stays at its address, which the map key, the handle
        // and the refiner rely on.
        target.tessellation = std::move(cell);
      }
    } else {
      const std::vector<VKMCldUniCell*> cells = CellsOf(geometry);
      // Cells are reversed within an entity too. For a list of A with cells a1, a2 and then B with
      // b1, the engine receives b1, a2, a1.
      for (VKMCldUniCell* const cell : cells | std::views::reverse) AddTarget(*cell, nullptr);
    }
  }
  return engine.LoadTargets(_handles, flag);
}

// A cell that is listed twice is loaded once, so that its edits reach the engine.
Target& VKMCldProjectionOper::State::AddTarget(VKMCldUniCell& cell, const VKMBody* body) {
  // The Target is built in place, and only for a new cell. A repeated one keeps its first Target,
  // along with the body given then.
  const auto [entry, isNew] = _targets.try_emplace(&cell, cell, body, *_configuration);
  if (isNew) _handles.push_back(&entry->second.handle);
  return entry->second;
}

const VKMCloudProjection::T_Mesh* VKMCldProjectionOper::State::HandleOf(
    const VKMCldUniCell* cell) const {
  const auto entry = _targets.find(cell);
  return entry == _targets.end() ? nullptr : &entry->second.handle;
}

VKMCldUniCell* VKMCldProjectionOper::State::HitCell() const {
  // The downcast holds because Load gives the engine no targets but handles of this type.
  const auto* const handle = static_cast<const VKMCldPrjTargetHandle*>(engine.GetHit().target);
  return handle ? &handle->GetCell() : nullptr;
}

bool VKMCldProjectionOper::State::Run(const VKMMathPoint& point) {
  _input = point;
  // Without this, GetNormal would return the previous point's normal until the next GetResult.
  _result.normal = {};
  if (!engine.Run(point)) return false;
  _lastProjection = engine.GetHit().point;
  return true;
}

const ProjectionResult& VKMCldProjectionOper::State::Refine(VKMCldPrjResultType type) {
  return _result = Refined(type);
}

ProjectionResult VKMCldProjectionOper::State::Refined(VKMCldPrjResultType type) {
  const VKMCloudProjection::Hit& hit = engine.GetHit();
  if (!hit.target) return {_lastProjection, {}, VKMCloudProjection::kNoProjection};
  switch (type) {
    case kOnMesh:
      return {hit.point, hit.normal, hit.position};
    case kExact:
      // Exact refinement starts again from the point that was run, not from the hit. The direction
      // is passed on only in the two directional modes, even if one has been set.
      return HitRefiner().ExactProjection(hit, _input,
                                          isDirectional ? std::optional(direction) : std::nullopt);
    case kLinear:
      return HitRefiner().LinearApproximation(hit);
    case kCubic:
      return HitRefiner().CubicApproximation(hit);
    default:
      // Other types fall back to the point on the mesh, but without its normal.
      return {hit.point, {}, hit.position};
  }
}

VKMCldProjectionOper::VKMCldProjectionOper() : _state(std::make_unique<State>()) {}

VKMCldProjectionOper::~VKMCldProjectionOper() = default;

void VKMCldProjectionOper::SetParameters(bool firstFlag, bool secondFlag, double radius,
                                         double sag) {
  _state->engine.SetParameters(firstFlag, secondFlag, radius, sag);
  // Kept here as well because tessellation happens outside the engine. Bodies already loaded keep
  // their old sag until the next LoadTargets.
  _state->sag = sag;
}

void VKMCldProjectionOper::SetProjectionMode(int mode) {
  _state->isDirectional = mode == kAlongDirection || mode == kAlongLine;
  _state->engine.SetProjectionMode(mode);
}

void VKMCldProjectionOper::SetProjectionMode(VKMCldPrjProjectionMode mode) {
  SetProjectionMode(static_cast<int>(mode));
}

void VKMCldProjectionOper::SetProjectionDirection(const VKMMathVector& direction) {
  _state->direction = direction;
  _state->engine.SetProjectionDirection(direction);
}

void VKMCldProjectionOper::SetProjectionDirection(float x, float y, float z) {
  SetProjectionDirection(VKMMathVector(x, y, z));
}

void VKMCldProjectionOper::SetProjectionDirection(double x, double y, double z) {
  SetProjectionDirection(VKMMathVector(x, y, z));
}

void VKMCldProjectionOper::SetProjectionDirection(const float* direction) {
  // A null pointer leaves the earlier direction in force.
  if (direction) SetProjectionDirection(VKMMathVector(direction));
}

void VKMCldProjectionOper::SetProjectionDirection(const double* direction) {
  if (direction) SetProjectionDirection(VKMMathVector(direction));
}

bool VKMCldProjectionOper::LoadTargets(const VKMListPtrVKMGeometry& targets, bool flag) {
  return _state->Load(targets, flag);
}

bool VKMCldProjectionOper::AddTriangle(VKMCldPolygon* mesh, int triangle) {
  const auto* const handle = _state->HandleOf(mesh);
  // The tests run in this order so that the engine is not called for a mesh that is not loaded or
  // for a number below 1; triangle 0 gives false.
  return handle && triangle >= 1 && _state->engine.AddTriangle(handle, triangle);
}

bool VKMCldProjectionOper::RemoveTriangle(VKMCldPolygon* mesh, int triangle) {
  const auto* const handle = _state->HandleOf(mesh);
  return handle && triangle >= 1 && _state->engine.RemoveTriangle(handle, triangle);
}

bool VKMCldProjectionOper::Run(const VKMMathPoint& point) { return _state->Run(point); }
bool VKMCldProjectionOper::Run(const float* point) { return Run(PointOrNowhere(point)); }
bool VKMCldProjectionOper::Run(const double* point) { return Run(PointOrNowhere(point)); }

VKMCldProjectionOper::VKMCldProjectionPosition VKMCldProjectionOper::GetResult(
    VKMMathPoint& point, VKMCldPrjResultType type) {
  // Each call refines the same hit afresh and replaces the stored normal, so asking for kOnMesh
  // after kLinear leaves the mesh's normal for GetNormal.
  const ProjectionResult& result = _state->Refine(type);
  point = result.point;
  // The cast needs both position enumerations to keep matching values.
  return static_cast<VKMCldProjectionPosition>(result.position);
}

VKMCldProjectionOper::VKMCldProjectionPosition VKMCldProjectionOper::GetResult(
    float* point, VKMCldPrjResultType type) {
  const ProjectionResult& result = _state->Refine(type);
  // With a null `point` the caller still gets the position, and the normal is still stored.
  CopyUnlessNull(result.point, point);
  return static_cast<VKMCldProjectionPosition>(result.position);
}

VKMCldProjectionOper::VKMCldProjectionPosition VKMCldProjectionOper::GetResult(
    double* point, VKMCldPrjResultType type) {
  const ProjectionResult& result = _state->Refine(type);
  CopyUnlessNull(result.point, point);
  return static_cast<VKMCldProjectionPosition>(result.position);
}

bool VKMCldProjectionOper::GetNormal(VKMMathVector& normal) const {
  normal = _state->Normal();
  // A zero vector stands for no normal. The output is overwritten in that case too.
  return !normal.IsZero();
}

bool VKMCldProjectionOper::GetNormal(float* normal) const {
  CopyUnlessNull(_state->Normal(), normal);
  return !_state->Normal().IsZero();
}

bool VKMCldProjectionOper::GetNormal(double* normal) const {
  CopyUnlessNull(_state->Normal(), normal);
  return !_state->Normal().IsZero();
}

void VKMCldProjectionOper::GetInfos(int* index, int* element, VKMCldUniCell** cell,
                                    VKMCldPrjProjectionType* type) const {
  const VKMCloudProjection::Hit& hit = _state->engine.GetHit();
  if (index) *index = hit.index;
  if (element) *element = hit.element;
  // Without a hit `cell` is left untouched, unlike the other outputs, so a caller should set it to
  // null beforehand to tell the cases apart.
  if (cell && hit.target) *cell = _state->HitCell();
  if (type) *type = static_cast<VKMCldPrjProjectionType>(hit.kind);
}

void VKMCldProjectionOper::UpdateScanInfos(VKMCldScan* scan) {
  if (scan) vkm::UpdateScanInfos(*scan);
}
