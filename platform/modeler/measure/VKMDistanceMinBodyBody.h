#pragma once

#include "platform/math/VKMMathConstants.h"
#include "platform/topology/operators/VKMTopOperator.h"

class VKMCell;

/// The distance from a body's vertices, edges and faces to the vertices of a point body. From
/// inside a solid it is the distance to the boundary.
class VKM_EXPORT VKMDistanceMinBodyBody final : public VKMTopOperator {
public:
  VKMDistanceMinBodyBody(VKMGeoFactory& factory, VKMTopData* data, const VKMBody& body,
                         const VKMBody& pointBody)
      : VKMTopOperator(&factory, data), _body(&body), _pointBody(&pointBody) {}

  /// Answers 0, or 1 without a result: for an empty body, or a second one that is no point body.
  int Run() override;

  /// `VKMMathInfinite` without a result.
  double GetDistance() const { return _distance; }

  /// The nearest cell of each body, of the lowest dimension among equally near ones. Both are null
  /// without a result.
  void GetCells(VKMCell*& onBody, VKMCell*& onPointBody) const {
    onBody = _onBody;
    onPointBody = _onPointBody;
  }

private:
  const VKMBody* _body;
  const VKMBody* _pointBody;
  double _distance = VKMMathInfinite;
  VKMCell* _onBody = nullptr;
  VKMCell* _onPointBody = nullptr;
};
