/*
 * Hands a body's removal to the factory, including what only that body uses, and makes the
 * operator for a non-null factory.
 */
#include "platform/modeler/building/VKMTopologicalOperator.h"

#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/VKMBody.h"

void VKMTopologicalOperator::RemoveBody(VKMBody* body) const {
  GetFactory()->Remove(body, VKMRemoval::WithDependencies);
}

VKMTopologicalOperator* VKMPGMCreateTopologicalOperator(VKMGeoFactory* factory, VKMTopData* data) {
  return factory ? new VKMTopologicalOperator(factory, data) : nullptr;
}
