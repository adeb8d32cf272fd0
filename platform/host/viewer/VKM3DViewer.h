#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/host/viewer/VKMGraphicPrimitives.h"

class VKM3DViewer;

/// A primitive with its look.
struct VKM_EXPORT VKM3DCustomRep {
  static VKM3DCustomRep CreateRep(VKMGraphicPrimitive primitive, VKMGraphicAttributeSet attribute);

  VKMGraphicPrimitive primitive;
  VKMGraphicAttributeSet attribute;
};

/// Representations that are shown and hidden together. A bag that is destroyed leaves every viewer.
class VKM_EXPORT VKM3DBagRep {
public:
  static std::unique_ptr<VKM3DBagRep> CreateRep();

  VKM3DBagRep() = default;
  ~VKM3DBagRep();
  VKM3DBagRep(const VKM3DBagRep&) = delete;
  VKM3DBagRep& operator=(const VKM3DBagRep&) = delete;

  void AddChild(VKM3DCustomRep child);
  const std::vector<VKM3DCustomRep>& GetChildren() const { return _children; }

private:
  friend class VKM3DViewer;

  std::vector<VKM3DCustomRep> _children;
  std::vector<VKM3DViewer*> _viewers;
};

/// Lists the bags on show, which it does not own, and counts redraws. Nothing reaches a screen.
class VKM_EXPORT VKM3DViewer {
public:
  VKM3DViewer() = default;
  ~VKM3DViewer();
  VKM3DViewer(const VKM3DViewer&) = delete;
  VKM3DViewer& operator=(const VKM3DViewer&) = delete;

  /// Adding a bag that is on show, or removing one that is not, changes nothing.
  void AddRep(VKM3DBagRep& bag);
  void RemoveRep(VKM3DBagRep& bag);
  const std::vector<VKM3DBagRep*>& GetReps() const { return _bags; }

  void Draw() { ++_drawCount; }
  int GetDrawCount() const { return _drawCount; }

private:
  std::vector<VKM3DBagRep*> _bags;
  int _drawCount = 0;
};
