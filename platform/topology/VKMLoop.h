#pragma once

#include "platform/topology/VKMWire.h"

/// A closed chain of edges that bounds a face, with the face on its left in the parameter plane.
/// Each edge has a p-curve on the face: `edge->GetGeometryOnFace(face, orientation)`.
class VKM_EXPORT VKMLoop : public vkm::EdgeChain {
  VKM_DECLARE_GEOMETRY(VKMLoop, VKMDomain, 0x8111005)
};
