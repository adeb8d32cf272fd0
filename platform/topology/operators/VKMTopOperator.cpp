/*
 * Gives derived operators a run that does nothing and a conditional freeze.
 */
#include "platform/topology/operators/VKMTopOperator.h"

#include "platform/topology/VKMBody.h"

int VKMTopOperator::Run() { return 0; }

void VKMTopOperator::ApplyFreezeMode(VKMBody* body) const {
  if (body && _freezeMode == kFreezeOn) body->Freeze();
}
