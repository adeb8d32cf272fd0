/*
 * A triangle store holds the triangles and reads and edits the vertices through an adapter over
 * the cell's positions, so both share one vertex numbering. Renumbering passes from the store's
 * compaction to the triangle records, then to the sub-polygons that have this mesh as parent. Once
 * the store reports cached positions, the mesh signs up with its point set, which passes on moved
 * points until the mesh signs off. Extraction builds new cells through the factory and leaves this
 * mesh as it is.
 */
#include "platform/cloud/VKMCldPolygon.h"

#include <algorithm>
#include <unordered_set>

#include "platform/cloud/VKMCldSetOfScans.h"
#include "platform/cloud/VKMCldSubPolygon.h"
#include "platform/cloud/internal/PositionIndex.h"

namespace {

template <class Real>
bool AddFlatArrays(VKMCldPolygon& mesh, std::span<const Real> xyz, std::span<const int> indices) {
  vkm::IndexedMesh arrays;
  // The bound `i + 2` drops an incomplete last group: seven coordinates give two points.
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) arrays.points.emplace_back(&xyz[i]);
  for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
    arrays.triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
  }
  return mesh.AddArrays(arrays);
}

}  // namespace

/// The cell's positions, as the triangle store sees them.
class VKMCldPolygon::Vertices final : public vkm::VertexSource {
public:
  explicit Vertices(VKMCldPolygon& mesh) : _mesh(mesh) {}

  int MaxVertexNumber() const override { return _mesh.GetPointCount(); }
  int ValidVertexCount() const override { return _mesh.GetValidPointCount(); }
  bool IsVertexValid(int vertex) const override { return _mesh.IsValidAt(vertex); }
  bool IsVertexActive(int vertex) const override { return _mesh.IsActiveAt(vertex); }
  VKMMathPoint VertexPosition(int vertex) const override { return _mesh.GetPointAt(vertex); }
  int AppendVertex(const VKMMathPoint& position) override { return _mesh.AddPoint(position); }
  void MoveVertex(int vertex, const VKMMathPoint& position) override {
    _mesh.SetPointAt(vertex, position);
  }
  // The qualified call bypasses the mesh's own override, which would lead straight back into the
  // store's `RemoveVertex`.
  void EraseVertex(int vertex) override { _mesh.VKMCldUniCell::RemovePointAt(vertex); }
  void PositionsCached() override { _mesh.FollowMoves(); }

private:
  VKMCldPolygon& _mesh;
};

class VKMCldPolygon::View final : public VKMIPolyMesh {
public:
  explicit View(VKMCldPolygon& mesh) : _mesh(&mesh) { mesh._view = this; }
  // Clears the back pointer, so that the next `GetPolyMesh` makes a new view instead of answering
  // a destroyed one.
  ~View() override { _mesh->_view = nullptr; }

  vkm::TriangleStore& Store() const override { return _mesh->_store; }

private:
  VKMRef<VKMCldPolygon> _mesh;
};

// Members are built in declaration order, so the adapter exists before the store is given it, and
// it is destroyed after the store.
VKMCldPolygon::VKMCldPolygon(VKMCldSetOfPoints& pointSet)
    : VKMCldUniCell(pointSet), _vertices(std::make_unique<Vertices>(*this)), _store(*_vertices) {}

// Defined here because `Vertices` is incomplete in the header, and `unique_ptr` needs the whole
// type to delete it.
VKMCldPolygon::~VKMCldPolygon() = default;

void VKMCldPolygon::FreeContents() {
  ClearMesh();
  VKMCldUniCell::FreeContents();
}

void VKMCldPolygon::ClearMesh() {
  // Signing off needs the point set and marks the store's cached positions stale, so it comes
  // before anything is emptied.
  StopFollowingMoves();
  // The table holds plain pointers, so the chains are deleted before it is reset.
  for (VKMCldAttribute* head : _triangleRecords.Stored()) VKMCldAttribute::DeleteChain(head);
  _triangleRecords = {};
  _store.Clear();
  ClearPositions();
  // Empty tables read as 0 for each old vertex, so the children forget which parent vertices
  // theirs came from.
  for (VKMCldSubPolygon* child : _subPolygons) child->ParentRenumbered({}, {});
}

VKMRef<VKMIPolyMesh> VKMCldPolygon::GetPolyMesh() const {
  if (_view) return _view;
  return vkm::MakeRef<View>(const_cast<VKMCldPolygon&>(*this));
}

void VKMCldPolygon::CollectCells(VKMGeometricType type, VKMListPtrVKMCldCell& cells) const {
  if (IsATypeOf(type) && GetValidTriangleCount() > 0) {
    cells.Append(const_cast<VKMCldPolygon*>(this));
  }
}

int VKMCldPolygon::GetActiveTriangleCount() const {
  // Equal counts mean that no valid vertex is inactive, hence every valid triangle is active and
  // the store need not be walked.
  return GetActivePointCount() == GetValidPointCount() ? GetValidTriangleCount()
                                                       : _store.ActiveTriangleCount();
}

VKMCldAttribute* VKMCldPolygon::GetTriangleRecord(int triangle) const {
  return IsTriangleValid(triangle) ? _triangleRecords.Get(triangle) : nullptr;
}

bool VKMCldPolygon::SetTriangleRecord(int triangle, VKMCldAttribute* head) {
  if (!IsTriangleValid(triangle)) return false;
  _triangleRecords.Set(triangle, head);
  return true;
}

bool VKMCldPolygon::AddArrays(const vkm::IndexedMesh& arrays) {
  return GetPointSet() && vkm::AppendIndexedMesh(_store, arrays);
}

bool VKMCldPolygon::AddArrays(std::span<const double> xyz, std::span<const int> triangles) {
  return AddFlatArrays(*this, xyz, triangles);
}

bool VKMCldPolygon::AddArrays(std::span<const float> xyz, std::span<const int> triangles) {
  return AddFlatArrays(*this, xyz, triangles);
}

VKMCldMeshArrays VKMCldPolygon::GetArrays(Scope scope) const {
  VKMCldMeshArrays arrays;
  std::vector<int>& indexOf = arrays.indexOfPosition;
  // Positions count from 1, so slot 0 stays unused. If 1 and 3 are the valid ones of three
  // positions, the table ends as -1, 0, -1, 1.
  indexOf.assign(GetPointCount() + 1, -1);
  for (const int vertex : scope == Scope::Active ? GetActivePositions() : GetPositions()) {
    indexOf[vertex] = static_cast<int>(arrays.pointNumbers.size());
    arrays.pointNumbers.push_back(GetPointNumberAt(vertex));
  }
  arrays.points = GetPointsByNumber(arrays.pointNumbers);
  for (const int triangle : _store.Triangles(scope)) {
    const auto [a, b, c] = GetCorners(triangle);
    // No corner reads -1 here: a valid triangle has valid corners, and an active one has active
    // corners, which is the scope indexed above.
    arrays.triangles.push_back({indexOf[a], indexOf[b], indexOf[c]});
  }
  return arrays;
}

VKMCldSetOfScans* VKMCldPolygon::CreateFreeBorders() const {
  std::vector<vkm::MeshBorder> borders = _store.FreeBorders();
  VKMCldSetOfScans* const scans =
      borders.empty() ? nullptr : GetFactory()->CreateCldSetOfScans(this);
  if (!scans) return nullptr;
  for (vkm::MeshBorder& border : borders) {
    // The first vertex is repeated before the reversal, so a loop still starts at the same point:
    // 1, 2, 3 becomes 1, 2, 3, 1 and then 1, 3, 2, 1.
    if (border.closed) border.vertices.push_back(border.vertices.front());
    std::ranges::reverse(border.vertices);
    VKMCldScan* const scan = GetFactory()->CreateCldScan(this);
    for (const int vertex : border.vertices) scan->AddPointByNumber(GetPointNumberAt(vertex));
    scan->SetClosed(border.closed);
    scans->AddScan(scan);
  }
  return scans;
}

VKMCldPolygon::TakenTriangles VKMCldPolygon::TakeBySets(std::span<const int> triangles) const {
  std::unordered_set<int> seen;
  TakenTriangles result;
  for (const int triangle : triangles) {
    if (!IsTriangleValid(triangle) || !seen.insert(triangle).second) continue;
    result.corners.push_back(GetCorners(triangle));
    result.vertices.insert(result.vertices.end(), result.corners.back().begin(),
                           result.corners.back().end());
  }
  // Shared corners are collected several times, so sorting and `unique` leave each once: (5, 2, 7)
  // and (2, 7, 9) give 2, 5, 7, 9.
  std::ranges::sort(result.vertices);
  result.vertices.erase(std::unique(result.vertices.begin(), result.vertices.end()),
                        result.vertices.end());
  return result;
}

VKMCldPolygon::TakenTriangles VKMCldPolygon::TakeByMarks(std::span<const int> triangles) const {
  std::vector<bool> isTaken(GetTriangleCount() + 1);
  std::vector<bool> isUsed(GetPointCount() + 1);
  TakenTriangles result;
  for (const int triangle : triangles) {
    // Validity is tested first because a number out of range must not index the marks.
    if (!IsTriangleValid(triangle) || isTaken[triangle]) continue;
    isTaken[triangle] = true;
    result.corners.push_back(GetCorners(triangle));
    for (const int vertex : result.corners.back()) isUsed[vertex] = true;
  }
  for (int vertex = 1; vertex < std::ssize(isUsed); ++vertex) {
    if (isUsed[vertex]) result.vertices.push_back(vertex);
  }
  return result;
}

VKMCldPolygon* VKMCldPolygon::CreateSubMesh(std::span<const int> triangles) const {
  const std::ptrdiff_t share = std::ssize(triangles) * kLargestShareDivisor;
  // Marks cost memory for all triangles and all points, so the list must be large against both. A
  // list of 100 triangles has a share of 800: it uses marks in a mesh of 800 triangles and 400
  // points, but sets if that mesh has 4000 points, since 2400 is less.
  const bool isLargeShare = share >= GetTriangleCount() && 3 * share >= GetPointCount();
  const auto [taken, vertices] = isLargeShare ? TakeByMarks(triangles) : TakeBySets(triangles);
  VKMCldPolygon* const part = taken.empty() ? nullptr : GetFactory()->CreateCldPolygon(this);
  if (!part) return nullptr;

  for (const int vertex : vertices) part->AppendPositionOf(*this, vertex);
  part->CopyPointAttributes(*this, vertices);
  // The vertices were appended in this same order to an empty part, so a vertex's place in the
  // list is its number there: 4, 7 and 9 become 1, 2 and 3.
  const vkm::PositionIndex partVertices(vertices);
  for (const auto [a, b, c] : taken) {
    part->AddTriangle(partVertices.First(a), partVertices.First(b), partVertices.First(c));
  }
  return part;
}

std::vector<VKMCldPolygon*> VKMCldPolygon::CreateConnectedMeshes() const {
  std::vector<VKMCldPolygon*> meshes;
  for (const std::vector<int>& piece : _store.ConnectedPieces()) {
    if (VKMCldPolygon* mesh = CreateSubMesh(piece)) meshes.push_back(mesh);
  }
  return meshes;
}

void VKMCldPolygon::PositionsRenumbered(std::span<const int> newPositions) {
  const bool keepsVertices = std::ssize(newPositions) == GetPointCount() + 1;
  // The table has a slot for each old position besides slot 0, so this size means that no position
  // was dropped. With no removed triangle either, all numbers stand and there is nothing to pass
  // on.
  if (keepsVertices && GetValidTriangleCount() == GetTriangleCount()) return;
  MeshRenumbered(newPositions, _store.Compact(newPositions));
}

void VKMCldPolygon::MeshRenumbered(std::span<const int> newVertices,
                                   std::span<const int> newTriangles) {
  // Triangles also go through the polyhedral view, so their records are only deleted here.
  for (int old = 1; old < std::ssize(newTriangles); ++old) {
    if (newTriangles[old] == 0) VKMCldAttribute::DeleteChain(_triangleRecords.Take(old));
  }
  // Follows the deletions above, which look records up by their old numbers.
  _triangleRecords.Renumber(newTriangles);
  for (VKMCldSubPolygon* child : _subPolygons) child->ParentRenumbered(newVertices, newTriangles);
}

void VKMCldPolygon::CopyPointsTo(VKMCldSetOfPoints& target, PointCopies& copies) {
  // The sign-off comes first, while `GetPointSet` still names the set that lists this mesh.
  StopFollowingMoves();
  VKMCldUniCell::CopyPointsTo(target, copies);
}

// Only meshes with a box tree, or whose store weighs the pieces of a mixed winding, hear of moves,
// so a move costs nothing for the many segments and pieces that may share a point set.
void VKMCldPolygon::FollowMoves() {
  if (_followsMoves || !GetPointSet()) return;
  // The set keeps a plain pointer, so a mesh must sign off before it is emptied or changes its
  // set. The flag above keeps it from being listed twice.
  GetPointSet()->_searchedMeshes.push_back(this);
  _followsMoves = true;
}

void VKMCldPolygon::StopFollowingMoves() {
  if (!_followsMoves) return;
  std::erase(GetPointSet()->_searchedMeshes, this);
  _followsMoves = false;
  // Later moves will go unheard, so all that the store derived from positions counts as stale from
  // here.
  _store.AllVerticesMoved();
}

void VKMCldPolygon::PointMoved(int number) {
  const vkm::PositionIndex& index = GetPositionIndex();
  // A point may stand at several vertices, or at none, for which `First` answers 0. Each of them
  // has moved.
  if (const int vertex = index.First(number)) _store.VertexMoved(vertex);
  for (const int vertex : index.Repeats(number)) _store.VertexMoved(vertex);
}
