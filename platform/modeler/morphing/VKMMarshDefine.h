#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/math/PointGrid.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/morphing/VKMFDFPropagationType.h"

class VKMTopData;

namespace vkm {
class DisplacementField;
}

/// A deformation of space.
class VKM_EXPORT VKMSpaceDeformationMapDefine {
public:
  virtual ~VKMSpaceDeformationMapDefine() = default;

  /// Where a point goes; nothing while the deformation is not ready.
  virtual std::optional<VKMMathPoint> GetImage(const VKMMathPoint& point) const = 0;
};

/// A deformation that takes points to their targets and holds polylines in place, interpolated by
/// radial basis functions. One target without a polyline gives a translation.
///
/// Both additions answer 1 when they accept and 0 when they refuse. A place that repeats an earlier
/// one, within the resolution, is ignored when it has the same target and refused when it has
/// another. The unnamed arguments have no effect.
class VKM_EXPORT VKMMarshDefine final : public VKMSpaceDeformationMapDefine {
public:
  explicit VKMMarshDefine(VKMGeoFactory& factory);
  ~VKMMarshDefine() override;

  /// Holds a body of wires with straight edges by 500 to about 1,000 points, so that the
  /// solve stays small: with fewer than 500 edges, the corners and evenly spaced points along each
  /// edge no farther apart than a 499th of the wires' length; with more, 500 points evenly spaced
  /// along the length, from the first point to the last of an open wire, and all round a closed one
  /// from its corner farthest from the centre of its length. The points do not depend on where a
  /// closed wire starts or which way it runs, but for a closed wire of 500 edges or more whose
  /// farthest corners are equally far, as on a regular polygon, where rounding picks one. The body
  /// stays the caller's.
  int AddFixedCurve(const VKMBody* polyline, int = -1, int = 1);
  /// Takes over the two point bodies if it accepts them, and removes them when it is deleted.
  int AddPointDisplacement(VKMBody* origin, VKMBody* target, int = 0, int = 0, int = 0);
  /// Smooth at first.
  void SetPropagationType(VKMFDFPropagationType type);

  /// Makes the deformation ready, until the next change, by one dense solve. Answers 0 when done,
  /// and 1 with nothing to interpolate or when a target is missed by more than the resolution.
  int Evaluate();
  std::optional<VKMMathPoint> GetImage(const VKMMathPoint& point) const override;

private:
  bool CanAdd(const VKMMathPoint& origin, const VKMMathPoint& target) const;
  void Add(const VKMMathPoint& origin, const VKMMathPoint& target);

  double _resolution;
  VKMFDFPropagationType _type = VKMFDFSmoothPropagation;
  vkm::PointGrid _origins;
  std::vector<VKMMathPoint> _targets;
  vkm::ScopedGeometries _pointBodies;
  std::unique_ptr<vkm::DisplacementField> _field;
};

/// A new definition, which the caller deletes; null for a null factory or body.
VKM_EXPORT VKMMarshDefine* VKMCreateMarshDefine(VKMGeoFactory* factory, VKMTopData* data,
                                                const VKMGeometry* body, bool flag);
