#pragma once

#include <memory>
#include <set>
#include <vector>

#include "VKMBvqCurveNetworkContextForFastRun.h"
#include "platform/base/VKMDictionary.h"
#include "platform/base/VKMString.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/topology/TopologyLists.h"
#include "platform/topology/operators/VKMOprTopologicalOperator.h"

class VKMBvqCurveNetworkAlgoV2;
class VKMCldPolygon;

/// Turns edges drawn on a scan into a wire body, with one wire for each loop of their network.
///
/// Make the settings, call `Run`, and then `GetBody`. `VKMBvqCurveNetworkAlgoV2` does the work, and
/// describes the inputs, the numberings, and the settings and queries of the same names.
///
/// An operator made from a name has no driver, and never gets one: its run fails, its int queries
/// answer 0, and no query writes its outputs.
class VKM_EXPORT VKMBvqTopCurveNetworkAlgoOper : public VKMOprTopologicalOperator {
public:
  VKM_DECLARE_CLASS(VKMBvqTopCurveNetworkAlgoOper, VKMOprTopologicalOperator,
                    "VKMVarnholtResources")

  VKMBvqTopCurveNetworkAlgoOper(VKMGeoFactory* factory, VKMTopData* topData,
                                const VKMListPtrVKMEdge& edges, const VKMListPtrVKMCell& supports,
                                const VKMRawCollint& constraints);
  VKMBvqTopCurveNetworkAlgoOper(const VKMUnicodeString& name, VKMGeoFactory* factory,
                                VKMTopData* topData);
  explicit VKMBvqTopCurveNetworkAlgoOper(const char* name = nullptr);
  ~VKMBvqTopCurveNetworkAlgoOper() override;

  /// Always null.
  static VKMBaseUnknown* CreateItself() { return nullptr; }

  // Settings for the next run.

  void SetToleranceG0(double tolerance);
  void SetFilterLength(double length, unsigned char use);
  void SetAngleG1Max(double angle);
  void SetPolygon(VKMCldPolygon* mesh);
  void SetBreakEdges(const VKMListPtrVKMEdge& edges);
  void SetEdgesToTrack(const VKMRawCollint& ids);

  // Settings for the next body.

  /// The loops to leave out, such as the outer border of an open patch.
  void SetDeleteLoop(const std::set<int>& loops) { _deleteLoops = loops; }
  /// Changes no result: `GetBody` clears the flag first.
  void SetSecondCall(unsigned char on) { _isSecondCall = on; }
  /// Where the body is reported. The run still reports to the data that it was constructed with.
  using VKMOprTopologicalOperator::SetTopData;

  /// The driver's status in the last run, for which `Run` answers S_OK or E_FAIL; 1 before any.
  int GetErrType() const { return _status; }

  /// A new body in the factory, with one vertex for each node. **Each loop has an edge of its own
  /// for every network edge along it**; the journal leads them all back to that network edge.
  ///
  /// `edges` and `faces` receive, for each network edge, the last such edge and its support face,
  /// or nulls where no loop runs. `wires` receives the wire of each loop, or null for a deleted
  /// one. The answer is null, with empty lists, when there is no loop, and when the last run failed
  /// (`GetErrType` says why): a network whose loops could not all be found gives no body.
  VKMBody* GetBody(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces, VKMListPtrVKMWire& wires);

  // The network.

  int GetNbLoops() const;
  int GetNbNodes() const;
  int GetInfoNoeud(int node, VKMMathPoint& point, VKMMathVector& normal) const;
  /// **`nodes` takes each edge in its own direction**: see the driver, and `GetAllNodeEdge`.
  int GetEdgesForALoop(int loop, VKMRawCollint& edges, VKMRawCollint& nodes) const;
  int GetEdgesForANode(int node, VKMRawCollint& edges, VKMRawCollint& signs) const;
  int GetAllNodeEdge(std::vector<std::vector<int>>& nodesOfEdges) const;
  int GetAllLoopPartageEdge(std::vector<std::vector<int>>& loopsOfEdges) const;
  void GetEdges(VKMListPtrVKMEdge& edges, VKMListPtrVKMFace& faces, VKMRawCollint& ancestors) const;
  int GetEdgesConstraint(VKMListPtrVKMEdge& edges, VKMRawCollint& codes);
  void GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges, VKMRawCollint& loops) const;
  /// The input edges that the last run left out of the network, with the reason for each, also
  /// when it succeeded: see the driver.
  void GetDroppedEdges(VKMRawCollint& inputs, VKMRawCollint& reasons) const;
  /// The network edges with a kink inside, and the largest kink of each, in degrees: see the
  /// driver.
  void GetMergedKinks(VKMRawCollint& edges, VKMRawColldouble& degrees) const;
  void GetBreakEdges(VKMListPtrVKMEdge& edges) const;
  void GetEdgeInList(VKMListPtrVKMEdge& edges) const;

  // The fast run. A loop is unchanged when no marked edge meets its nodes, and a wire of the
  // previous result has edges from the same input edges, with the same middles within the
  // resolution. `GetBody` then takes that wire over with its edges and vertices.

  /// The operator's one context, under either name. The argument is not used.
  VKMOprTopologicalOperatorContextForFastRun* GetContextForFastRun(unsigned char) override;
  VKMOprTopologicalOperatorContextForFastRun* GetCurveNetworkContextForFastRun(
      unsigned char create);

  /// The loops whose wires the last `GetBody` took over.
  void GetUnchangedLoop(std::set<int>& loops) const { loops = _unchangedLoops; }

  /// Whether a **piece** comes from a marked input edge.
  unsigned char isEdgeModified(int edge, int& id) const;

  /// 0 for an unchanged loop, so always 1 without a previous result. `ids` receives the marks.
  unsigned char isLoopModified(int loop, VKMRawCollint& ids);

protected:
  HRESULT RunOperator() override;

private:
  HRESULT CreateTopo(const std::set<int>& deleteLoops);
  void ResetAll();

  std::unique_ptr<VKMBvqCurveNetworkAlgoV2> _driver;
  VKMRef<VKMBvqCurveNetworkContextForFastRun> _context;
  int _status = 1;
  bool _isSecondCall = false;
  std::set<int> _deleteLoops;

  std::set<int> _unchangedLoops;
  VKMBody* _body = nullptr;
  VKMListPtrVKMEdge _createdEdges;
  VKMListPtrVKMFace _createdFaces;
  VKMListPtrVKMWire _wires;
};

/// A working operator, for the caller to delete; null when memory runs out.
VKM_EXPORT VKMBvqTopCurveNetworkAlgoOper* VKMCreateBvqTopCurveNetworkAlgoOper(
    VKMGeoFactory* factory, VKMTopData* topData, const VKMListPtrVKMEdge& edges,
    const VKMListPtrVKMCell& supports, const VKMRawCollint& constraints);

/// The late type through which the object model creates the operator by name.
class VKM_EXPORT VKMBvqTopCurveNetworkAlgoOperInstance : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMBvqTopCurveNetworkAlgoOperInstance, VKMBaseUnknown, "VKMVarnholtResources",
                    VKMMetaObject::Kind::LateType, "VKMBvqTopCurveNetworkAlgoOper")
};

/// The `VKMICreateInstance` of that late type, with one reference.
VKM_EXPORT VKMBaseUnknown* CreateTIEVKMICreateInstanceVKMBvqTopCurveNetworkAlgoOperInstance(
    VKMBaseUnknown* object, VKMBaseUnknown* delegate);
