#pragma once

#include "platform/base/VKMExport.h"

class VKMCldBody;
class VKMPolyBody;

/// Union, intersection and difference of two manifold meshes that can be oriented.
///
/// Each operand is first oriented by its geometry alone: every closed piece faces out of the matter
/// that it bounds (outwards, into a cavity, outwards on an island in it), whatever its stored
/// winding, face order or pose, and every open piece is wound consistently, as the triangles that
/// hold the larger part of its area are (its lowest triangle at a tie). The union is then taken
/// after reversing each operand whose flag is 0:
///
/// | `keepFirst`, `keepSecond` | Result |
/// |---|---|
/// | 1, 1 | the union |
/// | 0, 0 | the intersection |
/// | 0, 1 | the first minus the second |
/// | 1, 0 | the second minus the first |
///
/// Every failure answers null; `VKMPolyBooleanOper` lists the causes.
class VKM_EXPORT VKMCldTopBooleanOper {
public:
  /// When set, the runs on cloud bodies keep only pieces of the first mesh.
  void DoNotAddSecondOperand(unsigned char flag) { _doNotAddSecondOperand = flag; }

  /// Each body holds exactly one mesh, and does not change. The work is done on oriented copies.
  /// The result is the caller's, in the first body's factory, with its closed parts facing out of
  /// the matter; an empty one is null. Its open parts, as from an open scan, are wound as the first
  /// mesh's oriented copy is, whatever `keepFirst`.
  VKMCldBody* Run(VKMCldBody* first, VKMCldBody* second, unsigned char keepFirst,
                  unsigned char keepSecond);
  /// The same, after ridding the copies of duplicate triangles and those without area. Without the
  /// second operand it keeps what lies behind that operand's normals, where `Run` keeps the front.
  VKMCldBody* RunNew(VKMCldBody* first, VKMCldBody* second, unsigned char keepFirst,
                     unsigned char keepSecond);

  /// Works **in place** on the meshes of the bodies' first faces, which stay oriented and reversed
  /// even when the run fails. The new body, to be released by the caller, has one face on the first
  /// mesh. Only the union faces outwards.
  VKMPolyBody* Run(VKMPolyBody* first, VKMPolyBody* second, unsigned char keepFirst,
                   unsigned char keepSecond);

private:
  unsigned char _doNotAddSecondOperand = 0;
};
