#pragma once

#include "platform/base/VKMString.h"
#include "platform/poly/VKMPolyBody.h"

class VKM_EXPORT VKMPolyBodyFromOBJReader {
public:
  /// Reads a Wavefront OBJ file as a new body, with one face for each group (`g`) that has
  /// triangles, in the order of their first triangles. A group that is named again goes on. Each
  /// face has a mesh of its own, with only the vertices that it uses.
  ///
  /// Fails, with a null body, as `VKMPolyFileOBJ::Read` does, and when a group has a non-manifold
  /// edge.
  static HRESULT Read(const VKMUnicodeString& path, VKMRef<VKMPolyBody>& body);
};
