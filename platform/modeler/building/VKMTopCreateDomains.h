#pragma once

#include "platform/modeler/building/BodyOperator.h"
#include "platform/topology/TopologyLists.h"

/// Puts the very cells given into new domains of a body, one for each set that shared vertices or
/// edges connect: faces into shells, then edges into wires, then each vertex on its own. The result
/// is that body.
class VKM_EXPORT VKMTopCreateDomains final : public vkm::BodyOperator {
public:
  VKMTopCreateDomains(VKMBody& body, const VKMListPtrVKMCell& cells,
                      const VKMRawCollint& orientations, VKMListPtrVKMDomain& domains,
                      VKMTopData* data);

private:
  VKMBody* Build() override;

  VKMBody* _body;
  VKMListPtrVKMCell _cells;
  VKMRawCollint _orientations;
  VKMListPtrVKMDomain* _domains;
};

/// An orientation of +1 or -1 is kept; for 2, or where there is none, the operator chooses one that
/// fits the first cell of the set. Null and repeated cells are skipped. The run appends the domains
/// that it makes to `domains`, which must outlive it.
VKM_EXPORT VKMTopCreateDomains* VKMCreateTopCreateDomains(VKMBody* body,
                                                          const VKMListPtrVKMCell& cells,
                                                          const VKMRawCollint& orientations,
                                                          VKMListPtrVKMDomain& domains,
                                                          VKMTopData* data);
