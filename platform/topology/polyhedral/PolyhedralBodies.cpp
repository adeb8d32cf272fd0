/*
 * Converts polyhedral bodies to B-rep bodies and back. The builder makes the edges first, because
 * the faces look up their images, and then groups the faces and the loose edges into domains. The
 * reader takes the mesh faces first, so that the edges they did not bring in can be told apart as
 * wire edges. The two directions meet in the edge lines of a mesh surface: one for each loop
 * entry, stored and consumed in the same order. Those lines count mesh points from 0, while the
 * polyhedral side counts vertices from 1.
 */
#include "platform/topology/polyhedral/PolyhedralBodies.h"

#include <algorithm>
#include <unordered_map>

#include "platform/model/VKMGeoFactory.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Connectivity.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/VKMMeshSurface.h"
#include "platform/topology/polyhedral/VKMPolylineCurve.h"

namespace vkm {
namespace {

constexpr int kSolidDimension = 3;

/// The vertex indices of a curve from its start to its end, which for a closed one is its start.
std::vector<int> IndicesAlong(const VKMIPolyCurve& curve) {
  // A closed curve of three vertices gives 1, 2, 3, 1. A curve of a single vertex gives 1, 1, so
  // that even this one yields the two points a polyline needs.
  std::vector<int> indices;
  for (int index = 1; index <= curve.GetNbVertices(); ++index) indices.push_back(index);
  if (curve.IsClosed() || indices.size() == 1) indices.push_back(1);
  return indices;
}

class BrepBuilder {
public:
  BrepBuilder(VKMGeoFactory& factory, const VKMPolyBody& source)
      : _factory(factory), _source(source) {}

  VKMBody* Build() {
    std::vector<OrientedEdge> wireEdges;
    for (const VKMPolyEdge* edge : _source.GetEdges()) {
      _edges[edge] = BuildEdgeOf(*edge);
      // An edge without orbits passes this test too and goes to a wire.
      if (std::ranges::none_of(edge->GetOrbits(), &VKMPolyEdge::Orbit::face)) {
        wireEdges.push_back({_edges[edge], kUnknownOrientation});
      }
    }
    std::vector<Oriented<VKMFace>> faces;
    // Remembers the mesh of each new face for the closedness test, which runs after the faces have
    // been regrouped.
    std::unordered_map<const VKMFace*, const VKMIPolyMesh*> meshes;
    for (const VKMPolyFace* face : _source.GetFaces()) {
      if (!face->GetMesh()) continue;
      faces.push_back({BuildFaceOf(*face), kForward});
      meshes[faces.back().cell] = face->GetMesh();
    }

    VKMBody* body = _factory.CreateBody();
    const VKMPolyBodyBaseAttributes* attributes = _source.GetAttributes();
    const int dimension = attributes ? attributes->GetFlags().GetDomainDimension() : 0;
    for (const auto& group : GroupFaces(faces)) {
      // With no dimension set, each group is judged by itself, so one body can receive both lumps
      // and shells. A set dimension decides for all groups, closed or not.
      const bool isSolid = dimension == 0 ? IsClosed(group, *meshes[group.front().cell])
                                          : dimension == kSolidDimension;
      isSolid ? AddLump(*body, group) : AddShell(*body, group);
    }
    for (const auto& group : GroupEdges(wireEdges)) AddWire(*body, group);
    return body;
  }

private:
  static bool IsClosed(const std::vector<Oriented<VKMFace>>& group, const VKMIPolyMesh& firstMesh) {
    // A single mesh that closes on itself, like a sphere, may have no boundary edges, so its own
    // topology is asked first. Otherwise a temporary shell, which never enters the factory, tests
    // whether the faces close together.
    if (group.size() == 1 && firstMesh.Store().IsClosed()) return true;
    VKMShell shell;
    for (const auto& [face, sense] : group) shell.AddFace(face, sense);
    return shell.IsClosed();
  }

  VKMVertex* VertexOf(const VKMPolyVertex* vertex) {
    // The reference writes the new vertex straight into the map, so edges that share a polyhedral
    // vertex also share its image.
    VKMVertex*& image = _vertices[vertex];
    if (!image) image = BuildVertex(_factory, vertex->GetPosition());
    return image;
  }

  VKMEdge* BuildEdgeOf(const VKMPolyEdge& edge) {
    std::vector<VKMMathPoint> points;
    for (const int index : IndicesAlong(*edge.GetCurve())) {
      points.push_back(edge.GetCurve()->GetVertexPosition(index));
    }
    VKMCurve* curve = _factory.Adopt(new VKMPolylineCurve(points));
    // C++ does not fix the order in which arguments are evaluated; a statement of its own makes
    // sure that the start vertex is created before the end vertex.
    VKMVertex* start = VertexOf(edge.GetStartVertex());
    return BuildEdge(*curve, curve->GetLimits(), start, VertexOf(edge.GetEndVertex()));
  }

  VKMFace* BuildFaceOf(const VKMPolyFace& source) {
    const VKMIPolyMesh& mesh = *source.GetMesh();
    const std::vector<int> numbers = mesh.GetVertices();
    // `uses` and `lines` run in parallel: entry i of both describes the same orbit. They are in
    // the order of the source edges until the loops below impose theirs.
    std::vector<OrientedEdge> uses;
    std::vector<VKMMeshSurface::Line> lines;
    for (const VKMPolyEdge* edge : source.GetEdges()) {
      for (const VKMPolyEdge::Orbit& orbit : edge->GetOrbits()) {
        // An edge can have two orbits on the same face, as along a seam. Each gives a use with its
        // own line.
        if (orbit.face != &source) continue;
        uses.push_back({_edges[edge], OrientationOn(mesh, *orbit.curve)});
        VKMMeshSurface::Line& line = lines.emplace_back();
        for (const int index : IndicesAlong(*orbit.curve)) {
          // Turns a mesh vertex into its position among the face's vertices: with the numbers 2,
          // 5, 9, vertex 5 becomes 1. The binary search needs the numbers in ascending order and
          // the vertex among them.
          const auto found = std::ranges::lower_bound(numbers, orbit.curve->GetMeshVertex(index));
          line.push_back(static_cast<int>(found - numbers.begin()));
        }
      }
    }

    VKMFace* face = _factory.Adopt(new VKMFace);
    std::unordered_map<const VKMEdge*, std::vector<int>> usesByEdge;
    for (int i = 0; i < static_cast<int>(uses.size()); ++i) usesByEdge[uses[i].cell].push_back(i);
    std::vector<VKMMeshSurface::Line> linesInLoopOrder;
    for (const std::vector<OrientedEdge>& group : LongestFirst(GroupEdges(uses))) {
      VKMLoop* loop = _factory.Adopt(new VKMLoop);
      for (const auto& [edge, orientation] : group) {
        loop->AddEdge(edge, orientation);
        std::vector<int>& left = usesByEdge[edge];
        const auto use =
            std::ranges::find(left, orientation, [&](int i) { return uses[i].orientation; });
        linesInLoopOrder.push_back(std::move(lines[*use]));
        // A use is struck off once taken, because its line has been moved from and must not be
        // picked again.
        left.erase(use);
      }
      face->AddLoop(loop);
    }
    face->SetSurface(_factory.Adopt(
        new VKMMeshSurface(ToIndexedMesh(mesh.Store()), std::move(linesInLoopOrder))));
    return face;
  }

  /// A mesh has no parameter plane to tell the outer loop by, so the longest stands for it.
  static std::vector<std::vector<OrientedEdge>> LongestFirst(
      std::vector<std::vector<OrientedEdge>> loops) {
    if (loops.size() < 2) return loops;
    std::vector<double> lengths;
    for (const auto& loop : loops) {
      double& length = lengths.emplace_back();
      for (const OrientedEdge& use : loop) length += use.cell->CalcLength();
    }
    // Only two loops change places: the lengths 4, 10, 6 become 10, 4, 6. On a tie the first of
    // the longest wins.
    std::swap(loops.front(), loops[std::ranges::max_element(lengths) - lengths.begin()]);
    return loops;
  }

  VKMGeoFactory& _factory;
  const VKMPolyBody& _source;
  // One image for each source cell, which is what keeps neighbouring faces and edges connected in
  // the result.
  std::unordered_map<const VKMPolyVertex*, VKMVertex*> _vertices;
  std::unordered_map<const VKMPolyEdge*, VKMEdge*> _edges;
};

// Serves for one reading, as the result and the maps are filled once and not reset. Faces that do
// not lie on a mesh surface are passed over.
class PolyBodyReader {
public:
  VKMRef<VKMPolyBody> Read(const VKMBody& body) {
    for (const auto& [face, sense] : body.GetOrientedFaces()) {
      if (const auto* surface = dynamic_cast<const VKMMeshSurface*>(face->GetGeometry())) {
        ReadFace(*face, *surface, sense);
      }
    }
    for (const VKMEdge* edge : body.GetAllEdges()) {
      const auto* polyline = dynamic_cast<const VKMPolylineCurve*>(edge->GetGeometry());
      // A polyline edge that no mesh face brought in is read as a wire edge, even if it bounds a
      // face of another kind.
      if (polyline && !_edges.contains(edge)) ReadWireEdge(*edge, *polyline);
    }
    auto attributes = std::make_unique<VKMPolyBodyBaseAttributes>(*_result);
    attributes->GetFlags().SetDomainDimension(body.GetDimension());
    _result->AbsorbAttributes(std::move(attributes));
    return _result;
  }

private:
  void ReadFace(const VKMFace& source, const VKMMeshSurface& surface, short sense) {
    const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh(surface.GetMesh());
    if (sense < 0) mesh->Store().ReverseAll();
    VKMPolyFace* face = _result->MakeFace(mesh);
    const std::vector<VKMMeshSurface::Line>& lines = surface.GetEdgeLines();
    std::size_t next = 0;
    for (int rank = 1; rank <= source.GetNbLoops(); ++rank) {
      for (const OrientedEdge& use : source.GetLoop(rank)->GetEdges()) {
        if (next < lines.size()) ReadFaceEdge(*use.cell, *face, lines[next++]);
      }
    }
  }

  void ReadFaceEdge(const VKMEdge& source, VKMPolyFace& face, const VKMMeshSurface::Line& indices) {
    VKMIPolyMesh* mesh = face.GetMesh();
    const bool isClosed = indices.front() == indices.back();
    const auto line =
        VKMRef<VKMPolySurfaceVertexLine>::Adopt(VKMPolySurfaceVertexLine::New(mesh, isClosed));
    for (std::size_t i = 0; i + isClosed < indices.size(); ++i) line->AddVertex(indices[i] + 1);

    VKMPolyEdge*& edge = _edges[&source];
    // A later use of the edge only adds its line on this face; the end vertices stay those of the
    // first use.
    if (edge) {
      _result->AddEdgeToFace(edge, &face, line);
      return;
    }
    const auto vertexAt = [&](const VKMVertex* vertex, int index) {
      return VertexOf(vertex, VKMPolySurfaceVertex::New(mesh, index + 1));
    };
    VKMPolyVertex* start = vertexAt(source.GetStartVertex(), indices.front());
    edge =
        _result->MakeFaceEdge(&face, start, vertexAt(source.GetEndVertex(), indices.back()), line);
  }

  void ReadWireEdge(const VKMEdge& source, const VKMPolylineCurve& polyline) {
    const std::vector<VKMMathPoint>& points = polyline.GetPoints();
    // Closure is judged by exactly equal coordinates here, as a wire edge has no mesh indices to
    // compare.
    const bool isClosed = points.front() == points.back();
    const auto line = VKMRef<VKMPolyLine>::Adopt(VKMPolyLine::New(Poly::Double, isClosed));
    for (std::size_t i = 0; i + isClosed < points.size(); ++i) line->AddVertex(points[i]);
    // The new line follows the curve's points, so its ends are paired by curve direction, not by
    // edge direction. With orientation -1, `GetVertex(-1)` goes with the first point.
    const short low = source.GetOrientation();
    VKMPolyVertex* start = VertexOf(source.GetVertex(low), VKMPolyCurveVertex::New(line, 1));
    VKMPolyVertex* end =
        VertexOf(source.GetVertex(-low),
                 VKMPolyCurveVertex::New(line, isClosed ? 1 : line->GetNbVertices()));
    _result->MakeEdge(line, start, end);
  }

  /// Takes over the reference on `newPoint`, which serves if the vertex is new.
  VKMPolyVertex* VertexOf(const VKMVertex* vertex, VKMIPolyPoint* newPoint) {
    // Adopting the point before the lookup lets it be released even when the vertex already has an
    // image.
    const auto point = VKMRef<VKMIPolyPoint>::Adopt(newPoint);
    VKMPolyVertex*& image = _vertices[vertex];
    if (!image) image = _result->MakeVertex(point);
    return image;
  }

  VKMRef<VKMPolyBody> _result = MakeRef<VKMPolyBody>();
  std::unordered_map<const VKMVertex*, VKMPolyVertex*> _vertices;
  std::unordered_map<const VKMEdge*, VKMPolyEdge*> _edges;
};

}  // namespace

short OrientationOn(const VKMIPolyMesh& mesh, const VKMIPolyCurve& line) {
  // Only the first segment is examined. A triangle with corners 7, 3, 5 has the step from 5 to 7
  // across its wrap-around, so a line starting 5, 7 is forward. If no triangle runs that way, or
  // none has the segment, the answer is reversed.
  const int from = line.GetMeshVertex(1);
  const int to = line.GetMeshVertex(2);
  for (const int triangle : mesh.GetBarTriangles(from, to)) {
    const TriangleCorners corners = mesh.GetTriangleVertices(triangle);
    for (int corner = 0; corner < 3; ++corner) {
      if (corners[corner] == from && corners[(corner + 1) % 3] == to) return kForward;
    }
  }
  return kReversed;
}

VKMBody* BuildPolyhedralBody(VKMGeoFactory& factory, const VKMPolyBody& source) {
  return BrepBuilder(factory, source).Build();
}

bool IsPolyhedral(const VKMTopology& topology) {
  const auto liesOn = [](VKMGeometricType type) {
    // Cells without geometry do not count. The edges are searched only when no face lies on a
    // mesh.
    return [type](const VKMCell* cell) {
      return cell->GetGeometry() && cell->GetGeometry()->IsATypeOf(type);
    };
  };
  return std::ranges::any_of(topology.GetAllFaces(), liesOn(VKMMeshSurface::kType)) ||
         std::ranges::any_of(topology.GetAllEdges(), liesOn(VKMPolylineCurve::kType));
}

}  // namespace vkm

VKMRef<VKMPolyBody> VKMPGMPolyBodyAdapter::GetPolyBody() const {
  // A fresh reader for each call gives each caller a separate body.
  return vkm::PolyBodyReader().Read(*_body);
}
