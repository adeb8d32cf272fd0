#pragma once

#include <optional>

#include "platform/math/VKMMathPoint.h"
#include "platform/modeler/building/BodyOperator.h"

class VKMPoint;

/// Makes a body of one vertex. There is no result without a finite point.
class VKM_EXPORT VKMTopVertex final : public vkm::BodyOperator {
public:
  VKMTopVertex(VKMGeoFactory& factory, VKMTopData* data, VKMPoint* point)
      : BodyOperator(&factory, data), _point(point) {}

  /// Takes the place of the point given at creation.
  void SetPoint(const VKMMathPoint& position) { _position = position; }

private:
  VKMBody* Build() override;

  VKMPoint* _point;
  std::optional<VKMMathPoint> _position;
};
