#pragma once

#include "platform/cloud/VKMCldAttribute.h"

class VKMFace;

/// The origin record of a triangle: the face that it was made from, which it does not own.
class VKM_EXPORT VKMCldTessTriangleInfo : public VKMCldAttribute {
public:
  void SetFace(VKMFace* face) { _face = face; }
  VKMFace* GetFace() const { return _face; }

private:
  VKMFace* _face = nullptr;
};
