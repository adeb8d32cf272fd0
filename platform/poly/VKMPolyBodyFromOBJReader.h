#pragma once

#include "platform/base/VKMString.h"
#include "platform/poly/VKMPolyBody.h"

class VKM_EXPORT VKMPolyBodyFromOBJReader {
public:
  /// Reads a Wavefront OBJ file as a new body, with one face for each group (`g`) that has
  /// triangles, in the order of their first triangles. A group that is named again goes on. Each
  /// face has a mesh of its own, with only the vertices that it uses.
  ///
  /// Fails, with a null body: with `E_FAIL` as `VKMPolyFileOBJ::Read` does, and with
  /// `E_INVALIDARG` when the file reads but a group has a non-manifold edge, so that a caller can
  /// fall back on the whole file as one mesh.
  static HRESULT Read(const VKMUnicodeString& path, VKMRef<VKMPolyBody>& body);
};
