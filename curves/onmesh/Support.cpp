/*
 * Keeps a mesh together with the operator that projects on it, and turns the operator's answers
 * into hits with triangle and vertex numbers. Binding settles which operator serves and loads the
 * mesh's neighbour data; the projections then share that one operator, so each call changes the
 * mode and last result that the next one finds.
 */
#include "curves/onmesh/Support.h"

#include "VKMCldD2SAttr.h"

namespace vkm::onmesh {

// The copy's `_hasLoadedMesh` stays false, so only the object that loaded the neighbour data
// unloads it.
Support::Support(const Support& other)
    : _mesh(other._mesh),
      _diagonal(other._diagonal),
      _foreign(other._foreign),
      _isFromAttribute(other._isFromAttribute) {}

bool Support::Bind(VKMCldPolygon& mesh, double sag) {
  const bool isNew = &mesh != _mesh.Get();
  if (isNew) {
    // Must come before `_mesh` is reassigned, since it unloads through that pointer.
    UnloadMesh();
    if (std::exchange(_isFromAttribute, false)) _foreign = nullptr;
  }
  // An operator already held, own or given, takes precedence over the mesh's attribute.
  if (!Projector()) {
    const auto* holder = mesh.GetAttribute<VKMCldD2SAttr>();
    _foreign = holder ? holder->GetProjector() : nullptr;
    _isFromAttribute = _foreign != nullptr;
  }
  // An own operator has its targets reloaded for a new mesh; a foreign one is used as it comes.
  if (!_foreign && (isNew || !_own) && !LoadOwn(mesh, sag)) return false;

  _mesh = &mesh;
  if (!mesh.IsLoaded(VKMCldData::Neighbours)) {
    mesh.Load(VKMCldData::Neighbours);
    _hasLoadedMesh = true;
  }
  _diagonal = mesh.GetBoundingBox().GetDiagonal().Norm();
  return true;
}

void Support::Give(VKMCldProjectionOper& projector) {
  // Resetting `_own` here would destroy the very operator being handed in.
  if (&projector == _own.get()) return;
  _own.reset();
  _foreign = &projector;
  _isFromAttribute = false;
}

bool Support::EnsureProjector(double sag) { return Projector() || (_mesh && LoadOwn(*_mesh, sag)); }

std::optional<Hit> Support::Project(const VKMMathPoint& point, const VKMMathVector& view) const {
  using Oper = VKMCldProjectionOper;
  Oper& projector = *Projector();
  if (IsView(view)) projector.SetProjectionDirection(view);
  projector.SetProjectionMode(IsView(view) ? Oper::kAlongLine : Oper::kNearest);

  Hit hit;
  if (!projector.Run(point)) return std::nullopt;
  if (projector.GetResult(hit.point, Oper::kOnMesh) == Oper::kNoProjection) return std::nullopt;
  int corner = 0;
  Oper::VKMCldPrjProjectionType type = Oper::kNoElement;
  projector.GetInfos(&corner, &hit.triangle, nullptr, &type);
  if (!_mesh) return hit;

  // A foreign operator may hold other targets.
  if (!_mesh->IsTriangleValid(hit.triangle)) return std::nullopt;
  // `corner` is an index into the triangle's corners, not a vertex number.
  if (type == Oper::kVertex) hit.vertex = _mesh->GetCorners(hit.triangle)[corner];
  return hit;
}

std::optional<Hit> Support::Nearest(const VKMMathPoint& point, bool& isOnBorder) const {
  using Oper = VKMCldProjectionOper;
  isOnBorder = false;
  const auto hit = Project(point, VKMMathVector());
  if (!hit || !_mesh) return hit;
  int corner = 0;
  Oper::VKMCldPrjProjectionType type = Oper::kNoElement;
  // Reads the result `Project` has just left in the operator, so no other projection may come
  // between.
  Projector()->GetInfos(&corner, nullptr, nullptr, &type);
  const auto corners = _mesh->GetCorners(hit->triangle);
  const auto isFree = [&](int a, int b) { return _mesh->GetTrianglesOfEdge(a, b).size() == 1; };
  if (type == Oper::kEdge) {
    // Side `corner` runs to the next corner, wrapping round: for 2 it joins corners 2 and 0.
    isOnBorder = isFree(corners[corner], corners[(corner + 1) % 3]);
  } else if (type == Oper::kVertex) {
    const int vertex = corners[corner];
    for (const int other : _mesh->GetNeighbourVertices(vertex)) isOnBorder |= isFree(vertex, other);
  }
  return hit;
}

std::optional<double> Support::DistanceTo(const VKMMathPoint& point) const {
  const auto nearest = Project(point, VKMMathVector());
  if (!nearest) return std::nullopt;
  return nearest->point.DistanceTo(point);
}

VKMMathVector Support::NormalAt(const Place& place) const {
  if (_mesh->IsTriangleValid(place.triangle)) return _mesh->GetTriangleNormal(place.triangle);
  return _mesh->IsValidAt(place.vertex) ? _mesh->GetVertexNormal(place.vertex) : VKMMathVector();
}

bool Support::LoadOwn(VKMCldPolygon& mesh, double sag) {
  if (!_own) {
    _own = std::make_unique<VKMCldProjectionOper>();
    _own->SetParameters(true, true, 0.0, sag);
  }
  if (!_own->LoadTargets({&mesh}, true)) {
    // Dropping the operator makes a later `Bind` or `EnsureProjector` try again instead of using
    // one without targets.
    _own.reset();
    return false;
  }
  RestoreMode();
  return true;
}

void Support::UnloadMesh() {
  if (std::exchange(_hasLoadedMesh, false)) _mesh->Unload(VKMCldData::Neighbours);
}

}  // namespace vkm::onmesh
