/*
 * Cuts a mesh into separate face meshes by a partition of its triangles, then joins them with
 * edges and vertices into one polyhedral body. Run feeds the subsets one by one to a PatchBuilder,
 * which records the patch of each triangle it takes, and calls AddEdges once all faces exist.
 * AddEdges gathers the mesh sides where patches end, links them into chains and makes an edge of
 * each. Patch indices count from 0 and face numbers from 1, so patch p is face p + 1.
 */
#include "platform/modeler/reconstruction/VKMBuildPolyBodyFromSegm.h"

#include <algorithm>
#include <deque>
#include <unordered_map>

#include "platform/meshops/regions/VKMPolyIntegerSetPartition.h"
#include "platform/meshops/regions/VKMPolySegmentLayer.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Connectivity.h"

namespace {

// Negative, because 0 is the index of a real patch.
constexpr int kNoPatch = -1;

/// Keeps the forms alive for as long as the body is.
class FormsOfFaces final : public VKMPolyBodyBaseAttributes {
public:
  using VKMPolyBodyBaseAttributes::VKMPolyBodyBaseAttributes;
  GUID GetIdentifier() const override { return vkm::GuidFromName("FormsOfFaces"); }
  // A deque does not move its elements when it grows at the end, so pointers handed out earlier
  // stay valid.
  VKMPolyGeometricForm* Add(const VKMPolyGeometricForm& form) { return &_forms.emplace_back(form); }

private:
  std::deque<VKMPolyGeometricForm> _forms;
};

class PatchBuilder {
public:
  PatchBuilder(const VKMIPolyMesh& mesh, VKMPolyBody& body)
      : _mesh(mesh),
        _store(mesh.Store()),
        _body(body),
        _subsetOf(mesh.GetMaxTriangleNumber() + 1),
        _patchOf(_subsetOf.size(), kNoPatch) {}

  /// Makes the faces of a subset and answers their numbers.
  VKMRawCollint AddSubset(int subset, std::span<const int> elements, bool splitsPieces) {
    std::vector<int> triangles;
    for (const int triangle : elements) {
      // The mark also drops a triangle that the same subset lists twice.
      if (!_mesh.IsTriangleValid(triangle) || _subsetOf[triangle] != 0) continue;
      _subsetOf[triangle] = subset;
      triangles.push_back(triangle);
    }
    VKMRawCollint faces;
    // Without splitting, the first seed puts all the triangles into one face and the later seeds
    // are skipped. With it, each seed that no earlier piece has reached starts a new one.
    for (const int seed : triangles) {
      if (_patchOf[seed] == kNoPatch)
        faces.Append(AddFace(splitsPieces ? PieceAt(seed) : triangles));
    }
    return faces;
  }

  void AddEdges() {
    const std::vector<Link> links = FindLinks();
    const std::vector<std::array<int, 2>> nodes = NodesOf(links);
    for (const std::vector<vkm::ChainLink>& chain : vkm::ChainLinks(nodes)) {
      // The first link gives its start and each link its end, so links 3-8 and 8-5 give the
      // vertices 3, 8, 5. The sides of the first link hold for the whole chain, because NodesOf
      // joins only links with equal sides.
      std::vector<int> vertices{links[chain.front().index].from};
      for (const vkm::ChainLink& link : chain) vertices.push_back(links[link.index].to);
      AddEdge(vertices, links[chain.front().index].sides);
    }
  }

private:
  /// A mesh edge with the patch on its left, and the one on its right if there is any.
  struct Link {
    int from, to;
    std::array<int, 2> sides;
  };

  // Floods from the seed across neighbours of the same subset; the list is both queue and result.
  // The whole subset must be marked beforehand, or the flood would stop at triangles without a
  // mark.
  std::vector<int> PieceAt(int seed) {
    std::vector<int> piece{seed};
    _patchOf[seed] = _body.GetNbFaces();
    for (std::size_t next = 0; next < piece.size(); ++next) {
      for (const int neighbour : _store.Neighbours(piece[next])) {
        if (_subsetOf[neighbour] != _subsetOf[seed] || _patchOf[neighbour] != kNoPatch) continue;
        _patchOf[neighbour] = _patchOf[seed];
        piece.push_back(neighbour);
      }
    }
    // Number order keeps the face mesh independent of the path that the flood took.
    std::ranges::sort(piece);
    return piece;
  }

  int AddFace(const std::vector<int>& triangles) {
    // Grows in step with the faces, so that a patch index finds its set. The position of a vertex
    // in the set fixes its number in the face's own mesh, which VertexIn answers.
    vkm::OrderedSet<int>& vertices = _verticesOfPatch.emplace_back();
    vkm::IndexedMesh arrays;
    for (const int triangle : triangles) {
      // Before MakeFace the count of faces is the new patch index; after it, the same count is the
      // face number that is returned.
      _patchOf[triangle] = _body.GetNbFaces();
      const auto [a, b, c] = _store.OrientedCorners(triangle);
      arrays.triangles.push_back({vertices.Number(a), vertices.Number(b), vertices.Number(c)});
    }
    for (const int vertex : vertices) arrays.points.push_back(_mesh.GetVertexPosition(vertex));
    _body.MakeFace(vkm::MakePolyMesh(arrays));
    return _body.GetNbFaces();
  }

  std::vector<Link> FindLinks() const {
    std::vector<Link> links;
    for (int triangle = 1; triangle < std::ssize(_patchOf); ++triangle) {
      const int patch = _patchOf[triangle];
      if (patch == kNoPatch) continue;
      const vkm::TriangleCorners corners = _store.OrientedCorners(triangle);
      for (int side = 0; side < 3; ++side) {
        const int from = corners[side];
        const int to = corners[(side + 1) % 3];
        const int other = _patchOf[_store.NeighbourAcross(triangle, from, to)];
        // An edge between patches 2 and 5 comes up once from each side and is kept from patch 2
        // only, as 5 > 2. Sides within a patch drop out, and a neighbour that belongs to no patch
        // makes a border.
        if (from != to && (other == kNoPatch || other > patch)) {
          links.push_back({from, to, {patch, other}});
        }
      }
    }
    return links;
  }

  /// Gives the two ends at a vertex one node only where a chain runs on: nothing else meets there,
  /// and one link leaves between the same patches as the other arrives.
  static std::vector<std::array<int, 2>> NodesOf(const std::vector<Link>& links) {
    std::unordered_map<int, std::array<std::vector<int>, 2>> leavingAndArriving;
    std::vector<std::array<int, 2>> nodes;
    for (int i = 0; i < std::ssize(links); ++i) {
      leavingAndArriving[links[i].from][0].push_back(i);
      leavingAndArriving[links[i].to][1].push_back(i);
      nodes.push_back({2 * i, 2 * i + 1});
    }
    for (const auto& [vertex, ends] : leavingAndArriving) {
      const auto& [leaving, arriving] = ends;
      if (leaving.size() == 1 && arriving.size() == 1 &&
          links[leaving[0]].sides == links[arriving[0]].sides) {
        // Links 0 and 1 that run on at a vertex change from {0, 1}, {2, 3} to {0, 2}, {2, 3}. Only
        // arriving ends are written and only leaving ones read, so the order of the unordered map
        // does not matter.
        nodes[arriving[0]][1] = nodes[leaving[0]][0];
      }
    }
    return nodes;
  }

  int VertexIn(int patch, int vertex) const { return _verticesOfPatch[patch].IndexOf(vertex) + 1; }

  // Makes one body vertex for each mesh vertex, on the mesh of the patch that asks first. Later
  // chains that end there get the same one.
  VKMPolyVertex* CornerAt(int vertex, int patch) {
    VKMPolyVertex*& corner = _corners[vertex];
    if (!corner) {
      VKMPolyFace* face = _body.GetFace(patch + 1);
      corner =
          _body.MakeFaceVertex(face, VKMRef<VKMPolySurfaceVertex>::Adopt(VKMPolySurfaceVertex::New(
                                         face->GetMesh(), VertexIn(patch, vertex))));
    }
    return corner;
  }

  void AddEdge(const std::vector<int>& vertices, const std::array<int, 2>& sides) {
    const bool isClosed = vertices.front() == vertices.back();
    const auto lineOn = [&](int patch) {
      auto line = VKMRef<VKMPolySurfaceVertexLine>::Adopt(
          VKMPolySurfaceVertexLine::New(_body.GetFace(patch + 1)->GetMesh(), isClosed));
      // A closed chain repeats its first vertex at the end, and the line leaves that out: 4, 7, 9,
      // 4 becomes 4, 7, 9.
      for (std::size_t i = 0; i + isClosed < vertices.size(); ++i) {
        line->AddVertex(VertexIn(patch, vertices[i]));
      }
      return line;
    };
    const auto [left, right] = sides;
    VKMPolyVertex* start = CornerAt(vertices.front(), left);
    VKMPolyVertex* end = CornerAt(vertices.back(), left);
    VKMPolyEdge* edge = _body.MakeFaceEdge(_body.GetFace(left + 1), start, end, lineOn(left));
    // The right face gets the same vertices in the same order, but numbered in its own mesh.
    if (right != kNoPatch) _body.AddEdgeToFace(edge, _body.GetFace(right + 1), lineOn(right));
  }

  const VKMIPolyMesh& _mesh;
  const vkm::TriangleStore& _store;
  VKMPolyBody& _body;
  std::vector<int> _subsetOf;  // by triangle number; 0 for none
  // Its size is taken from _subsetOf, which must therefore be declared before it.
  std::vector<int> _patchOf;
  std::vector<vkm::OrderedSet<int>> _verticesOfPatch;
  std::unordered_map<int, VKMPolyVertex*> _corners;
};

}  // namespace

VKMBuildPolyBodyFromSegm::VKMBuildPolyBodyFromSegm(VKMGeoFactory*, VKMTopData*, VKMIPolyMesh* mesh)
    : _mesh(mesh) {}

int VKMBuildPolyBodyFromSegm::Run() {
  _body.Reset();
  _formsByFace.RemoveAll();
  _facesBySubset.clear();
  if (!_mesh || !_partition) return 1;

  const auto body = vkm::MakeRef<VKMPolyBody>();
  auto forms = std::make_unique<FormsOfFaces>(*body);
  PatchBuilder builder(*_mesh, *body);
  for (int subset = 1; subset <= _partition->GetNbSubSets(); ++subset) {
    _facesBySubset.push_back(
        builder.AddSubset(subset, _partition->GetSubSet(subset), _splitsPieces));
    const VKMPolyGeometricForm form = _layer ? _layer->GetForm(subset) : VKMPolyGeometricForm();
    for (const int face : _facesBySubset.back()) {
      // Each face has its own copy of the form, so pieces of one subset can later be given
      // different forms.
      _formsByFace.Insert(body->GetFace(face), _attachesForms ? forms->Add(form) : nullptr);
    }
  }
  if (body->GetNbFaces() == 0) return 1;
  // Waits for the last subset, since a neighbour without a patch yet would pass for a border.
  builder.AddEdges();
  // The face map points into these forms, so the body must take them over before this function
  // ends.
  body->AbsorbAttributes(std::move(forms));
  _body = body;
  return 0;
}

void VKMBuildPolyBodyFromSegm::GetResult(VKMPolyBody*& body, VKMMapOfPtrToPtr*& formsByFace) const {
  formsByFace = _body ? new VKMMapOfPtrToPtr(_formsByFace) : nullptr;
  // The copied reference is the one the caller releases; the builder keeps its own, so this can be
  // called again.
  body = VKMRef(_body).Detach();
}

void VKMBuildPolyBodyFromSegm::GetMapOldToNewPatches(
    int& subsetCount, std::vector<VKMRawCollint>& facesBySubset) const {
  subsetCount = static_cast<int>(_facesBySubset.size());
  facesBySubset = _facesBySubset;
}
