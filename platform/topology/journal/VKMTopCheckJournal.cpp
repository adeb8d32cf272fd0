/*
 * Looks for cells of a result body that neither an input body nor the journal accounts for. The
 * check pools the faces and edges of the input bodies, then passes over each result cell found in
 * that pool or among the journal's outputs. One cell left over turns the verdict bad, but the loop
 * goes on so that the report can name the others too.
 */
#include "platform/topology/journal/VKMTopCheckJournal.h"

#include <ostream>
#include <unordered_set>

#include "platform/model/VKMTopData.h"
#include "platform/topology/Topology.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

namespace {

std::vector<const VKMCell*> FacesAndWireEdges(const VKMBody& body) {
  std::vector<const VKMCell*> cells;
  for (const VKMFace* face : body.GetAllFaces()) cells.push_back(face);
  for (const VKMDomain* domain : body.GetDomains()) {
    if (!dynamic_cast<const VKMWire*>(domain)) continue;
    for (const VKMEdge* edge : domain->GetAllEdges()) cells.push_back(edge);
  }
  return cells;
}

}  // namespace

VKMTopCheckJournal::VKMTopCheckJournal(const VKMTopData* data, const VKMBody* result,
                                       std::ostream* report)
    : _data(data), _result(result), _report(report) {}

void VKMTopCheckJournal::AddInputBody(const VKMBody* body, VKMTopCheckJournalType) {
  if (body) _inputs.push_back(body);
}

void VKMTopCheckJournal::Check() {
  _good = _result != nullptr;
  if (!_result) return;

  std::unordered_set<const VKMCell*> settled;
  for (const VKMBody* input : _inputs) {
    for (const VKMFace* face : input->GetAllFaces()) settled.insert(face);
    for (const VKMEdge* edge : input->GetAllEdges()) settled.insert(edge);
  }
  const VKMHWBJournalList* journal = _data ? _data->GetJournal() : nullptr;
  for (const VKMCell* cell : FacesAndWireEdges(*_result)) {
    // The insertion also records the cell, so an edge met in two wires is reported once.
    if (!settled.insert(cell).second || (journal && journal->HasOutput(cell))) continue;
    _good = false;
    if (_report) {
      *_report << (cell->GetDimension() == 2 ? "Face " : "Edge ") << cell->GetPersistentTag()
               << " is not in the journal\n";
    }
  }
}
