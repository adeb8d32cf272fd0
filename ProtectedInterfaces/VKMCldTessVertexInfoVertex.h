#pragma once

#include "VKMCldTessVertexInfo.h"

/// The origin record of a vertex that lies on a vertex of the body.
class VKM_EXPORT VKMCldTessVertexInfoVertex : public VKMCldTessVertexInfo {
public:
  void SetVertex(VKMVertex* vertex) override { _vertex = vertex; }
  VKMVertex* GetVertex() const override { return _vertex; }

private:
  VKMVertex* _vertex = nullptr;
};
