#pragma once

#include "platform/topology/VKMDomain.h"

/// A domain of faces, open or closed. The orientation of a face in it is the face's sense.
class VKM_EXPORT VKMShell : public VKMDomain {
  VKM_DECLARE_GEOMETRY(VKMShell, VKMDomain, 0x8112005)

  void AddFace(VKMFace* face, short sense = vkm::kForward);

  int GetNbFaces() const { return GetNbCells(); }
  VKMFace* GetFace(int rank, short* sense = nullptr) const;

  /// Whether it has edges and its loops run along every edge an even number of times.
  bool IsClosed() const;
};
