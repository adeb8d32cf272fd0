/*
 * Supplies the defaults of a replayable operator: running forwards to the derived class's
 * `RunOperator`, and there is no fast-run context unless a derived class overrides the getter.
 */
#include "platform/topology/operators/VKMOprTopologicalOperator.h"

VKMOprElement::VKMOprElement(const char* name) : _name(name ? name : "") {}

VKMOprTopologicalOperator::VKMOprTopologicalOperator(const char* name, VKMTopData* data,
                                                     VKMGeoFactory* factory)
    : VKMOprElement(name), _data(data), _factory(factory) {}

HRESULT VKMOprTopologicalOperator::Run() { return RunOperator(); }

VKMOprTopologicalOperatorContextForFastRun* VKMOprTopologicalOperator::GetContextForFastRun(
    unsigned char) {
  return nullptr;
}
