/*
 * Turns input edges into a network of nodes, edges and loops by running stages over one shared
 * Pipeline. The edges are cut into pieces, projected onto the mesh or checked against it, and
 * joined at nodes; then, as the flags ask, adjusted, made tangent and merged; at last the loops
 * are searched. A piece's position is its edge number in the engine, so the adjustment and the
 * merging each end with a new engine and a new node search. Settings act when a stage reads them
 * and have to come before it. Queries that need the engine give a fallback answer until the node
 * search has made one.
 */
#include "VKMBvqCurveNetworkAlgo.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "VKMBvqBaseNetworkAlgo.h"
#include "VKMCldEdgeFaceServices.h"
#include "network/drivers/Pipeline.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/curves/SurfaceBound.h"
#include "toolbox/mesh/HoleSpan.h"

using namespace vkm::network;
using Scope = Pipeline::Scope;

namespace {

// Which length ComputeBreakEdge hands the breaker as its filter; with any other value of
// `_edgeFilter` the breaker keeps its own.
constexpr unsigned char kFilterByNodeRadius = 0;
constexpr unsigned char kFilterByLength = 1;

constexpr int kDefaultDeformation = 0;
constexpr int kDeformationByAdaptation = 1;
constexpr int kDeformationBySmoothing = 2;

// A floor, not a fixed degree: a curve of degree 3 is projected with 5, one of degree 7 with 7.
constexpr int kLeastProjectionDegree = 5;
constexpr int kProjectionArcsWithoutKnots = 15;
// The one failure that ProjectPieces passes over: the piece is left out and the run goes on.
constexpr int kTooShortToProject = 111;

/// A NURBS keeps its number of arcs. A projection that leaves the surface, where the feet of the
/// samples jump past a silhouette or to another sheet, is no piece however near the sheets lie
/// (`StrayFromMesh`): it is removed, and null answered. One that bridges a hole is kept while
/// it lies on the surface that the hole leaves out.
int Project(const Pipeline& pipeline, const VKMEdge* edge, double tolerance,
            std::optional<vkm::HoleSpan>& holes, VKMEdge*& projected) {
  const VKMCurve* curve = edge ? edge->GetFirstCurve() : nullptr;
  const VKMKnotVector* knots = curve ? curve->GetKnotVector() : nullptr;
  const int degree = std::max(knots ? knots->GetDegree() : 0, kLeastProjectionDegree);
  const int arcs = knots ? knots->GetNumberOfArcs() : kProjectionArcsWithoutKnots;
  double maxDeviation = 0;  // squared, as is the mean
  double meanDeviation = 0;
  const int status = VKMCldEdgeFaceServices().ProjectCurveOnPolygon(
      pipeline.factory, pipeline.mesh, edge, nullptr, tolerance, degree, arcs, projected,
      maxDeviation, meanDeviation);
  if (status != 0 || !projected) return status;
  // The deviation comes squared, hence the square in the test: with `most` at 0.5, a
  // `maxDeviation` of 0.16 is near (0.4) and one of 0.36 is not (0.6).
  const double most = vkm::kMostWireDeviation * tolerance;
  // Off the mesh by more than that, the piece may still bridge a hole; within it, it must still
  // follow one surface.
  const bool isNear = maxDeviation <= most * most;
  // For a near piece the size of the bound no longer matters, just whether there is one. The
  // infinite limit keeps the measure from stopping early, so that a jump at the far end of the
  // edge is still found.
  const auto offSurface =
      holes ? StrayFromMesh(*projected, tolerance,
                            isNear ? std::numeric_limits<double>::infinity() : most, *pipeline.mesh,
                            *holes)
            : std::nullopt;
  // An empty answer removes the projection however near it is, and so does the lack of `holes`.
  // The status stays 0, and the null edge tells the caller of the refusal.
  if (!(offSurface && (isNear || *offSurface <= most))) {
    pipeline.factory->Remove(projected, VKMRemoval::WithDependencies);
    projected = nullptr;
  }
  return status;
}

}  // namespace

VKMBvqCurveNetworkAlgo::VKMBvqCurveNetworkAlgo(VKMGeoFactory* factory,
                                               const VKMListPtrVKMEdge& edges)
    : _pipeline(std::make_unique<Pipeline>()) {
  _pipeline->factory = factory;
  _pipeline->inputEdges = edges;
  _pipeline->constraints.Resize(edges.Size(), 0);
}

VKMBvqCurveNetworkAlgo::~VKMBvqCurveNetworkAlgo() = default;

// The cast holds because ComputeLookForNode, where this driver loads its engine, makes this type.
// Null until then.
VKMBvqBaseNetworkAlgo* VKMBvqCurveNetworkAlgo::Engine() const {
  return static_cast<VKMBvqBaseNetworkAlgo*>(_pipeline->engine.get());
}

// A null mesh is refused with 1 and the earlier one stays, so a mesh can be replaced but not taken
// away.
int VKMBvqCurveNetworkAlgo::SetPolygon(VKMCldPolygon* mesh) {
  if (!mesh) return 1;
  _pipeline->mesh = mesh;
  return 0;
}

void VKMBvqCurveNetworkAlgo::SetFace(const VKMListPtrVKMCell& cells) {
  _pipeline->inputFaces = AsFaces(cells);
}

// A list of another length is ignored without notice: three codes for four edges leave the former
// four in place.
void VKMBvqCurveNetworkAlgo::SetDeformabilityConstraints(const VKMRawCollint& codes) {
  if (codes.Size() == _pipeline->inputEdges.Size()) _pipeline->constraints = codes;
}

void VKMBvqCurveNetworkAlgo::SetToleranceG0(double tolerance) {
  _pipeline->toleranceG0 = tolerance;
}

void VKMBvqCurveNetworkAlgo::SetAllIntersections() { _findsAllIntersections = true; }

void VKMBvqCurveNetworkAlgo::SetFilterLength(double length) { _pipeline->filterLength = length; }

// The radius serves twice: the breaker may filter by it, and the engine is built with it.
unsigned char VKMBvqCurveNetworkAlgo::Set_Rayon_Vertex(double radius) {
  _nodeRadius = radius;
  return 1;
}

void VKMBvqCurveNetworkAlgo::SetAngleG1Max(double angle) { _pipeline->angleG1Max = angle; }

// Stops at the first status that is not 0. ComputeAdjustNode is not among these stages and takes a
// call of its own.
int VKMBvqCurveNetworkAlgo::ComputeCurveNetwork() {
  int status = ComputeBreakEdge();
  if (status == 0) status = ComputeLookForNode();
  if (status == 0 && _adjustsG0) status = ComputeG0AdjustEdges();
  if (status == 0 && _adaptsTangency) status = ComputeTangency();
  // The environment variable overrides the setting. The groups outlive the local list, since the
  // pieces keep them for the output lists.
  if (status == 0 && _simplifies && !VKMGetEnv("CLD_CN_DISABLE_TOPO_SIMPL")) {
    std::vector<std::vector<int>> groups;
    status = ComputeTopologySimplification(groups);
  }
  return status == 0 ? ComputeLookForMesh() : status;
}

int VKMBvqCurveNetworkAlgo::ComputeBreakEdge() {
  VKMBvqBreakEdge& breaker = _pipeline->NewBreaker(nullptr);
  if (_edgeFilter == kFilterByLength) {
    breaker.SetFilterLength(_pipeline->filterLength);
  } else if (_edgeFilter == kFilterByNodeRadius && _nodeRadius > _pipeline->filterLength) {
    // The radius counts where it exceeds the filter length: with the initial length of -1 a radius
    // of 0.1 is passed on, with a length of 0.5 it is not.
    breaker.SetFilterLength(_nodeRadius);
  }
  if (_findsAllIntersections) breaker.SetAllIntersections();
  if (const int status = _pipeline->Break(_crossings)) return status;
  _cutPieceCount = _pipeline->pieces.Size();
  // Project makes the stray test itself, piece by piece, so projected pieces do not go through
  // RefuseStrayPieces.
  return _projects ? ProjectPieces() : _pipeline->RefuseStrayPieces();
}

// Pieces left out close the gap in the numbering: if the second of three is too short, the third
// becomes number 2. On a failure the list holds just what was projected before it.
int VKMBvqCurveNetworkAlgo::ProjectPieces() {
  std::optional<vkm::HoleSpan> holes;
  if (_pipeline->mesh) holes.emplace(*_pipeline->mesh);
  // The old list is moved out first, since the loop appends to the same member; the range keeps it
  // alive until the end.
  for (const Piece& piece : std::exchange(_pipeline->pieces, {})) {
    VKMEdge* projected = nullptr;
    const int status = Project(*_pipeline, piece.edge, _smoothingTolerance, holes, projected);
    if (status == kTooShortToProject) continue;
    if (status != 0) return status;
    if (!projected) return kNoNetwork;
    _pipeline->pieces.Append(Piece{projected, nullptr, piece.ancestor});
  }
  return 0;
}

// Starts from a new engine, since the one before holds the nodes of pieces that may have been
// replaced. Its settings therefore have to be passed again here, before ComputeNoeud.
int VKMBvqCurveNetworkAlgo::ComputeLookForNode() {
  _pipeline->Load(std::make_unique<VKMBvqBaseNetworkAlgo>(_pipeline->factory, _nodeRadius));
  VKMBvqBaseNetworkAlgo& engine = *Engine();
  engine.SetConstraintsMethod(_constraintsMethod);
  engine.SetDeformationMethod(_deformsByAdaptation  ? kDeformationByAdaptation
                              : _deformsBySmoothing ? kDeformationBySmoothing
                                                    : kDefaultDeformation);
  // With a negative angle, or a mode other than 1, the engine keeps its own angular tolerance.
  if (_pipeline->angleG1Max >= 0 && _automaticTangency == 1) {
    engine.SetTolAngulaire(_pipeline->angleG1Max);
  }
  engine.SetReduceSegmentation(_reducesSegmentation);
  // A positive status is the engine's refusal of the codes and does not end the search; the
  // negative ones do.
  if (const int status = _pipeline->PassConstraints(); status < 0) return status;
  if (const int status = _pipeline->Checked(engine.ComputeNoeud())) return status;
  return _pipeline->NumberNetworkEdges();
}

// A new engine does not take this setting over, so the stages that deform edges call this just
// before their work.
void VKMBvqCurveNetworkAlgo::PassDeformation() {
  if (Engine()) Engine()->SetGlobalDeformation(_isDeformationGlobal);
}

int VKMBvqCurveNetworkAlgo::ComputeG0AdjustEdges() {
  PassDeformation();
  if (const int status = _pipeline->AdjustPieces()) return status;
  _adjustedEdges = _pipeline->PieceEdges();
  return ComputeLookForNode();
}

// Does not look for the nodes again; the merging, where it runs, does.
int VKMBvqCurveNetworkAlgo::ComputeTangency() {
  if (!Engine()) return kNoNetwork;
  if (!_automaticTangency) return 0;
  PassDeformation();
  return _pipeline->MakePiecesTangent();
}

int VKMBvqCurveNetworkAlgo::ComputeTopologySimplification(std::vector<std::vector<int>>& groups) {
  // Here any mode but 0 passes the angle on, even a negative one, whereas the node search asks for
  // mode 1 and an angle of at least 0.
  if (Engine() && _automaticTangency) Engine()->SetTolAngulaire(_pipeline->angleG1Max);
  if (const int status = _pipeline->MergePieces(groups)) return status;
  return ComputeLookForNode();
}

int VKMBvqCurveNetworkAlgo::ComputeLookForMesh() {
  if (!Engine()) return kNoNetwork;
  return _pipeline->Checked(_pipeline->mesh ? Engine()->ComputeLoops()
                                            : Engine()->ComputeLoopsNewAlgo());
}

int VKMBvqCurveNetworkAlgo::ComputeAdjustNode() {
  // Any status ends it here, the engine's refusal included. Without an engine this answers
  // `kNoNetwork`, so the calls below have one.
  if (const int status = _pipeline->PassConstraints()) return status;
  Engine()->SetTolAngulaire(_automaticTangency ? _pipeline->angleG1Max : kNoAngle);
  PassDeformation();
  return _pipeline->Checked(_rebuildsOnce ? Engine()->AjustementAuxNoeudsNouvelleVersion()
                                          : Engine()->AjustementAuxNoeuds());
}

void VKMBvqCurveNetworkAlgo::GetEdgeOutList(VKMListPtrVKMEdge& edges) const {
  edges = _pipeline->CurrentEdges(Scope::Connected);
}

void VKMBvqCurveNetworkAlgo::GetEdgeOutList(VKMListPtrVKMEdge& edges,
                                            VKMRawCollint& ancestors) const {
  GetEdgeOutList(edges);
  ancestors = VKMRawCollint(_pipeline->Column(Scope::Connected, &Piece::ancestor));
}

void VKMBvqCurveNetworkAlgo::GetEdgeOutList(VKMListPtrVKMEdge& edges,
                                            std::vector<std::vector<int>>& groups) const {
  GetEdgeOutList(edges);
  groups = _pipeline->Column(Scope::Connected, &Piece::group);
}

void VKMBvqCurveNetworkAlgo::GetSimplifTopoEdgeOutList(
    VKMListPtrVKMEdge& edges, std::vector<std::vector<int>>& groups) const {
  GetEdgeOutList(edges, groups);
}

void VKMBvqCurveNetworkAlgo::GetAllEdgesList(VKMListPtrVKMEdge& edges,
                                             VKMRawCollint& ancestors) const {
  edges = _pipeline->CurrentEdges(Scope::All);
  ancestors = VKMRawCollint(_pipeline->Column(Scope::All, &Piece::ancestor));
}

void VKMBvqCurveNetworkAlgo::GetAllEdgesList(VKMListPtrVKMEdge& edges,
                                             std::vector<std::vector<int>>& groups) const {
  edges = _pipeline->CurrentEdges(Scope::All);
  groups = _pipeline->Column(Scope::All, &Piece::group);
}

int VKMBvqCurveNetworkAlgo::GetEdgeListForANode(int node, VKMRawCollint& edges,
                                                VKMRawCollint& signs) const {
  return _pipeline->GetEdgesOfNode(node, edges, signs);
}

int VKMBvqCurveNetworkAlgo::GetEdgeListForAWire(int loop, VKMRawCollint& edges,
                                                VKMRawCollint& sides) const {
  edges.RemoveAll();
  sides.RemoveAll();
  const int count = Engine() ? Engine()->GetEdgeListePourUneLoop(loop, edges, sides) : 0;
  // The engine answers in piece numbers, while callers count the network edges, so the numbers are
  // translated in place.
  for (int& edge : edges) edge = _pipeline->NetworkEdgeOf(edge);
  return count;
}

int VKMBvqCurveNetworkAlgo::GetNbNodes() const { return Engine() ? Engine()->GetNbreNoeud() : 0; }

int VKMBvqCurveNetworkAlgo::GetNbWires() const { return Engine() ? Engine()->GetNbreLoop() : 0; }

int VKMBvqCurveNetworkAlgo::GetInfoNoeud(int node, VKMMathPoint& point,
                                         VKMMathVector& normal) const {
  return _pipeline->GetInfoNoeud(node, point, normal);
}

int VKMBvqCurveNetworkAlgo::GetAllNetworksEdges(VKMListPtrVKMEdge& edges,
                                                VKMRawCollint& numbers) const {
  return Engine() ? Engine()->GetAllNetworksEdges(edges, numbers) : 1;
}

int VKMBvqCurveNetworkAlgo::GetAllVertices(VKMListValVKMMathPoint& points,
                                           VKMListValVKMUnicodeString& labels) const {
  return Engine() ? Engine()->GetAllVertices(points, labels) : 1;
}

int VKMBvqCurveNetworkAlgo::GetConstraintsEdges(VKMListPtrVKMEdge& edges, VKMRawCollint& codes) {
  return Engine() ? _pipeline->GetCreases(edges, codes) : 1;
}

int VKMBvqCurveNetworkAlgo::GetBreakNodes(VKMListValVKMMathPoint& points) const {
  points = _crossings;
  return 1;
}

void VKMBvqCurveNetworkAlgo::GetAllIntersections(VKMListPtrVKMMathPoint& first,
                                                 VKMListPtrVKMMathPoint& second,
                                                 VKMRawColldouble& distances) const {
  // Emptied even without a breaker, so that a call before the first run leaves no stale entries.
  first.RemoveAll();
  second.RemoveAll();
  distances.RemoveAll();
  if (_pipeline->breaker) _pipeline->breaker->GetAllIntersections(first, second, distances);
}

void VKMBvqCurveNetworkAlgo::GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges,
                                         VKMRawCollint& loops) const {
  _pipeline->GetErrInfos(nodes, edges, loops);
}

void VKMBvqCurveNetworkAlgo::GetComputeMathPlane(std::vector<VKMMathPlane>& planes) const {
  if (Engine()) Engine()->GetComputeMathPlane(planes);
}

void VKMBvqCurveNetworkAlgo::GetDebugTangentes(VKMListValVKMMathPoint& points,
                                               VKMListValVKMMathVector& vectors) const {
  if (Engine()) Engine()->GetDebugTangentes(points, vectors);
}

void VKMBvqCurveNetworkAlgo::GetDebugAdaptTangentes(VKMListPtrVKMEdge& edges) const {
  if (Engine()) Engine()->GetDebugEdgesContinuity(edges);
}
