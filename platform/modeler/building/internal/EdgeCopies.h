#pragma once

#include <unordered_map>

#include "platform/topology/Builders.h"
#include "platform/topology/VKMVertex.h"

namespace vkm {

/// New edges and vertices on the geometry of old ones, each made once. The old ones do not change.
class EdgeCopies {
public:
  explicit EdgeCopies(VKMGeoFactory& factory) : _factory(factory) {}

  /// Makes `vertex` share the copy of `other`. Call it before anything is copied.
  void Identify(const VKMVertex* vertex, const VKMVertex* other);

  /// A new vertex for null.
  VKMVertex* CopyOf(const VKMVertex* vertex);

  /// The copy has the same edge curve, orientation and parameters, and no recorded p-curves.
  VKMEdge* CopyOf(const VKMEdge& edge);

private:
  VKMGeoFactory& _factory;
  std::unordered_map<const VKMVertex*, const VKMVertex*> _identified;
  std::unordered_map<const VKMVertex*, VKMVertex*> _vertices;
  std::unordered_map<const VKMEdge*, VKMEdge*> _edges;
};

}  // namespace vkm
