/*
 * Builds a network of nodes, edges and loops from input edges, with no stage optional, and can
 * carry topological data and tracking ids along. RunStages leads the pieces of the shared Pipeline
 * from the cutting through node search, adjustment, tangency, merging and loop search to a last
 * rebuilding through the nodes. The engine knows a piece by its position, while the output lists
 * count network edges, so loop queries translate from one to the other. Tracking ids belong to
 * input edges and reach the engine through the ancestors of the pieces.
 */
#include "VKMBvqCurveNetworkAlgoV2.h"

#include "VKMBvqBaseNetworkAlgoV2.h"
#include "network/drivers/Pipeline.h"
#include "platform/model/VKMTopData.h"

using namespace vkm::network;
using Scope = Pipeline::Scope;

namespace {

/// A merged piece is marked when any of its input edges is.
int TrackingIdOf(const Piece& piece, const VKMRawCollint& ids) {
  // Lists count from 1 and a missing entry reads as 0, so without ids nothing is marked. The first
  // id that is not 0 wins: with ids 0, 7, 9, ancestor 1 and group 1, 3, 2 the answer is 9.
  int id = EntryOr(ids, piece.ancestor);
  for (const int ancestor : piece.group) {
    if (id == 0) id = EntryOr(ids, ancestor);
  }
  return id;
}

/// The nodes at the lower and the higher parameter.
std::vector<int> NodesOf(const VKMBvqNetworkEngine& engine, int piece) {
  int end = 0;
  std::vector<int> nodes(2);
  engine.EdgeVertexAndOpposite(piece, 0, end, nodes.front(), end, nodes.back());
  return nodes;
}

// Equal positions in the three lists belong to one piece, provided that `faces` comes in empty: it
// is appended to, while the other two are replaced.
void ListPieces(const Pipeline& pipeline, Scope scope, VKMListPtrVKMEdge& edges,
                VKMListPtrVKMFace& faces, VKMRawCollint& ancestors) {
  edges = pipeline.CurrentEdges(scope);
  faces.Append(VKMListPtrVKMFace(pipeline.Column(scope, &Piece::face)));
  ancestors = VKMRawCollint(pipeline.Column(scope, &Piece::ancestor));
}

}  // namespace

// The topological data is kept just when there is one cell and one constraint per edge. Otherwise,
// as with four edges and three cells, the run goes on without it, and no journal learns of dropped
// duplicates.
VKMBvqCurveNetworkAlgoV2::VKMBvqCurveNetworkAlgoV2(VKMGeoFactory* factory, VKMTopData* topData,
                                                   const VKMListPtrVKMEdge& edges,
                                                   const VKMListPtrVKMCell& cells,
                                                   const VKMRawCollint& constraints)
    : _pipeline(std::make_unique<Pipeline>()),
      _topData(cells.Size() == edges.Size() && constraints.Size() == edges.Size() ? topData
                                                                                  : nullptr) {
  _pipeline->factory = factory;
  _pipeline->inputEdges = edges;
  _pipeline->inputFaces = AsFaces(cells);
  _pipeline->constraints = constraints;
}

VKMBvqCurveNetworkAlgoV2::~VKMBvqCurveNetworkAlgoV2() = default;

VKMBvqBaseNetworkAlgoV2* VKMBvqCurveNetworkAlgoV2::Engine() const {
  return static_cast<VKMBvqBaseNetworkAlgoV2*>(_pipeline->engine.get());
}

void VKMBvqCurveNetworkAlgoV2::SetToleranceG0(double tolerance) {
  _pipeline->toleranceG0 = tolerance;
}

void VKMBvqCurveNetworkAlgoV2::SetAngleG1Max(double angle) { _pipeline->angleG1Max = angle; }

void VKMBvqCurveNetworkAlgoV2::SetPolygon(VKMCldPolygon* mesh) { _pipeline->mesh = mesh; }

// With `use` 0 a length stored earlier stays but has no effect: the cutting then filters by the G0
// tolerance.
void VKMBvqCurveNetworkAlgoV2::SetFilterLength(double length, unsigned char use) {
  _usesFilterLength = use != 0;
  if (_usesFilterLength) _pipeline->filterLength = length;
}

void VKMBvqCurveNetworkAlgoV2::SetEdgesToTrack(const VKMRawCollint& ids) { _trackingIds = ids; }

// Sets what GetBreakEdges answers, not what is cut; the next successful cutting replaces it.
void VKMBvqCurveNetworkAlgoV2::SetBreakEdges(const VKMListPtrVKMEdge& edges) {
  _breakEdges = edges;
}

void VKMBvqCurveNetworkAlgoV2::SetErrInfos(const VKMRawCollint& nodes, const VKMRawCollint& edges,
                                           const VKMRawCollint& loops) {
  _pipeline->SetErrInfos(nodes, edges, loops);
}

int VKMBvqCurveNetworkAlgoV2::ComputeCurveNetwork() {
  const int status = RunStages();
  // Done after a failure too, so that GetDroppedEdges can tell what was left out up to there.
  _pipeline->RecordDroppedPieces();
  return status;
}

// Adjustment and merging end with a new node search. Tangency does not, so the merging has to come
// between it and the loop search.
int VKMBvqCurveNetworkAlgoV2::RunStages() {
  std::vector<std::vector<int>> groups;
  if (const int status = ComputeBreakEdge()) return status;
  if (const int status = ComputeLookForNode()) return status;
  if (const int status = ComputeG0AdjustEdges()) return status;
  if (const int status = ComputeTangency()) return status;
  if (const int status = ComputeTopologySimplification(groups)) return status;
  if (const int status = ComputeLookForMesh()) return status;
  return ComputeAdjustNode();
}

int VKMBvqCurveNetworkAlgoV2::ComputeBreakEdge() {
  VKMBvqBreakEdge& breaker = _pipeline->NewBreaker(_topData);
  breaker.SetEdgesToTrack(_trackingIds);
  breaker.SetFilterLength(_usesFilterLength ? _pipeline->filterLength : _pipeline->toleranceG0);
  breaker.SetAllIntersections();
  VKMListValVKMMathPoint crossings;
  if (const int status = _pipeline->Break(crossings)) return status;
  // Comes before the engine is loaded, since dropping a piece shifts the numbers of those after
  // it, and before the list below, which is thus free of the dropped duplicates.
  _pipeline->DropDuplicatePieces(_topData ? _topData->GetJournal() : nullptr);
  // Taken before the stray test, so GetBreakEdges shows the pieces even when that test refuses
  // them.
  _breakEdges = _pipeline->PieceEdges();
  return _pipeline->RefuseStrayPieces();
}

// Runs up to three times in one ComputeCurveNetwork: after the cutting, the adjustment and the
// merging. The engine is new each time, so angle, constraints and marks are passed again.
int VKMBvqCurveNetworkAlgoV2::ComputeLookForNode() {
  _pipeline->Load(std::make_unique<VKMBvqBaseNetworkAlgoV2>(_pipeline->factory, _topData,
                                                            _pipeline->toleranceG0));
  Engine()->SetTolAngulaire(_pipeline->angleG1Max);
  if (const int status = _pipeline->PassConstraints(); status < 0) return status;
  VKMRawCollint marks;
  // One mark per piece, in the order that the engine numbers its edges; the ids by input edge no
  // longer fit that order once an edge is cut in two.
  for (const Piece& piece : _pipeline->pieces) marks.Append(TrackingIdOf(piece, _trackingIds));
  Engine()->SetCNEdgesToTrack(marks);

  // A failure here is not final: the later stages build the nodes again.
  _pipeline->Checked(Engine()->ComputeNoeud());
  // This decides the outcome in place of the status above: without a node the run ends, otherwise
  // it goes on.
  return _pipeline->NumberNetworkEdges();
}

int VKMBvqCurveNetworkAlgoV2::ComputeG0AdjustEdges() {
  if (const int status = _pipeline->AdjustPieces()) return status;
  return ComputeLookForNode();
}

int VKMBvqCurveNetworkAlgoV2::ComputeTangency() { return _pipeline->MakePiecesTangent(); }

int VKMBvqCurveNetworkAlgoV2::ComputeTopologySimplification(std::vector<std::vector<int>>& groups) {
  if (Engine()) Engine()->SetTolAngulaire(_pipeline->angleG1Max);
  if (const int status = _pipeline->MergePieces(groups)) return status;
  return ComputeLookForNode();
}

int VKMBvqCurveNetworkAlgoV2::ComputeLookForMesh() {
  if (!Engine()) return kNoNetwork;
  return _pipeline->Checked(_pipeline->mesh ? Engine()->ComputeLoops()
                                            : Engine()->ComputeLoopsWithoutSupport());
}

int VKMBvqCurveNetworkAlgoV2::ComputeAdjustNode() { return _pipeline->AdjustNodes(); }

int VKMBvqCurveNetworkAlgoV2::GetNbLoops() const { return Engine() ? Engine()->GetNbreLoop() : 0; }

int VKMBvqCurveNetworkAlgoV2::GetNbNodes() const { return Engine() ? Engine()->GetNbreNoeud() : 0; }

int VKMBvqCurveNetworkAlgoV2::GetInfoNoeud(int node, VKMMathPoint& point,
                                           VKMMathVector& normal) const {
  return _pipeline->GetInfoNoeud(node, point, normal);
}

void VKMBvqCurveNetworkAlgoV2::GetEdges(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces,
                                        VKMRawCollint& ancestors) const {
  ListPieces(*_pipeline, Scope::Connected, edges, faces, ancestors);
}

void VKMBvqCurveNetworkAlgoV2::GetAllEdgeOutList(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces,
                                                 VKMRawCollint& ancestors) const {
  ListPieces(*_pipeline, Scope::All, edges, faces, ancestors);
}

int VKMBvqCurveNetworkAlgoV2::GetEdgesConstraint(VKMListPtrVKMEdge& edges, VKMRawCollint& codes) {
  return _pipeline->GetCreases(edges, codes);
}

int VKMBvqCurveNetworkAlgoV2::GetEdgesForALoop(int loop, VKMRawCollint& edges,
                                               VKMRawCollint& nodes) const {
  edges.RemoveAll();
  nodes.RemoveAll();
  if (!Engine()) return 0;
  VKMRawCollint pieces;
  VKMRawCollint sides;
  const int count = Engine()->GetEdgeListePourUneLoop(loop, pieces, sides);
  for (int entry = 1; entry <= count; ++entry) {
    // The engine is asked by piece number, and just the output has the network edge number; the
    // two can differ once a piece lies on no node.
    const int edge = _pipeline->NetworkEdgeOf(pieces[entry]);
    const std::vector<int> ends = NodesOf(*Engine(), pieces[entry]);
    if (entry == 1) nodes.Append(ends.front());
    nodes.Append(ends.back());
    // A positive side turns the sign: edge 3 is listed as -3 with side 1 and as 3 with side -1.
    edges.Append(sides[entry] > 0 ? -edge : edge);
  }
  return count;
}

int VKMBvqCurveNetworkAlgoV2::GetEdgesForANode(int node, VKMRawCollint& edges,
                                               VKMRawCollint& signs) const {
  return _pipeline->GetEdgesOfNode(node, edges, signs);
}

int VKMBvqCurveNetworkAlgoV2::GetAllNodeEdge(std::vector<std::vector<int>>& nodesOfEdges) const {
  nodesOfEdges.clear();
  // Without an engine there are no piece numbers, so the loop does not run and the null engine is
  // not used.
  for (const int piece : _pipeline->PieceNumbers(Scope::Connected)) {
    nodesOfEdges.push_back(NodesOf(*Engine(), piece));
  }
  return Engine() ? 0 : 1;
}

int VKMBvqCurveNetworkAlgoV2::GetAllLoopPartageEdge(
    std::vector<std::vector<int>>& loopsOfEdges) const {
  loopsOfEdges.clear();
  for (const int piece : _pipeline->PieceNumbers(Scope::Connected)) {
    std::vector<int>& loops = loopsOfEdges.emplace_back(2);
    Engine()->GetLoopPartageEdge(piece, loops.front(), loops.back());
  }
  return Engine() ? 0 : 1;
}

// One entry per dropped piece, so an input edge that was cut may come up more than once.
void VKMBvqCurveNetworkAlgoV2::GetDroppedEdges(VKMRawCollint& inputs,
                                               VKMRawCollint& reasons) const {
  inputs.RemoveAll();
  reasons.RemoveAll();
  for (const DroppedPiece& piece : _pipeline->dropped) {
    inputs.Append(piece.input);
    reasons.Append(static_cast<int>(piece.reason));
  }
}

void VKMBvqCurveNetworkAlgoV2::GetMergedKinks(VKMRawCollint& edges,
                                              VKMRawColldouble& degrees) const {
  edges.RemoveAll();
  degrees.RemoveAll();
  for (const int piece : _pipeline->PieceNumbers(Scope::Connected)) {
    const double kink = _pipeline->pieces[piece].mergedKink;
    // Skipped pieces make these lists shorter than those of GetEdges, so the edge number goes
    // along: kinks of 0, 12 and 0 give one edge with 12 degrees.
    if (kink <= 0) continue;
    edges.Append(_pipeline->NetworkEdgeOf(piece));
    degrees.Append(kink);
  }
}

void VKMBvqCurveNetworkAlgoV2::GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges,
                                           VKMRawCollint& loops) const {
  _pipeline->GetErrInfos(nodes, edges, loops);
}

int VKMBvqCurveNetworkAlgoV2::GetIDFeatFromAlgo(int piece) const {
  return _pipeline->NetworkEdgeOf(piece);
}

// `piece` goes to the engine as it is, so it is the engine's number and not that of a network
// edge. Without an engine the answer is 0, and so is `id`.
int VKMBvqCurveNetworkAlgoV2::isEdgeModified(int piece, int& id) const {
  id = 0;
  return Engine() && Engine()->IsEdgeModified(piece, id);
}

int VKMBvqCurveNetworkAlgoV2::isLoopModified(int loop, VKMRawCollint& ids) const {
  ids.RemoveAll();
  return Engine() && Engine()->IsLoopModified(loop, ids);
}

void VKMBvqCurveNetworkAlgoV2::GetBreakEdges(VKMListPtrVKMEdge& edges) const {
  edges = _breakEdges;
}

void VKMBvqCurveNetworkAlgoV2::GetEdgeInList(VKMListPtrVKMEdge& edges) const {
  edges = _pipeline->inputEdges;
}
