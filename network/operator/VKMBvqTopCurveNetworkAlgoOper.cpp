/*
 * Wraps the curve network driver as a topological operator and turns its loops into a body of
 * wires. RunOperator has to succeed first, and _status carries its outcome to CreateTopo. GetBody
 * then clears the lists of an earlier call and builds the body: LoopMatcher finds the old wires
 * that still fit, and WireBuilder makes the others on the same vertices. Setters and plain queries
 * pass straight to the driver; without one they do nothing or return 0.
 */
#include "VKMBvqTopCurveNetworkAlgoOper.h"

#include <cstdlib>
#include <new>

#include "VKMBvqCurveNetworkAlgoV2.h"
#include "network/operator/LoopMatcher.h"
#include "network/operator/WireBuilder.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMWire.h"

using vkm::network::LoopMatcher;
using vkm::network::WireBuilder;

namespace {

class TIEVKMICreateInstanceVKMBvqTopCurveNetworkAlgoOperInstance final : public VKMICreateInstance {
public:
  VKM_DECLARE_CLASS(TIEVKMICreateInstanceVKMBvqTopCurveNetworkAlgoOperInstance, VKMICreateInstance,
                    "VKMVarnholtResources", VKMMetaObject::Kind::Tie)

  HRESULT CreateInstance(void** instance) override {
    if (!instance) return E_FAIL;
    *instance = new (std::nothrow) VKMBvqTopCurveNetworkAlgoOper();
    // The nothrow form of new gives null when memory runs out, so the caller sees E_FAIL and no
    // exception.
    return *instance ? S_OK : E_FAIL;
  }
};

}  // namespace

VKMBaseUnknown* CreateTIEVKMICreateInstanceVKMBvqTopCurveNetworkAlgoOperInstance(VKMBaseUnknown*,
                                                                                 VKMBaseUnknown*) {
  return new TIEVKMICreateInstanceVKMBvqTopCurveNetworkAlgoOperInstance;
}

VKMBvqTopCurveNetworkAlgoOper* VKMCreateBvqTopCurveNetworkAlgoOper(
    VKMGeoFactory* factory, VKMTopData* topData, const VKMListPtrVKMEdge& edges,
    const VKMListPtrVKMCell& supports, const VKMRawCollint& constraints) {
  // Null means that the operator could not be allocated, so the result has to be tested before
  // use.
  return new (std::nothrow)
      VKMBvqTopCurveNetworkAlgoOper(factory, topData, edges, supports, constraints);
}

VKMBvqCurveNetworkContextForFastRun::~VKMBvqCurveNetworkContextForFastRun() = default;

// The only constructor here that makes a driver, and so the only one whose operator can compute a
// network.
VKMBvqTopCurveNetworkAlgoOper::VKMBvqTopCurveNetworkAlgoOper(VKMGeoFactory* factory,
                                                             VKMTopData* topData,
                                                             const VKMListPtrVKMEdge& edges,
                                                             const VKMListPtrVKMCell& supports,
                                                             const VKMRawCollint& constraints)
    : VKMOprTopologicalOperator(ClassName(), topData, factory),
      _driver(std::make_unique<VKMBvqCurveNetworkAlgoV2>(factory, topData, edges, supports,
                                                         constraints)) {}

// Like the constructor that takes just a name, this leaves the operator without a driver:
// RunOperator then fails and GetBody gives null.
VKMBvqTopCurveNetworkAlgoOper::VKMBvqTopCurveNetworkAlgoOper(const VKMUnicodeString& name,
                                                             VKMGeoFactory* factory,
                                                             VKMTopData* topData)
    : VKMOprTopologicalOperator(name.ConvertToChar(), topData, factory) {}

VKMBvqTopCurveNetworkAlgoOper::VKMBvqTopCurveNetworkAlgoOper(const char* name)
    : VKMOprTopologicalOperator(name) {}

// Defaulted here, where the driver's class is fully declared, so that the owning pointer can
// delete it.
VKMBvqTopCurveNetworkAlgoOper::~VKMBvqTopCurveNetworkAlgoOper() = default;

void VKMBvqTopCurveNetworkAlgoOper::SetToleranceG0(double tolerance) {
  if (_driver) _driver->SetToleranceG0(tolerance);
}

void VKMBvqTopCurveNetworkAlgoOper::SetFilterLength(double length, unsigned char use) {
  if (_driver) _driver->SetFilterLength(length, use);
}

void VKMBvqTopCurveNetworkAlgoOper::SetAngleG1Max(double angle) {
  if (_driver) _driver->SetAngleG1Max(angle);
}

void VKMBvqTopCurveNetworkAlgoOper::SetPolygon(VKMCldPolygon* mesh) {
  if (_driver) _driver->SetPolygon(mesh);
}

void VKMBvqTopCurveNetworkAlgoOper::SetBreakEdges(const VKMListPtrVKMEdge& edges) {
  if (_driver) _driver->SetBreakEdges(edges);
}

void VKMBvqTopCurveNetworkAlgoOper::SetEdgesToTrack(const VKMRawCollint& ids) {
  if (_driver) _driver->SetEdgesToTrack(ids);
}

HRESULT VKMBvqTopCurveNetworkAlgoOper::RunOperator() {
  // Failure is assumed first, so that a missing driver leaves 1 behind and CreateTopo refuses to
  // build.
  _status = 1;
  if (_driver) _status = _driver->ComputeCurveNetwork();
  return _status == 0 ? S_OK : E_FAIL;
}

// The lists are handed out on failure too. They are empty then, because CreateTopo gives up before
// it fills any of them.
VKMBody* VKMBvqTopCurveNetworkAlgoOper::GetBody(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces,
                                                VKMListPtrVKMWire& wires) {
  ResetAll();
  const HRESULT status = CreateTopo(_deleteLoops);
  edges = _createdEdges;
  faces = _createdFaces;
  wires = _wires;
  // The status decides, not the pointer: with no loops CreateTopo fails after it has already
  // created an empty body.
  return FAILED(status) ? nullptr : _body;
}

// Leaves _status alone, so GetBody can be called again after a single RunOperator.
void VKMBvqTopCurveNetworkAlgoOper::ResetAll() {
  _isSecondCall = false;
  _unchangedLoops.clear();
  _createdEdges.RemoveAll();
  _createdFaces.RemoveAll();
  _wires.RemoveAll();
}

// Works in two passes over the loops, first the old wires and then the new ones. A loop in
// `deleteLoops` gets no wire in the body but keeps its slot in _wires, so the index there remains
// the loop number.
HRESULT VKMBvqTopCurveNetworkAlgoOper::CreateTopo(const std::set<int>& deleteLoops) {
  if (!_driver || !GetFactory() || _status != 0) return E_FAIL;
  _body = GetFactory()->CreateBody();
  const int loopCount = _driver->GetNbLoops();
  WireBuilder builder(*_driver, *_body);
  if (loopCount == 0 || builder.EdgeCount() == 0) return E_FAIL;

  _wires.Resize(loopCount);
  // Returns false for a deleted loop, which keeps it out of _unchangedLoops.
  const auto addWire = [&](int loop, VKMWire* wire) {
    if (deleteLoops.contains(loop)) return false;
    _body->AddDomain(wire);
    _wires[loop] = wire;
    return true;
  };

  // The old wires come first, so that the new ones are built on their vertices.
  const LoopMatcher matcher(GetFactory(), GetTopData(), *GetContextForFastRun(1), *_driver);
  // With three loops of which only loop 2 is found again, this pass fills slot 2; the next one
  // builds 1 and 3, which meet loop 2 at its old vertices.
  for (int loop = 1; loop <= loopCount; ++loop) {
    VKMRawCollint ids;
    // A loop that the driver reports as modified is built anew, even if an old wire would still
    // match it.
    VKMWire* wire = _driver->isLoopModified(loop, ids) ? nullptr : matcher._RetrieveLoop(loop);
    if (!wire) continue;
    if (addWire(loop, wire)) _unchangedLoops.insert(loop);
    // This runs for a deleted loop as well: its old vertices still serve the neighbours that share
    // its nodes.
    for (const vkm::OrientedEdge& use : wire->GetEdges()) {
      // The sign only tells the direction within the loop, and the builder goes by plain edge
      // numbers. Zero means that no network edge matches.
      const int edge = std::abs(matcher._RetrieveEdge(loop, use.cell));
      if (edge != 0) builder.Keep(edge, *use.cell);
    }
  }
  for (int loop = 1; loop <= loopCount; ++loop) {
    if (!_wires[loop]) addWire(loop, builder.BuildWire(loop));
  }

  // Has to follow both passes, because each wire that is built can add a later result to an edge.
  builder.GetLastResults(_createdEdges, _createdFaces);
  // The journal is optional; without one the body is still complete, but nothing records where its
  // edges come from.
  if (GetTopData() && GetTopData()->GetJournal()) builder.Report(*GetTopData()->GetJournal());
  return S_OK;
}

int VKMBvqTopCurveNetworkAlgoOper::GetNbLoops() const {
  return _driver ? _driver->GetNbLoops() : 0;
}

int VKMBvqTopCurveNetworkAlgoOper::GetNbNodes() const {
  return _driver ? _driver->GetNbNodes() : 0;
}

int VKMBvqTopCurveNetworkAlgoOper::GetInfoNoeud(int node, VKMMathPoint& point,
                                                VKMMathVector& normal) const {
  return _driver ? _driver->GetInfoNoeud(node, point, normal) : 0;
}

int VKMBvqTopCurveNetworkAlgoOper::GetEdgesForALoop(int loop, VKMRawCollint& edges,
                                                    VKMRawCollint& nodes) const {
  return _driver ? _driver->GetEdgesForALoop(loop, edges, nodes) : 0;
}

int VKMBvqTopCurveNetworkAlgoOper::GetEdgesForANode(int node, VKMRawCollint& edges,
                                                    VKMRawCollint& signs) const {
  return _driver ? _driver->GetEdgesForANode(node, edges, signs) : 0;
}

int VKMBvqTopCurveNetworkAlgoOper::GetAllNodeEdge(
    std::vector<std::vector<int>>& nodesOfEdges) const {
  return _driver ? _driver->GetAllNodeEdge(nodesOfEdges) : 0;
}

int VKMBvqTopCurveNetworkAlgoOper::GetAllLoopPartageEdge(
    std::vector<std::vector<int>>& loopsOfEdges) const {
  return _driver ? _driver->GetAllLoopPartageEdge(loopsOfEdges) : 0;
}

void VKMBvqTopCurveNetworkAlgoOper::GetEdges(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces,
                                             VKMRawCollint& ancestors) const {
  if (_driver) _driver->GetEdges(edges, faces, ancestors);
}

int VKMBvqTopCurveNetworkAlgoOper::GetEdgesConstraint(VKMListPtrVKMEdge& edges,
                                                      VKMRawCollint& codes) {
  return _driver ? _driver->GetEdgesConstraint(edges, codes) : 0;
}

void VKMBvqTopCurveNetworkAlgoOper::GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges,
                                                VKMRawCollint& loops) const {
  // Without a driver the caller's lists keep what they held; GetDroppedEdges and GetMergedKinks
  // empty theirs in that case.
  if (_driver) _driver->GetErrInfos(nodes, edges, loops);
}

void VKMBvqTopCurveNetworkAlgoOper::GetDroppedEdges(VKMRawCollint& inputs,
                                                    VKMRawCollint& reasons) const {
  inputs.RemoveAll();
  reasons.RemoveAll();
  if (_driver) _driver->GetDroppedEdges(inputs, reasons);
}

void VKMBvqTopCurveNetworkAlgoOper::GetMergedKinks(VKMRawCollint& edges,
                                                   VKMRawColldouble& degrees) const {
  edges.RemoveAll();
  degrees.RemoveAll();
  if (_driver) _driver->GetMergedKinks(edges, degrees);
}

void VKMBvqTopCurveNetworkAlgoOper::GetBreakEdges(VKMListPtrVKMEdge& edges) const {
  if (_driver) _driver->GetBreakEdges(edges);
}

void VKMBvqTopCurveNetworkAlgoOper::GetEdgeInList(VKMListPtrVKMEdge& edges) const {
  if (_driver) _driver->GetEdgeInList(edges);
}

VKMOprTopologicalOperatorContextForFastRun* VKMBvqTopCurveNetworkAlgoOper::GetContextForFastRun(
    unsigned char) {
  // Made on first demand and then kept, so later calls share one context. The argument has no
  // effect: a call with 0 creates the context too.
  if (!_context) {
    _context = VKMRef<VKMBvqCurveNetworkContextForFastRun>(new VKMBvqCurveNetworkContextForFastRun);
  }
  return _context;
}

VKMOprTopologicalOperatorContextForFastRun*
VKMBvqTopCurveNetworkAlgoOper::GetCurveNetworkContextForFastRun(unsigned char create) {
  return GetContextForFastRun(create);
}

// Without a driver the answer is 0 and `id` is not written.
unsigned char VKMBvqTopCurveNetworkAlgoOper::isEdgeModified(int edge, int& id) const {
  return _driver && _driver->isEdgeModified(edge, id);
}

// A loop counts as unchanged only if the driver reports no change and an old wire matches it. With
// no old journal or no old result in the context, each loop is therefore modified.
unsigned char VKMBvqTopCurveNetworkAlgoOper::isLoopModified(int loop, VKMRawCollint& ids) {
  if (!_driver || _driver->isLoopModified(loop, ids)) return 1;
  // The matcher reads all network edges again on each call, which adds up when many loops are
  // asked about.
  const LoopMatcher matcher(GetFactory(), GetTopData(), *GetContextForFastRun(1), *_driver);
  return matcher._RetrieveLoop(loop) == nullptr;
}
