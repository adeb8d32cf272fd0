#pragma once

#include <array>
#include <span>

#include "platform/base/VKMString.h"
#include "platform/poly/VKMIPolyMesh.h"

/// One mesh in a Wavefront OBJ file, whatever the locale.
///
/// Reading takes the `v` and `f` records, with slashed and negative indices, splits polygons into
/// triangles and skips all other records. It fails on a file that is unreadable, binary or without
/// faces, on an incomplete record, a malformed or non-finite number, an index out of range, a
/// face that no triangles facing its way can tile, as one that crosses itself like a bow tie, and a
/// line longer than 64 MiB. The format has no end mark, so a file is read as a part of its mesh or
/// not at all: one cut after a line end reads as the mesh of its first lines, and one whose last
/// record lacks a line end is refused, since "f 12 13 14" cut to "f 12 13 1" would read as another
/// mesh: a whole file must end with a line end. A refusal's reason, with its line, goes to the
/// message service (`VKMHWBOutput`): "OBJ file 'part.obj' refused, line 12: the face names vertex
/// 90 and the file has 88".
class VKM_EXPORT VKMPolyFileOBJ {
public:
  /// Red, green and blue, from 0 to 1.
  using Colour = std::array<float, 3>;

  /// Appends the file's vertices, used or not, and its triangles. A failure leaves `mesh` alone.
  static HRESULT Read(const VKMUnicodeString& path, VKMIPolyMesh& mesh);

  /// Writes the valid vertices and triangles; the coordinates read back exactly. `colours` is empty
  /// or holds one colour for each vertex number up to the largest. Any other count of colours, and
  /// a number that is not finite, are refused before the file is touched.
  static HRESULT Write(const VKMUnicodeString& path, const VKMIPolyMesh& mesh,
                       std::span<const Colour> colours = {});
};
