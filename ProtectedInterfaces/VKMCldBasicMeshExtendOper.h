#pragma once

#include <vector>

#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPoint.h"

class VKMCldBody;

/// Extends meshes in place by one strip of triangles along chosen free borders.
///
/// Each border vertex moves straight out, within the surface, so a strip that is wide for a concave
/// border folds over itself. `VKMCldSmartMeshExtendOper` does not.
class VKM_EXPORT VKMCldBasicMeshExtendOper {
public:
  VKMCldBasicMeshExtendOper() = default;
  VKMCldBasicMeshExtendOper(const VKMCldBasicMeshExtendOper&) = default;
  VKMCldBasicMeshExtendOper& operator=(const VKMCldBasicMeshExtendOper&) = default;
  virtual ~VKMCldBasicMeshExtendOper();

  /// Adds the strips, as yet without width, and borrows the body.
  ///
  /// `selection` has an entry for each free border, mesh by mesh in the order of
  /// `VKMCldPolygon::CreateFreeBorders`, and a non-zero one selects it. An empty list is filled
  /// with ones; one of another length loads nothing.
  void LoadMesh(VKMCldBody* body, VKMRawCollint& selection);

  /// Widens the strips by `distance`: calls add up. 0 when done; 1 when nothing is loaded or the
  /// distance is not finite.
  int Extend(double distance);

private:
  /// A vertex on the outer side of a strip.
  struct Rim {
    int pointNumber;
    VKMMathPoint position;
    VKMMathVector direction;
  };

  VKMCldBody* _body = nullptr;
  std::vector<Rim> _rim;
};
