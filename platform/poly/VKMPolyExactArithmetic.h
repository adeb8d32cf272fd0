#pragma once

#include <memory>

#include "platform/math/VKMMathPoint2D.h"
#include "platform/poly/VKMIPolyMesh.h"

/// The arithmetic context of the polyhedral operators. Their predicates are exact on doubles, so
/// no coordinate is ever snapped or scaled, and the context only records its mode and extent.
class VKMPolyExactArithmetic {
public:
  explicit VKMPolyExactArithmetic(int mode = 0) : _mode(mode) {}

  int GetMode() const { return _mode; }
  /// The largest absolute coordinate that is expected.
  double GetMaxCoord() const { return _maxCoord; }
  void SetMaxCoord(double maxCoord) { _maxCoord = maxCoord; }

  /// The nearest point that the arithmetic can hold, which is the point itself.
  VKMMathPoint Normalize(const VKMMathPoint& point) const { return point; }
  VKMMathPoint2D Normalize(const VKMMathPoint2D& point) const { return point; }

private:
  int _mode;
  double _maxCoord = 0.0;
};

/// Answers S_OK and replaces `exact` by a context whose extent covers the box.
class VKM_EXPORT VKMPolyNormalizeUtils {
public:
  static HRESULT NormalizeBoundingBox(const VKMMathBox& box,
                                      std::unique_ptr<VKMPolyExactArithmetic>& exact);
};

class VKM_EXPORT VKMPolyMeshNormalizeUtils {
public:
  /// `box` becomes the box of both meshes, and `exact` a context that covers it. Answers S_OK.
  static HRESULT NormalizeOperands(const VKMIPolyMesh& first, const VKMIPolyMesh& second,
                                   VKMMathBox& box, std::unique_ptr<VKMPolyExactArithmetic>& exact);
};
