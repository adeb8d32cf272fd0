/*
 * Takes in edges, faces, a mesh, constraints and tolerances, keeps them in one Network, and reads
 * the state back for the caller. Edges are numbered from 1, and the constraint lists follow that
 * numbering. They are checked against the present edge count, so the edges have to be added before
 * them. The destructor gives back the working curves and the mesh data.
 */
#include "VKMBvqNetworkEngine.h"

#include "network/engine/Network.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/VKMEdge.h"

using namespace vkm::network;

namespace {

constexpr double kDefaultToleranceG0 = 0.2;

/// What projecting on the mesh needs.
constexpr VKMCldData kSearchData[] = {VKMCldData::Neighbours, VKMCldData::Projection};

}  // namespace

VKMBvqNetworkEngine::VKMBvqNetworkEngine(VKMGeoFactory* factory, double toleranceG0)
    : _network(std::make_unique<Network>()) {
  _network->factory = factory;
  // Zero or less stands for the default: 0 gives 0.2, while 0.05 stays 0.05.
  _network->toleranceG0 = toleranceG0 <= 0 ? kDefaultToleranceG0 : toleranceG0;
}

VKMBvqNetworkEngine::~VKMBvqNetworkEngine() {
  if (VKMGeoFactory* factory = _network->factory) {
    for (const Edge& edge : _network->edges) {
      factory->Remove(edge.improvedCurve);
      // A modified edge that is the input itself came in through AddEdge, so it must not be
      // removed as a working curve.
      if (edge.storedType == EdgeType::Modified && edge.modified != edge.input) {
        factory->Remove(edge.modified);
      }
    }
  }
  if (_network->mesh) {
    // Answers the Load calls of SetPolygon, one Unload for each kind of data.
    for (const VKMCldData data : kSearchData) _network->mesh->Unload(data);
  }
}

int VKMBvqNetworkEngine::AddEdge(const VKMListPtrVKMEdge& edges, const VKMListPtrVKMFace& faces,
                                 VKMRawCollint& numbers) {
  numbers.RemoveAll();
  for (int i = 1; i <= edges.Size(); ++i) {
    // The face list may be shorter than the edge list: with 3 edges and 1 face, edges 2 and 3 get
    // no face.
    numbers.Append(_network->AddEdge(edges[i], i <= faces.Size() ? faces[i] : nullptr));
  }
  return 0;
}

int VKMBvqNetworkEngine::SetPolygon(VKMCldPolygon* mesh) {
  if (!mesh) return 1;
  _network->mesh = mesh;
  for (const VKMCldData data : kSearchData) mesh->Load(data);
  return 0;
}

int VKMBvqNetworkEngine::SetTolAngulaire(double degrees) {
  _network->angularTolerance = degrees;
  return 0;
}

void VKMBvqNetworkEngine::SetReduceSegmentation(bool reduces) {
  _network->reducesSegmentation = reduces;
}

int VKMBvqNetworkEngine::SetCNConstraints(const VKMRawCollint& codes) {
  // A list of another size is refused before any code is stored.
  if (codes.Size() != GetNbreEdge()) return 1;
  for (int edge = 1; edge <= codes.Size(); ++edge) _network->edges[edge].cnConstraint = codes[edge];
  return 0;
}

bool VKMBvqNetworkEngine::UpdateSNConstraint(const VKMRawCollint& flags) {
  if (flags.Size() != GetNbreEdge()) return false;
  for (int edge = 1; edge <= flags.Size(); ++edge) {
    // Anything but 1 means unconstrained, so a flag of 2 is stored as 0.
    _network->edges[edge].snConstraint = flags[edge] == 1 ? 1 : 0;
  }
  // This happens even when no flag is set, and it overrides an earlier SetGlobalDeformation(true).
  if (_network->IsFirstVersion()) _network->isDeformationGlobal = false;
  return true;
}

int VKMBvqNetworkEngine::GetNbreEdge() const { return _network->edges.Size(); }

int VKMBvqNetworkEngine::GetEdge(int edge, VKMEdge*& current) const {
  current = _network->HasEdge(edge) ? _network->edges[edge].Current() : nullptr;
  // Status 1 covers both an unknown number and an edge that has no current curve.
  return current ? 0 : 1;
}

int VKMBvqNetworkEngine::GetEdge(int edge, int& type, VKMEdge*& input, VKMFace*& support,
                                 VKMEdge*& modified, VKMEdge*& firstReplacement, int& firstLoop,
                                 VKMEdge*& secondReplacement, int& secondLoop) const {
  const bool exists = _network->HasEdge(edge);
  // For an unknown number the outputs come from an empty record, so the caller's old values do not
  // survive.
  const Edge record = exists ? _network->edges[edge] : Edge();
  type = exists ? static_cast<int>(record.Type()) : 0;
  input = record.input;
  support = record.support;
  modified = record.modified;
  firstReplacement = record.replacements[0].edge;
  firstLoop = record.replacements[0].loop;
  secondReplacement = record.replacements[1].edge;
  secondLoop = record.replacements[1].loop;
  return exists ? 0 : 1;
}

// Returns the type of the edge, not a status as the GetEdge overloads do; an unknown number gives
// 0.
int VKMBvqNetworkEngine::GetEdgeEtTypeInfo(int edge, VKMEdge*& current, VKMFace*& face) const {
  const bool exists = _network->HasEdge(edge);
  const EdgeInfo info = exists ? _network->InfoOf(edge) : EdgeInfo();
  current = info.edge;
  face = info.face;
  return exists ? static_cast<int>(info.type) : 0;
}

void VKMBvqNetworkEngine::GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges,
                                      VKMRawCollint& loops) const {
  nodes = _network->errorNodes;
  edges = _network->errorEdges;
  loops = _network->errorLoops;
}

void VKMBvqNetworkEngine::GetComputeMathPlane(std::vector<VKMMathPlane>& planes) const {
  planes = _network->medianPlanes;
}
