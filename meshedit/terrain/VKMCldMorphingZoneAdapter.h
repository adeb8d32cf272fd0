#pragma once

#include "platform/modeler/morphing/VKMTopSimulation.h"

class VKMCldVertexTrimmer;

/// Frees the vertices that a trimmer has found inside its limit line, or all without one.
class VKMCldMorphingZoneAdapter final : public VKMSimulationZone {
public:
  /// The trimmer has run on the body's mesh, and stays the caller's.
  explicit VKMCldMorphingZoneAdapter(VKMCldVertexTrimmer* trimmer) : _trimmer(trimmer) {}

  void SetBody(VKMCldBody* body) override;
  /// Fails unless the body has one cell. It gathers the cells, so a second call fails too.
  int Prepare() override;
  VKMCldBody* GetBody() const override { return _body; }
  bool IsPrepared() const override { return _isPrepared; }
  void GetCells(VKMListPtrVKMCldCell& cells) const override;
  int GetMovablePoints(VKMRawCollint& points) const override;
  int GetMovablePoints(const VKMCldCell* cell, VKMRawCollint& points) const override;

private:
  VKMCldVertexTrimmer* _trimmer;
  VKMCldBody* _body = nullptr;
  bool _isPrepared = false;
  VKMListPtrVKMCldCell _cells;
};
