#pragma once

#include "platform/geometry/VKMSurLimits.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/topology/VKMCell.h"

class VKMSurface;

/// A cell of dimension 2: the region of a surface inside its loops. Loop 1 is the outer one.
///
/// A face always lies on its surface with the orientation +1, so its normal is the surface's; its
/// sense lives in its shell. A closed face has a seam: an edge that its loop runs along twice, with
/// a p-curve for each side. A pole has no edge. `vkm::BuildFace` makes a face from loops of edges,
/// and `vkm::FaceRegion` gives its region in the parameter plane.
///
/// A face without loops covers the current limits of its surface. A polyhedral face has a mesh in
/// place of a surface: it has a box and an area, and the queries on parameters raise a `VKMError`.
class VKM_EXPORT VKMFace : public VKMCell {
  VKM_DECLARE_GEOMETRY(VKMFace, VKMCell, 0x8012005)

  short GetDimension() const override { return 2; }
  VKMGeometry* GetGeometry() const override { return _geometry; }

  /// A `VKMSurface`, or the `VKMMeshSurface` of a polyhedral face.
  void SetSurface(VKMGeometry* surface);

  /// Null for a polyhedral face. `orientation`, when given, receives +1.
  VKMSurface* GetSurface(short* orientation = nullptr) const;

  void AddLoop(VKMLoop* loop);
  int GetNbLoops() const { return GetNbDomains(); }
  VKMLoop* GetLoop(int rank) const;

  /// The box of the loops in the parameter plane.
  VKMSurLimits GetParamBox() const;

  /// The unit normal of the surface.
  VKMMathVector EvalNormal(const VKMSurParam& param) const;

  /// Finite and not negative, even when a loop crosses itself.
  double CalcArea() const;

  /// A point well inside the trimmed region, clear of its holes.
  VKMSurParam GetInnerParam() const;
  VKMMathPoint GetInnerPoint() const;

  VKMMathBox GetBoundingBox() const override;

private:
  VKMGeometry* _geometry = nullptr;
};

using VKMFace_var = VKMRef<VKMFace>;
