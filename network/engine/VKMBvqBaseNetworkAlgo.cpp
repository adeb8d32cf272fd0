/*
 * Stores the settings of this kind of engine in the shared network state and copies out what
 * earlier stages left there. The setters start no computation, so a new value counts only for
 * stages that run afterwards. The loop computation is the one call here that does work, through
 * the network's search for shortest cycles.
 */
#include "VKMBvqBaseNetworkAlgo.h"

#include "network/engine/Network.h"

VKMBvqBaseNetworkAlgo::VKMBvqBaseNetworkAlgo(VKMGeoFactory* factory, double toleranceG0)
    : VKMBvqNetworkEngine(factory, toleranceG0) {
  // The caller passes no configuration to this constructor, so the engine makes its own;
  // TopologySimplification returns 1 without one.
  _network->configuration = vkm::MakeRef<VKMSoftwareConfiguration>();
}

void VKMBvqBaseNetworkAlgo::SetConstraintsMethod(unsigned char method) {
  _network->constraintsMethod = method;
}

void VKMBvqBaseNetworkAlgo::SetDeformationMethod(int method) {
  _network->deformationMethod = method;
}

void VKMBvqBaseNetworkAlgo::SetGlobalDeformation(bool isGlobal) {
  _network->isDeformationGlobal = isGlobal;
}

void VKMBvqBaseNetworkAlgo::SetPropagationTangence(bool propagates) {
  _network->propagatesTangency = propagates;
}

void VKMBvqBaseNetworkAlgo::SetUseRibbon(bool usesRibbon) { _network->usesRibbon = usesRibbon; }

void VKMBvqBaseNetworkAlgo::GetDistanceMin(double& gap, VKMMathPoint& position) const {
  gap = _network->smallestGap;
  position = _network->smallestGapPosition;
}

int VKMBvqBaseNetworkAlgo::ComputeLoopsNewAlgo() { return _network->ComputeShortestCycles(); }

void VKMBvqBaseNetworkAlgo::GetDebugEdgesContinuity(VKMListPtrVKMEdge& edges) const {
  edges = _network->tangencyResults;
}

void VKMBvqBaseNetworkAlgo::GetDebugTangentes(VKMListValVKMMathPoint& points,
                                              VKMListValVKMMathVector& vectors) const {
  points = _network->debugTangentPoints;
  vectors = _network->debugTangents;
}
