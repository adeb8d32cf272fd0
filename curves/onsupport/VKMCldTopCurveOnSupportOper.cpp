/*
 * Turns the curve that a geometric operator has already built into a topological result: it takes
 * over the body, reports its wire to the journal and applies the freeze mode. It does not build
 * the curve itself, so the geometric operator has to run first. The first and last user points
 * decide which vertices count as the wire's start and end.
 */
#include "VKMCldTopCurveOnSupportOper.h"

#include "VKMCldGeoCurveOnSupportOper.h"
#include "curves/WireJournal.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMBody.h"

namespace {

using Codes = VKMCldResErrorEnums;

class VKMCldTopCurveOnSupportImpl final : public VKMCldTopCurveOnSupportOper {
public:
  VKMCldTopCurveOnSupportImpl(VKMCldGeoCurveOnSupportOper& curve, VKMGeoFactory* factory,
                              VKMTopData* data)
      : VKMCldTopCurveOnSupportOper(factory, data), _curve(curve) {}

  int Run() override {
    // The body of an earlier run is still the geometric operator's.
    _result.Keep();
    _result = {GetFactory(), _curve.GetCurve()};
    _status = Deliver();
    return _status == Codes::NoError ? 1 : 0;
  }

  VKMBody* GetResult() override { return _result.Keep(); }

  int GetStatus() override { return _status; }

private:
  Codes::ErrorCode Deliver() const {
    if (!_result || _result->IsGone()) return Codes::NoCurve;
    const std::vector<VKMEdge*> edges = _result->GetAllEdges();
    // A body without edges has no wire to report and counts as success.
    if (edges.empty()) return Codes::NoError;
    // VertexAt asks for points by number, and the geometric operator throws on a number out of
    // range, so an empty list is turned away here.
    if (_curve.GetNbPoints() < 1) return Codes::MissingCell;

    VKMVertex* const start = VertexAt(*edges.front(), 1);
    VKMVertex* const end = VertexAt(*edges.back(), _curve.GetNbPoints());
    if (!start || !end) return Codes::MissingCell;
    // A wire that closes on a single vertex stops here, before anything is written to the journal.
    if (start == end || !GetTopData()->GetSoftwareConfiguration()) return Codes::JournalFailed;

    if (VKMHWBJournalList* journal = GetTopData()->GetJournal()) {
      vkm::ReportWire(*journal, start, end, edges);
    }
    ApplyFreezeMode(_result.Get());
    return _status;
  }

  VKMVertex* VertexAt(const VKMEdge& edge, int userPoint) const {
    double xyz[3];
    _curve.GetPoint(userPoint, xyz);
    return vkm::NearerVertex(edge.GetEndVertex(), edge.GetStartVertex(), VKMMathPoint(xyz));
  }

  // Held by reference, so the geometric operator must outlive this one.
  VKMCldGeoCurveOnSupportOper& _curve;
  vkm::ScopedGeometry<VKMBody> _result;
  Codes::ErrorCode _status = Codes::NoError;
};

}  // namespace

VKMCldTopCurveOnSupportOper* VKMCldTopCurveOnSupportOper::CreateOperator(
    VKMCldGeoCurveOnSupportOper* curve, VKMGeoFactory* factory, VKMTopData* data) {
  return curve && factory && data ? new VKMCldTopCurveOnSupportImpl(*curve, factory, data)
                                  : nullptr;
}
