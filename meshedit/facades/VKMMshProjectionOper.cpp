/*
 * Projects points onto a set of polyhedral meshes and answers the foot, the normal and the
 * triangle hit. LoadTargets wraps each surface's mesh in a handle that this object owns and the
 * engine points to. The array forms of Run, GetResult and GetNormal all pass through the forms on
 * points and vectors, so the state is kept in one place. The order of calls is LoadTargets, Run,
 * GetResult, then GetNormal, because GetResult is what fetches the normal.
 */
#include "VKMMshProjectionOper.h"

#include <forward_list>
#include <vector>

#include "meshedit/facades/VKMMshProjectionMeshAdapter.h"

namespace {

template <class Coordinates, class Real>
void CopyOut(const Coordinates& value, Real* xyz) {
  if (xyz) value.CopyTo(xyz);
}

class VKMMshProjectionOperImpl final : public VKMMshProjectionOper {
public:
  void SetProjectionMode(int mode) override { _engine.SetProjectionMode(mode); }
  void SetProjectionDirection(double x, double y, double z) override {
    _engine.SetProjectionDirection(x, y, z);
  }
  void SetProjectionDirection(float x, float y, float z) override {
    _engine.SetProjectionDirection(x, y, z);
  }

  unsigned char LoadTargets(VKMListPtrVKMIPolySurface& surfaces, unsigned char flag) override {
    // The engine keeps pointers to these handles, so they need fixed addresses. List nodes never
    // move, and the swap below passes them to the member without copying them.
    std::forward_list<VKMMshProjectionMeshAdapter> targets;
    for (VKMIPolySurface* surface : surfaces) {
      // Surfaces that are null or have no mesh are skipped, so there can be fewer handles than
      // surfaces.
      if (surface && surface->GetMesh()) targets.emplace_front(*surface->GetMesh());
    }
    std::vector<VKMCloudProjection::T_Mesh*> handles;
    for (VKMMshProjectionMeshAdapter& target : targets) handles.push_back(&target);

    // The old handles outlive the load, which is where the engine lets go of them.
    _targets.swap(targets);
    return _engine.LoadTargets(handles, flag);
  }

  unsigned char Run(const double* point) override {
    const bool isFound = RunOnArray(point);
    // Only this form fetches the result at once. It keeps the foot in `_rawResult`, which
    // GetResult later uses as its starting value.
    _position = _engine.GetResult(_rawResult);
    return isFound;
  }
  unsigned char Run(const float* point) override { return RunOnArray(point); }
  unsigned char Run(const VKMMathPoint& point) override {
    if (_engine.Run(point)) return true;
    // A miss is recorded here so that GetNormal answers zero even if GetResult is not called.
    // After a hit, `_position` waits for GetResult.
    _position = VKMCloudProjection::kNoProjection;
    return false;
  }

  int GetResult(double* point) override { return GetResultAsArray(point); }
  int GetResult(float* point) override { return GetResultAsArray(point); }
  int GetResult(VKMMathPoint& point) override {
    // Gives the point a defined value in case the engine writes none.
    point = _rawResult;
    _position = _engine.GetResult(point);
    _engine.GetNormal(_normal);
    return _position;
  }

  unsigned char GetNormal(double* normal) override { return GetNormalAsArray(normal); }
  unsigned char GetNormal(float* normal) override { return GetNormalAsArray(normal); }
  unsigned char GetNormal(VKMMathVector& normal) override {
    // The stored normal may belong to an earlier point, so a miss answers zero in its place, and
    // the return value is then false.
    normal = _position == VKMCloudProjection::kNoProjection ? VKMMathVector() : _normal;
    return !normal.IsZero();
  }

  void GetInfos(int* index, int* triangle, VKMIPolyMesh** mesh, int* type) override {
    const VKMCloudProjection::Hit& hit = _engine.GetHit();
    if (index) *index = hit.index;
    if (triangle) *triangle = hit.element;
    // The cast holds because LoadTargets gives the engine no other type of target. Without a
    // target the caller's pointer is left as it was.
    if (mesh && hit.target) *mesh = &static_cast<VKMMshProjectionMeshAdapter*>(hit.target)->Mesh();
    if (type) *type = hit.kind;
  }

  unsigned char RemoveTriangle(VKMIPolyMesh* mesh, int triangle) override {
    const VKMMshProjectionMeshAdapter* target = FindTarget(mesh);
    // Triangle numbers start at 1. A mesh that was not loaded, or a lower number, is refused
    // before the engine is asked.
    return target && triangle >= 1 && _engine.RemoveTriangle(target, triangle);
  }
  unsigned char AddTriangle(VKMIPolyMesh* mesh, int triangle) override {
    const VKMMshProjectionMeshAdapter* target = FindTarget(mesh);
    return target && triangle >= 1 && _engine.AddTriangle(target, triangle);
  }

private:
  /// A null array is a point without a projection.
  template <class Real>
  bool RunOnArray(const Real* xyz) {
    // Both branches build a VKMMathPoint, which selects the overload on points and not the array
    // form that called this.
    return Run(xyz ? VKMMathPoint(xyz) : VKMMathPoint(NAN, NAN, NAN));
  }

  template <class Real>
  int GetResultAsArray(Real* xyz) {
    VKMMathPoint point;
    // Going through a local point means that a null array still updates the position and the
    // normal.
    const int position = GetResult(point);
    CopyOut(point, xyz);
    return position;
  }

  template <class Real>
  bool GetNormalAsArray(Real* xyz) {
    VKMMathVector normal;
    const bool hasNormal = GetNormal(normal);
    CopyOut(normal, xyz);
    return hasNormal;
  }

  const VKMMshProjectionMeshAdapter* FindTarget(const VKMIPolyMesh* mesh) const {
    for (const VKMMshProjectionMeshAdapter& target : _targets) {
      // Meshes are matched by address, so an equal copy of a loaded mesh is not found.
      if (&target.Mesh() == mesh) return &target;
    }
    return nullptr;
  }

  std::forward_list<VKMMshProjectionMeshAdapter> _targets;  // newest first
  VKMCloudProjection _engine;
  VKMMathPoint _rawResult;  // of the last run on doubles that found a projection
  VKMMathVector _normal;    // of the last `GetResult`; zero for none
  int _position = VKMCloudProjection::kNoProjection;
};

}  // namespace

VKMMshProjectionOper* VKMMshProjectionOper::CreateProjectionOper() {
  return new VKMMshProjectionOperImpl;
}

VKMMshProjectionOper::~VKMMshProjectionOper() = default;
