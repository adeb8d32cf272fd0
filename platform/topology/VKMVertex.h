#pragma once

#include "platform/math/VKMMathPoint.h"
#include "platform/topology/VKMCell.h"

class VKMMacroPoint;

/// A cell of dimension 0. Its macro point gathers the ends of the edges that meet there.
class VKM_EXPORT VKMVertex : public VKMCell {
  VKM_DECLARE_GEOMETRY(VKMVertex, VKMCell, 0x8010005)

  short GetDimension() const override { return 0; }
  VKMGeometry* GetGeometry() const override;

  /// The macro point may gain points later; the vertex needs no refresh then.
  void SetPoint(VKMMacroPoint* point);
  VKMMacroPoint* GetPoint() const { return _point; }

  /// The position of the first point gathered; the origin when there is none.
  VKMMathPoint GetPosition() const;

  VKMMathBox GetBoundingBox() const override;

private:
  VKMMacroPoint* _point = nullptr;
};

using VKMVertex_var = VKMRef<VKMVertex>;
