#pragma once

#include "platform/topology/operators/VKMTopOperator.h"

/// The general topological operator, which disposes of bodies. The caller calls `Release` on it.
class VKM_EXPORT VKMTopologicalOperator final : public VKMTopOperator {
public:
  using VKMTopOperator::VKMTopOperator;

  /// The factory's removal of the body and of what only it uses.
  void RemoveBody(VKMBody* body) const;
};

/// Null for a null factory.
VKM_EXPORT VKMTopologicalOperator* VKMPGMCreateTopologicalOperator(VKMGeoFactory* factory,
                                                                   VKMTopData* data);
