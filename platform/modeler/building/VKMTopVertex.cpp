/*
 * A position that was set outranks the point. The check for finite coordinates comes before any
 * building, so a refused run creates nothing.
 */
#include "platform/modeler/building/VKMTopVertex.h"

#include "platform/geometry/VKMPoint.h"
#include "platform/topology/Builders.h"

VKMBody* VKMTopVertex::Build() {
  if (!_position && !_point) return nullptr;
  if (!(_position ? *_position : _point->GetMathPoint()).IsFinite()) return nullptr;
  VKMGeoFactory& factory = *GetFactory();
  VKMVertex* vertex =
      _position ? vkm::BuildVertex(factory, *_position) : vkm::BuildVertex(factory, _point);
  return vkm::BuildVertexBody(factory, *vertex);
}
