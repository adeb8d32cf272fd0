#pragma once

#include "platform/base/VKMExport.h"

class VKMBody;
class VKMCldBody;
class VKMGeoFactory;

/// Builds the sloped wall of an excavation round a closed contour. Heights are z.
///
/// The wall is a band of triangles. Its lip lies 1 % of the wall behind the contour, so that it
/// starts across it, and its far edge |height| / slope outside. Where the contour is concave the
/// far edge follows its convex hull instead, wherever the contour starts; the hull's points that
/// lie in line with their neighbours, to a billionth of the largest coordinate, count as on their
/// chord, so that a contour turned in plan gets the same far edge.
class VKM_EXPORT VKMCldTopExcavationOper {
public:
  explicit VKMCldTopExcavationOper(VKMGeoFactory* factory) : _factory(factory) {}

  /// The far edge lies `height` above the contour. Contour points within `spacing` of the last one
  /// kept, in plan, are dropped, the loop read counter-clockwise in plan from its lowest point in
  /// x, then y and z; the band's quadrilaterals are split, and its triangles face, as on that
  /// reading. So the wall does not depend on where the contour starts or the way it runs, and its
  /// points keep the contour's order. With a non-zero `solidMode` the wall leans away from the
  /// solid given to `Run`, and leaves out the points within `spacing` of its outline. The defaults
  /// are 1, 1, 0.1 and 0.
  void SetParam(double height, double slope, double spacing, int solidMode);

  /// A new body in the factory, with one mesh of doubles. The contour is the active points of all
  /// scans of `contour`, in order. Null when the slope is not positive or no wall can be built.
  VKMCldBody* Run(const VKMCldBody* contour, VKMBody* solid) const;

private:
  VKMGeoFactory* _factory;
  double _height = 1;
  double _slope = 1;
  double _spacing = 0.1;
  bool _isSolidMode = false;
};
