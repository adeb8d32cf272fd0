#pragma once

#include "platform/base/VKMExport.h"

class VKMBody;
class VKMCldGenEntity;
class VKMCldSetOfScans;
class VKMDomain;
class VKMGeoFactory;
class VKMMathAxis;
class VKMMathPlane;
class VKMMathPoint;
class VKMMathTransformation;
class VKMVertex;
class VKMWire;

/// Static services on point arrays, cloud entities and wires. An array holds three coordinates for
/// each point. Booleans answer true when done.
class VKM_EXPORT VKMCldGeoServices {
public:
  VKMCldGeoServices() = delete;

  // Least-squares planes and frames, at the centroid and along the principal axes. They fail, and
  // leave the plane or frame alone, for fewer than two points or one that is not finite.

  /// Of all points or, when there are `offsets`, of those whose x stands at these places of the
  /// array, counted in coordinates. An offset outside the `count` points is a failure.
  static bool GetMedianPlane(const float* points, int count, const int* offsets, int offsetCount,
                             VKMMathPlane& plane);
  static bool GetMedianPlane(const double* points, int count, const int* offsets, int offsetCount,
                             VKMMathPlane& plane);
  /// `values`, unless null, receives the three root-mean-square spreads, along the normal last.
  static bool GetMedianPlaned(const double* points, int count, VKMMathPlane& plane, double* values);
  static bool GetMedianPlanef(const float* points, int count, VKMMathPlane& plane, double* values);
  static bool InertialFrame(int count, const float* points, VKMMathAxis& frame);

  // Points and topology. A failure leaves the output null or 0.

  /// A new body of one vertex.
  static bool GetBodyFromMathPoint(const VKMMathPoint& point, VKMGeoFactory* factory,
                                   VKMBody*& body);
  /// The first domain of the body on which the point lies, within the resolution.
  static bool GetDomainOnWireFromMathPoint(VKMBody*& body, VKMMathPoint& point, VKMDomain*& domain);
  /// The length from `origin` to the point's foot on the wire, as a share of the wire's, from 0 to
  /// 1. A null origin stands for the wire's first extremity.
  static bool GetRatioFromMathPoint(VKMMathPoint& point, VKMWire*& wire, VKMVertex*& origin,
                                    double& ratio);

  // Cloud entities

  /// The highest among the cells: 0 for clouds and vectors, 1 for scans and grids, 2 for open
  /// meshes and 3 for closed ones. -1 without a cell.
  static int GetCldDimension(const VKMCldGenEntity* entity);
  /// With a closed mesh: dimension 3, the volume, the area and the centre of the volume. With open
  /// ones: dimension 2, the area and its centre. Otherwise dimension 1 and the mean of the points.
  /// What does not apply is 0. Null is a failure, of dimension -1, and so is a measure that is not
  /// finite. Meshes count their active triangles. The closed pieces of all the meshes nest, each
  /// read facing out of the matter whatever its winding: a cavity is taken out of the volume, and a
  /// piece wound inwards adds its own. A mesh that cannot be oriented as a whole, as one that holds
  /// a Moebius band cannot, is read as it is wound.
  static bool GetVolumeAreaCOfG(const VKMCldGenEntity* entity, double& volume, double& area,
                                double* center, int& dimension);
  /// Reverses scans so that each runs the way of the one before it. Two closed scans (flagged, or
  /// ending within the resolution of their first point) run the same way when they turn the same
  /// way about the plane of the first, wherever each starts; other scans are compared point by
  /// point from their starts.
  static void ScansOrientation(VKMCldSetOfScans*& scans);

  // Motions

  /// Whether the differences of the twelve coefficients add up to less than 0.001.
  static bool IsSameTransformation(const VKMMathTransformation& a, const VKMMathTransformation& b);
  /// Applies the shortest rotation that turns `from` onto `to`, a half turn for opposite ones. Null
  /// stands for zero. Always true.
  static bool VectorRotation(const double* from, const double* to, const double* vector,
                             double* result);
};
