/*
 * Sorts the domains of the input bodies by kind, then fills a new body from them: skins through
 * sewing, wires through joints at their ends, the rest added as they are. A polyhedral skin raises
 * during the sorting, before anything is made. Where new edges are asked for, the copies must be
 * in place before the wires are joined, since joining binds vertices on whatever edges the chains
 * hold.
 */
#include "platform/modeler/building/VKMTopAssemble.h"

#include <cmath>

#include "platform/math/PointGrid.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/building/internal/EdgeCopies.h"
#include "platform/modeler/building/internal/Sewing.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Connectivity.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"

namespace {

using Chain = std::vector<vkm::OrientedEdge>;

/// Finds the joints at the ends of wires, and gives each one vertex.
class Joints {
public:
  explicit Joints(VKMGeoFactory& factory) : _factory(factory), _grid(factory.GetResolution()) {}

  /// Binds one side of an edge to the vertex of its joint, and answers the joint's number.
  int Join(VKMEdge& edge, short side) {
    VKMVertex* own = edge.GetVertex(side);
    const VKMMathPoint position = own ? own->GetPosition() : edge.EvalPoint(edge.GetParam(side));
    // A joint keeps the position of the end that opened it, and later ends are measured from
    // there, not from each other. With a resolution of 0.001, ends at 0, 0.0008 and 0.0016 along a
    // line give two joints.
    std::optional<int> joint = _grid.Nearest(position, _factory.GetResolution());
    if (!joint) {
      joint = _grid.Add(position);
      // Grows in step with the grid, because the joint's number indexes this list too. A newly
      // built vertex differs from the null `own`, so the test below binds it to the edge.
      _vertices.push_back(own ? own : vkm::BuildVertex(_factory));
    }
    if (_vertices[*joint] != own) {
      vkm::BindVertex(edge, side, *_vertices[*joint], edge.GetParam(side));
      // This is only a request: the old vertex stays while another object uses it.
      _factory.Remove(own, VKMRemoval::WithDependencies);
    }
    return *joint;
  }

private:
  VKMGeoFactory& _factory;
  vkm::PointGrid _grid;
  std::vector<VKMVertex*> _vertices;
};

void AddJoinedWires(VKMBody& body, const std::vector<Chain>& wires) {
  Joints joints(*body.GetFactory());
  std::vector<std::array<int, 2>> links;
  for (const Chain& wire : wires) {
    // A first edge with orientation 1 starts the wire at its side 1, and a last edge with
    // orientation 1 ends it at side -1; orientation -1 swaps the sides. `front` and `back` need a
    // wire with edges, which `SortedDomains` ensures by dropping empty ones.
    links.push_back({joints.Join(*wire.front().cell, wire.front().orientation),
                     joints.Join(*wire.back().cell, -wire.back().orientation)});
  }
  for (const std::vector<vkm::ChainLink>& chain : vkm::ChainLinks(links)) {
    Chain edges;
    for (const auto& [index, direction] : chain) {
      const Chain& wire = wires[index];
      for (std::size_t i = 0; i < wire.size(); ++i) {
        // A wire run backwards gives its edges from last to first, each with its sense flipped:
        // orientations 1, 1, -1 become 1, -1, -1.
        edges.push_back(wire[direction > 0 ? i : wire.size() - 1 - i]);
        edges.back().orientation *= direction;
      }
    }
    vkm::AddWire(body, edges);
  }
}

void ReplaceByCopies(VKMGeoFactory& factory, std::vector<Chain>& wires) {
  vkm::EdgeCopies copies(factory);
  for (Chain& wire : wires) {
    for (vkm::OrientedEdge& use : wire) {
      VKMEdge* copy = copies.CopyOf(*use.cell);
      for (const auto& [face, curve, side] : use.cell->GetCurvesOnFaces()) {
        copy->SetGeometryOnFace(face, curve, side);
      }
      // Swapped last, because the loop above still reads the curves of the original edge.
      use.cell = copy;
    }
  }
}

/// The domains of the inputs by kind, each once.
struct SortedDomains {
  explicit SortedDomains(const VKMListPtrVKMBody& bodies) {
    vkm::OrderedSet<VKMDomain*> domains;
    for (const VKMBody* body : bodies) {
      if (!body) continue;
      for (VKMDomain* domain : body->GetDomains()) domains.Insert(domain);
    }
    for (VKMDomain* domain : domains) Add(*domain);
  }

  void Add(VKMDomain& domain) {
    if (const auto* wire = dynamic_cast<const VKMWire*>(&domain)) {
      if (Chain edges = wire->GetEdges(); !edges.empty()) wires.push_back(std::move(edges));
    } else if (domain.IsATypeOf(VKMShell::kType)) {
      if (vkm::IsPolyhedral(domain)) VKMError::Throw(VKMError("Polyhedral skins cannot be sewn"));
      for (const auto& face : domain.GetOrientedFaces()) {
        // A face that lies in two skins is sewn once, with the sense met first.
        if (seenFaces.Insert(face.cell)) faces.push_back(face);
      }
    } else {
      others.push_back(&domain);
    }
  }

  std::vector<Chain> wires;
  std::vector<vkm::Oriented<VKMFace>> faces;
  VKMCellHashTable seenFaces;
  std::vector<VKMDomain*> others;
};

}  // namespace

VKMBody* VKMTopAssemble::Build() {
  VKMGeoFactory& factory = *GetFactory();
  SortedDomains inputs(_bodies);
  // With no tolerance set, the 0 gives way to the resolution; `fmax` does the same for a NaN.
  const double tolerance = std::fmax(_tolerance, factory.GetResolution());
  const auto shells = vkm::SewFaces(factory, inputs.faces, tolerance);

  vkm::ScopedGeometry result(&factory, factory.CreateBody());
  for (const auto& shell : shells) vkm::AddShell(*result, shell);
  if (_edges == Edges::New) ReplaceByCopies(factory, inputs.wires);
  AddJoinedWires(*result, inputs.wires);
  for (VKMDomain* domain : inputs.others) result->AddDomain(domain);
  return result.Keep();
}

VKMTopAssemble* VKMPGMCreateTopAssemble(VKMGeoFactory* factory, VKMTopData* data,
                                        const VKMListPtrVKMBody& bodies) {
  if (!factory) return nullptr;
  return new VKMTopAssemble(*factory, data, bodies, VKMTopAssemble::Edges::OfInputs);
}

VKMTopAssemble* VKMPGMCreateNewTopAssemble(VKMGeoFactory* factory, VKMTopData* data,
                                           const VKMListPtrVKMBody& bodies) {
  if (!factory) return nullptr;
  return new VKMTopAssemble(*factory, data, bodies, VKMTopAssemble::Edges::New);
}
