#pragma once

#include <optional>

#include "platform/base/VKMRef.h"
#include "platform/math/VKMMathPlane.h"

class VKMCldGenEntity;

/// Makes a copy of the active points of a cloud body or cell, and flattens it onto a plane.
///
/// The copy has a new point set of doubles, and stays in the source's factory until the caller
/// removes it. Copying rewrites the point links of the source: each point and its copy name each
/// other. A point active in any cell is copied once; each cell keeps the points active in it, as
/// `VKMCloudSmartDuplicateOper` keeps its points, so that a point that one cell hides stays out of
/// that cell's copy: a mesh keeps the triangles whose three corners are kept, wound as the source
/// reads them, and a closed scan that loses points opens after its widest stretch of them; a grid
/// keeps the smallest window of rows and columns that holds its active points, with holes at the
/// others.
class VKM_EXPORT VKMCldProjectCloudOnPlane {
public:
  VKMCldProjectCloudOnPlane();
  VKMCldProjectCloudOnPlane(const VKMCldProjectCloudOnPlane&) = delete;
  VKMCldProjectCloudOnPlane& operator=(const VKMCldProjectCloudOnPlane&) = delete;
  ~VKMCldProjectCloudOnPlane();

  /// Makes the copy, and holds a reference on both. False for null or without an active point.
  bool SetObjectToProject(VKMCldGenEntity* entity);

  /// Each answers false, and leaves no plane, for a zero normal, a value that is not finite, or an
  /// axis other than 'X', 'Y' and 'Z'.
  bool SetPlane(const VKMMathPlane& plane);
  bool SetPlane(char axis, double offset);
  bool SetPlane(const double origin[3], const double normal[3]);

  /// Moves each point of the copy to the foot of its source point, so a second run with another
  /// plane forgets the first. False without a copy or a plane, and at a point that has lost its
  /// link or whose foot is not finite.
  bool Run();

  /// Writes the copy, without a new reference, and answers whether there is one.
  bool GetResult(VKMCldGenEntity*& copy) const;

private:
  VKMRef<VKMCldGenEntity> _entity;
  VKMRef<VKMCldGenEntity> _copy;
  std::optional<VKMMathPlane> _plane;
  std::optional<int> _axis;  // of an axis plane, whose coordinate is then set exactly
};
