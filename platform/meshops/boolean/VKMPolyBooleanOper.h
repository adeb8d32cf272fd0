#pragma once

#include "platform/poly/VKMPolyGriddedMeshAndBars.h"

class VKMPolyBooleanObserver;

/// The union or intersection of two meshes, written into the first.
///
/// The inside of an operand lies behind its normals, so a reversed closed mesh is its complement.
/// Operands may be open: a piece is judged by the side of the other surface on which it leaves the
/// cut, and a part that no cut touches by the side of that surface's nearest point. Of overlapping
/// faces one copy stays if they face the same way, and none if they face each other.
///
/// An operand whose triangles are wound inconsistently, but that can be oriented, is oriented
/// first, as `vkm::OutwardTurns` orients it: each closed piece out of the matter that it bounds,
/// each open one as the triangles that hold the larger part of its area are wound (its lowest
/// triangle at a tie). The first mesh is so turned in place, and the
/// second in a copy. A consistently wound operand is taken as it is wound.
///
/// The first mesh keeps its vertices, used or not, and new ones are appended. Every decision is
/// exact, but the new vertices are rounded, which can leave a sliver without area.
class VKM_EXPORT VKMPolyBooleanOper {
public:
  enum Operation { Default = 0, Union = 1, Intersection = 2 };  // the default is the union

  VKMPolyBooleanOper() = default;
  explicit VKMPolyBooleanOper(const VKMPolyExactArithmetic&) {}

  /// No effect.
  void SetBoundingBox(const VKMMathBox&) {}
  /// The operands must outlive the run.
  void SetFirstOperand(VKMIPolyMesh& mesh) { _first = &mesh; }
  void SetSecondOperand(const VKMIPolyMesh& mesh) { _second = &mesh; }
  void SetBooleanOperation(int code) { _operation = code; }
  /// When set, only pieces of the first mesh are kept, and those of the second are not judged.
  void SetDoNotAddSecondOperand(bool isSet) { _omitsSecond = isSet; }

  /// Answers a negative status, and changes nothing, when
  /// - the code is no `Operation`, or the operands are one mesh;
  /// - an operand is missing, empty, not finite, non-manifold or cannot be oriented, as a Moebius
  ///   band cannot;
  /// - an operand crosses itself, or has a triangle without area, at the cut;
  /// - a piece is judged both ways, as when an open tool stops half-way, or neither way;
  /// - the second operand is open and the two do not meet.
  HRESULT Run();
  /// Sets the operands and runs. There are no observers: pass null.
  HRESULT Run(const VKMPolyGriddedMeshAndBars& first, const VKMPolyGriddedMeshAndBars& second,
              VKMPolyBooleanObserver* observer = nullptr);

private:
  VKMIPolyMesh* _first = nullptr;
  const VKMIPolyMesh* _second = nullptr;
  int _operation = Default;
  bool _omitsSecond = false;
};
