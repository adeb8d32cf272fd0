#pragma once

#include "platform/topology/operators/VKMContextForFastRunExt.h"

/// Where a host leaves the body and the journal of the curve-network operator's previous run, both
/// at rank 1.
class VKM_EXPORT VKMBvqCurveNetworkContextForFastRun : public VKMContextForFastRunExt {
public:
  ~VKMBvqCurveNetworkContextForFastRun() override;
};
