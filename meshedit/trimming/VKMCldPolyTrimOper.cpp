/*
 * Cuts a mesh along sets of points by handing the work to VKMPolyTrimOper, and offers the result
 * as triangle domains or as component meshes. Points and options go in first, then comes Run, then
 * GetAllDomains or GetNbComponents to fetch the results that the other getters read. While
 * IsWholeMesh holds, the uncut mesh stands in as the one domain and the one component.
 */
#include "VKMCldPolyTrimOper.h"

#include <algorithm>

#include "VKMMshProjectionOper.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldSetOfPoints.h"
#include "platform/cloud/projection/VKMCloudProjection.h"
#include "platform/meshops/trim/VKMPolyTrimOper.h"
#include "platform/poly/VKMPolyMeshCopier.h"

// A null mesh, or one without a poly mesh, leaves _trim empty. The setters then do nothing, and
// Run returns 1 if trimming is still on.
VKMCldPolyTrimOper::VKMCldPolyTrimOper(VKMCldPolygon* mesh, const VKMTolerance* tolerance)
    : _mesh(mesh ? mesh->GetPolyMesh() : nullptr),
      _isDouble(mesh && mesh->GetPointSet() && mesh->GetPointSet()->IsDoublePrecision()) {
  if (_mesh) _trim = std::make_unique<VKMPolyTrimOper>(_mesh, tolerance);
}

VKMCldPolyTrimOper::~VKMCldPolyTrimOper() = default;

int VKMCldPolyTrimOper::AddTrimPoints(const VKMMathSetOfPoints& points) {
  return AddTrimPoints(points.GetNumberOfPoints() > 0 ? &points : nullptr, 1);
}

// A null pointer means there is nothing to trim with: trimming is switched off and 0 is returned,
// as it then is by Run. The overload above turns an empty set into that null.
int VKMCldPolyTrimOper::AddTrimPoints(const VKMMathSetOfPoints* sets, int count) {
  if (!sets) {
    _isTrimming = false;
    return 0;
  }
  return _trim ? _trim->AddTrimPoints(sets, count) : 1;
}

void VKMCldPolyTrimOper::DisableInputCurvesCleaning() {
  if (_trim) _trim->DisableInputCurvesCleaning();
}

void VKMCldPolyTrimOper::SetExtractCurvesIntersections() {
  if (_trim) _trim->SetExtractCurvesIntersections();
}

void VKMCldPolyTrimOper::SetNoManifoldCheck() {
  if (_trim) _trim->SetNoManifoldCheck();
}

void VKMCldPolyTrimOper::SetExtractComponents(unsigned char isWanted) {
  if (_trim) _trim->SetExtractComponents(isWanted);
}

void VKMCldPolyTrimOper::SetEnableLocalBisectionRefinement() {
  if (_trim) _trim->SetEnableLocalBisectionRefinement(true);
}

int VKMCldPolyTrimOper::Run() {
  if (!_isTrimming) return 0;
  return _trim ? _trim->Run() : 1;
}

// Has to follow Run and precede the domain getters, which otherwise report no domains and no
// triangles for a trimmed mesh.
void VKMCldPolyTrimOper::GetAllDomains() {
  if (_isTrimming && _trim) _domains = _trim->GetAllDomains();
}

int VKMCldPolyTrimOper::GetNbDomains() const {
  if (IsWholeMesh()) return 1;
  return _domains ? _domains->GetNbDomains() : 0;
}

VKMRawCollint VKMCldPolyTrimOper::GetTrianglesFromDomain(int domain) const {
  if (IsWholeMesh()) return VKMRawCollint(_mesh->GetTriangles());
  return _domains ? _domains->GetTrianglesFromDomain(domain) : VKMRawCollint();
}

// Besides counting, this fills _components, which extraction and projection both read, so it must
// be called before them.
int VKMCldPolyTrimOper::GetNbComponents() {
  if (IsWholeMesh()) {
    _components = {_mesh};
  } else if (_trim) {
    int count = 0;
    VKMIPolyMesh** meshes = nullptr;
    _trim->GetComponents(count, meshes);
    _components.assign(meshes, meshes + count);
  }
  return static_cast<int>(_components.size());
}

int VKMCldPolyTrimOper::ExtractPolygonFromComponent(int index, VKMGeoFactoryProtected* factory,
                                                    VKMCldPolygon*& mesh) const {
  // Indices start at 0, and any index is out of range until the components are filled. Failing
  // here leaves the caller's mesh pointer unchanged.
  if (index < 0 || index >= std::ssize(_components) || !factory) return 0;
  // A piece of a mesh far from the origin keeps its digits only in doubles.
  mesh = factory->CreateCldPolygon(_isDouble ? factory->CreateCldSetOfPointsD() : nullptr);
  if (!mesh) return 0;
  VKMPolyMeshCopyOper copier;
  copier.ForceComputeVertexRange(true);
  return SUCCEEDED(copier.Run(IsWholeMesh() ? *_mesh : *_components[index], *mesh->GetPolyMesh()));
}

int VKMCldPolyTrimOper::GetProjectedComponent(const VKMMathPoint& point) {
  // The targets are loaded once, on the first call, so the components have to be in place by then.
  if (!_projector) {
    _projector.reset(VKMMshProjectionOper::CreateProjectionOper());
    VKMListPtrVKMIPolySurface targets;
    for (const VKMRef<VKMIPolyMesh>& component : _components) targets.Append(component.Get());
    _projector->LoadTargets(targets, true);
    _projector->SetProjectionMode(VKMCloudProjection::kNearest);
  }
  if (!_projector->Run(point)) return -1;
  int corner = 0;
  int triangle = 0;
  int kind = 0;
  VKMIPolyMesh* hit = nullptr;
  _projector->GetInfos(&corner, &triangle, &hit, &kind);
  // The projector reports the mesh it hit, and comparing pointers turns that into an index. The
  // answer is -1 both when nothing is hit and when the mesh is not in the list.
  const auto found = std::ranges::find(_components, hit, &VKMRef<VKMIPolyMesh>::Get);
  return found == _components.end() ? -1 : static_cast<int>(found - _components.begin());
}
