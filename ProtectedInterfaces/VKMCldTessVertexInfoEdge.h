#pragma once

#include "VKMCldTessVertexInfo.h"

/// The origin record of a vertex on an edge.
class VKM_EXPORT VKMCldTessVertexInfoEdge : public VKMCldTessVertexInfo {
public:
  void SetEdge(VKMEdge* edge) override { _edge = edge; }
  VKMEdge* GetEdge() const override { return _edge; }
  void SetWParameter(double w) override { _w = w; }
  double GetWParameter() const override { return _w; }

private:
  VKMEdge* _edge = nullptr;
  double _w = 0.0;
};
