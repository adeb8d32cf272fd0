#pragma once

#include <array>
#include <span>
#include <vector>

#include "platform/geometry/VKMCrvLimits.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/topology/VKMCell.h"

class VKMCurve;
class VKMEdgeCurve;
class VKMPCurve;
class VKMPointOnEdgeCurve;

/// A cell of dimension 1: a piece of an edge curve between two vertices.
///
/// Start and end follow the edge. So when its orientation on the curve is -1, **the start
/// parameter exceeds the end parameter**. Parameters are those of the edge curve, which its curves
/// and the edge's p-curves all share. A closed edge is valid, on one vertex or two coincident ones.
/// Several edges may share their edge curve and vertices.
///
/// Evaluating or measuring an edge that has no curve raises a `VKMError`.
class VKM_EXPORT VKMEdge : public VKMCell {
  VKM_DECLARE_GEOMETRY(VKMEdge, VKMCell, 0x8011005)

  /// The sides of `AddBoundingVertex`.
  static constexpr short kStart = 1;
  static constexpr short kEnd = -1;

  /// A p-curve recorded for a face. `side` is the edge's orientation in the loop for each of the
  /// two sides of a seam, and otherwise `vkm::kUnknownOrientation`.
  struct CurveOnFace {
    const VKMFace* face;
    VKMPCurve* curve;
    short side;
  };

  short GetDimension() const override { return 1; }
  VKMGeometry* GetGeometry() const override;

  void SetCurve(VKMEdgeCurve* curve, short orientation = vkm::kForward);

  /// `orientation`, when given, receives that of the edge on the curve.
  VKMEdgeCurve* GetCurve(short* orientation = nullptr) const;
  short GetOrientation() const { return _orientation; }

  /// The first curve that the edge curve gathers; null when there is none.
  VKMCurve* GetFirstCurve() const;

  /// Bounds one side by a vertex, at a point of the edge curve, in place of any earlier bound.
  void AddBoundingVertex(VKMVertex* vertex, short side, VKMPointOnEdgeCurve* point);

  /// Null for a side that is not bounded. Either output may be null.
  void GetVertices(VKMVertex** start, VKMVertex** end) const;
  VKMVertex* GetStartVertex() const { return GetVertex(kStart); }
  VKMVertex* GetEndVertex() const { return GetVertex(kEnd); }
  VKMVertex* GetVertex(short side) const { return BoundAt(side).vertex; }
  VKMPointOnEdgeCurve* GetPointOnCurve(short side) const { return BoundAt(side).point; }

  /// The parameters of the start and of the end. A side without a point lies at the curve's limit.
  void GetParams(VKMCrvParam& start, VKMCrvParam& end) const;
  VKMCrvParam GetStartParam() const { return GetParam(kStart); }
  VKMCrvParam GetEndParam() const { return GetParam(kEnd); }
  VKMCrvParam GetParam(short side) const;

  /// The same two parameters, sorted.
  VKMCrvLimits GetLimits() const;

  VKMMathPoint EvalPoint(const VKMCrvParam& param) const;

  /// The derivative and the unit tangent follow the curve, whatever the edge's orientation.
  VKMMathVector EvalFirstDeriv(const VKMCrvParam& param) const;
  VKMMathVector EvalTangent(const VKMCrvParam& param) const;

  /// The point at the middle parameter.
  VKMMathPoint EvalMiddle() const;

  double CalcLength() const;

  /// Whether a loop of the face runs along this edge.
  bool IsBounding(const VKMFace* face) const;

  /// The p-curve recorded for the face, else the one that the edge curve gathers on its surface,
  /// else null; `VKMPGMTopologicalBasic::GetGeometryOn` also projects. The p-curve runs like the
  /// edge curve. On a seam, `side` is the orientation of the edge in the loop.
  VKMPCurve* GetGeometryOnFace(const VKMFace* face, short side = vkm::kUnknownOrientation) const;
  bool HasGeometryOnFace(const VKMFace* face) const { return GetGeometryOnFace(face) != nullptr; }

  /// Records a p-curve in place of the one for that face and side. The edge curve is unchanged.
  /// The edge uses the p-curve, not the face.
  void SetGeometryOnFace(const VKMFace* face, VKMPCurve* curve,
                         short side = vkm::kUnknownOrientation);
  std::span<const CurveOnFace> GetCurvesOnFaces() const { return _curvesOnFaces; }

  VKMMathBox GetBoundingBox() const override;

protected:
  void GatherCells(short dimension, VKMCellHashTable& cells) const override;

private:
  struct Bound {
    VKMVertex* vertex = nullptr;
    VKMPointOnEdgeCurve* point = nullptr;
  };

  const Bound& BoundAt(short side) const { return _bounds[side < 0]; }
  const VKMEdgeCurve& RequiredCurve() const;

  VKMEdgeCurve* _curve = nullptr;
  short _orientation = vkm::kForward;
  std::array<Bound, 2> _bounds;
  std::vector<CurveOnFace> _curvesOnFaces;
};

using VKMEdge_var = VKMRef<VKMEdge>;

namespace vkm {

using OrientedEdge = Oriented<VKMEdge>;

/// Where one enters and leaves an edge that is run along with an orientation.
inline VKMVertex* EntryOf(const OrientedEdge& use) { return use.cell->GetVertex(use.orientation); }
inline VKMVertex* ExitOf(const OrientedEdge& use) { return use.cell->GetVertex(-use.orientation); }

}  // namespace vkm
