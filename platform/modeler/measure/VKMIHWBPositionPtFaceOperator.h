#pragma once

#include <optional>
#include <vector>

#include "platform/geometry/VKMSurParam.h"
#include "platform/geometry/measure/CurveDistance.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/VKMFace.h"

class VKMSoftwareConfiguration;

/// Where a point of a face's surface lies with respect to the face. It honours inner loops and
/// periods, and a seam is no border. The face is read once, at the first run.
class VKM_EXPORT VKMIHWBPositionPtFaceOperator final : public vkm::RefCounted {
public:
  static constexpr short kInside = -1;
  static constexpr short kOnBorder = 0;  ///< Within the resolution of it.
  static constexpr short kOutside = 1;

  VKMIHWBPositionPtFaceOperator(const VKMSurParam& param, const VKMFace& face);
  ~VKMIHWBPositionPtFaceOperator() override;

  void SetSurParam(const VKMSurParam& param) { _param = param; }

  /// Raises a `VKMError` for a face that has no region on a surface.
  void Run();

  /// Outside before the first run, and for a parameter that is not finite.
  short GetLocation() const { return _location; }

private:
  struct Border {
    VKMMathBox box;
    vkm::CurveDistance distance;
  };

  void Prepare();
  bool IsOnBorder() const;
  bool IsInside() const;

  VKMSurParam _param;
  const VKMFace* _face;
  vkm::ScopedGeometry<VKMFace> _standIn;  // gives a face without loops its edges
  std::optional<vkm::FaceRegion> _region;
  std::vector<Border> _borders;
  bool _hasSeamOrPole = false;
  short _location = kOutside;
};

/// A new operator, which the caller releases; null for a null factory or face.
VKM_EXPORT VKMIHWBPositionPtFaceOperator* VKMHWBCreatePositionPtFaceOperator(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration, const VKMSurParam& param,
    const VKMFace* face);
