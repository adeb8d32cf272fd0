/*
 * Answers questions about a body by walking its topology: its distinct edges and faces, the face
 * nearest to an edge, a knot parameter of a fitted curve, and the state of its journal. The edge
 * and face lists share one walk over the domains, and edges then go through a second, geometric
 * comparison. The other queries work independently of that walk. A null body gives an empty list,
 * a null face or a failure status, except in the journal check, which hands the body on to the
 * checker.
 */
#include <algorithm>

#include "VKMCldEdgeFaceServices.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/modeler/splines/fitting/VKMCrvFittingToNurbsCrv.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMDomain.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/journal/VKMTopCheckJournal.h"

namespace {

constexpr int kJournalNotGood = 1;

/// The cells of one class that the body's domains hold directly, each once.
template <class Cell>
VKMListPtr<Cell> CellsOfDomains(const VKMBody* body) {
  VKMListPtr<Cell> cells;
  if (!body) return cells;
  for (const VKMDomain* domain : body->GetDomains()) {
    for (const auto& use : domain->GetCells()) {
      if (auto* cell = dynamic_cast<Cell*>(use.cell)) cells.Append(cell);
    }
  }
  // A cell used by several domains was appended once for each use.
  cells.RemoveDuplicates();
  return cells;
}

/// Whether both are the same piece of the same edge curve.
bool AreDuplicates(const VKMEdge& first, const VKMEdge& second) {
  // Orientations of opposite sign give a negative product, which swaps the two vertices asked of
  // `second`. Edges that run in opposite directions along the curve are thus compared crosswise.
  const short sense = first.GetOrientation() * second.GetOrientation();
  return first.GetCurve() == second.GetCurve() &&
         first.GetStartVertex() == second.GetVertex(sense) &&
         first.GetEndVertex() == second.GetVertex(-sense);
}

}  // namespace

void VKMCldEdgeFaceServices::GetEdgesFromBody(const VKMBody* body, VKMListPtrVKMEdge& edges) {
  edges.RemoveAll();
  for (VKMEdge* edge : CellsOfDomains<VKMEdge>(body)) {
    // `CellsOfDomains` has removed repeated pointers only; this finds separate edge objects that
    // cover the same piece. The first one met is kept, and each edge is compared with all those
    // kept so far.
    const auto isDuplicate = [edge](const VKMEdge* kept) { return AreDuplicates(*kept, *edge); };
    if (std::ranges::none_of(edges, isDuplicate)) edges.Append(edge);
  }
}

void VKMCldEdgeFaceServices::GetFacesFromBody(const VKMBody* body, VKMListPtrVKMFace& faces) {
  faces = CellsOfDomains<VKMFace>(body);
}

// Nearness is measured between middles of edges, not to the surface of the face, and just the
// first domain of each face takes part. On a tie the face met first stays. The result is null when
// the middle of `edge` cannot be evaluated or no border gives a distance.
VKMFace* VKMCldEdgeFaceServices::GetCloserFaceFromEdge(const VKMBody* body, const VKMEdge* edge) {
  VKMMathPoint target;
  if (!body || !VKMTopTools::EvalMiddle(edge, target)) return nullptr;
  VKMFace* nearest = nullptr;
  double least = VKMdoubleMax;
  for (VKMFace* face : body->GetAllFaces()) {
    const VKMDomain* loop = face->GetDomain(1);
    if (!loop) continue;
    for (const VKMEdge* border : loop->GetAllEdges()) {
      VKMMathPoint middle;
      if (VKMTopTools::EvalMiddle(border, middle) && target.DistanceTo(middle) < least) {
        least = target.DistanceTo(middle);
        nearest = face;
      }
    }
  }
  return nearest;
}

// Fits the edges' curves one after another and answers from the first with enough control points.
// The rank is not reduced on the way: with 5 and 9 control points, rank 7 means the seventh of the
// second curve. `parameter` is written on success alone, and an edge without a curve ends the
// search.
HRESULT VKMCldEdgeFaceServices::GetParamFromZq3DCurve(int rank, const VKMBody* body,
                                                      VKMSoftwareConfiguration* configuration,
                                                      VKMGeoFactory_var factory,
                                                      double& parameter) {
  if (!body || rank < 1) return E_FAIL;
  for (const VKMEdge* edge : body->GetAllEdges()) {
    const VKMCurve* curve = edge->GetFirstCurve();
    if (!curve) return E_FAIL;
    if (!factory) VKMError::Throw(VKMError("The factory handle is null."));
    const auto fitting = VKMRef<VKMCrvFittingToNurbsCrv>::Adopt(VKMCreateCrvFittingToNurbsCrv(
        factory, configuration, curve, curve->GetLimits(), factory->GetResolution()));
    if (fitting->Run() != 0) return E_FAIL;
    const std::unique_ptr<VKMFrFNurbsMultiForm> fit = fitting->GetMultiForm();
    // The knots are a reference into `fit`, so they must be read before it is destroyed at the end
    // of the round.
    const VKMKnotVector& knots = *fit->GetKnotVector();
    if (rank <= knots.GetNumberOfControlPoints()) {
      parameter = knots.ParameterAssociatedToVertexRank(rank);
      return S_OK;
    }
  }
  return E_FAIL;
}

int VKMCldEdgeFaceServices::CheckJournal(VKMGeoFactory* /*factory*/, const VKMTopData* data,
                                         const VKMBody* body, const VKMListPtrVKMBody& inputs,
                                         bool verbose) {
  if (!data) return kJournalNotGood;
  std::ostream& out = VKMHWBOutput::GetOut();
  out << " check journal \n";
  if (!data->GetJournal()) {
    out << "Attention pas de Journal ! \n";
    return kJournalNotGood;
  }

  VKMTopCheckJournal checker(data, body, verbose ? &out : nullptr);
  // The input bodies have to be registered before `Check` runs.
  for (const VKMBody* input : inputs) checker.AddInputBody(input, VKMTopCheckJournalInput);
  try {
    checker.Check();
    return checker.JournalIsNotGood();
  } catch (const VKMError&) {
    // An exception during the check counts as a bad journal and does not reach the caller.
    out << "Trap dans le Check Journal ! \n";
    return kJournalNotGood;
  }
}
