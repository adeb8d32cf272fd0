#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathLists.h"
#include "platform/math/VKMMathSetOfPointsND.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMCldScan;
class VKMCldSetOfScans;
class VKMGeoFactoryProtected;

/// Static services on scans and on their copies in double precision, the 3D point sets.
class VKM_EXPORT VKMCldScanServices {
public:
  // Between scans and point sets

  /// Sets `set` to a new point set, the caller's, with the scan's points rounded to floats. A null
  /// or empty scan leaves `set` as it is.
  static void BuildData(VKMMathSetOfPointsND*& set, VKMCldScan* scan);

  /// A new body with one scan for each set of more than one point, or null when there is none. With
  /// `setOfScans` the scans are gathered in one set of scans.
  static VKMCldBody* CreateCldBodyFromSet(VKMGeoFactoryProtected* factory,
                                          const VKMListPtrVKMMathSetOfPointsND& sets,
                                          unsigned char doublePrecision, unsigned char setOfScans);

  // Queries

  /// Appends, for each position (from 0), a new vector from the point before it to the point after
  /// it; an end stands for any point beyond it. The caller deletes
  /// the vectors. Answers the size of `tangents`, or 0 for a null or empty set.
  static int ComputeTangents(VKMMathSetOfPointsND* set, VKMRawCollint positions,
                             VKMListPtrVKMMathVector& tangents);

  /// Whether two points, of three coordinates each, are at most `distance` apart.
  static bool ConfusionBetweenPoints(const double* a, const double* b, double distance);

  /// Whether every point of `one` is within `distance` of a point of `two`. False for null.
  static bool OneIsIncludedInTwo(VKMMathSetOfPointsND* one, VKMMathSetOfPointsND* two,
                                 double distance);

  /// Whether two scans list a common point number. False for null.
  static bool ScanIntersectionIndex(VKMCldScan* a, VKMCldScan* b);

  // Chaining and splitting. The list owns its sets: those that leave it are deleted. Null entries
  // leave it too.

  /// Drops the sets whose points all lie within `tolerance` of those of another, joins ends within
  /// 100 times the tolerance, drops repeated points, and closes gaps of up to 10 times the
  /// tolerance. `closed` receives 1 or 0 for each set that is left. Both forms join an end to the
  /// nearest end within reach, so that a set shorter than that reach joins by its nearer end, in
  /// any order of the list; ends equally near, as where three sets meet at one point, go to the
  /// earlier set in the list, and to its first point.
  static void PointsReorg(VKMListPtrVKMMathSetOfPointsND& sets, VKMRawCollint& closed,
                          double tolerance);

  /// Joins ends within `joinDistance` and drops points repeated within `tolerance`. `smallestGap`
  /// is lowered to the shortest distance met between the ends of two sets, joined or not.
  static void PointsReorg(VKMListPtrVKMMathSetOfPointsND& sets, double joinDistance,
                          double tolerance, double& smallestGap);

  /// The simple loops of a scan that ends on its first point number and passes through a point
  /// again, as a new set on the scan's points and in no body: the same loops wherever the scan
  /// starts and whichever way it runs, each listed from where the scan enters it, in the order in
  /// which they begin. Null when there is nothing to split, and when the touch points interleave
  /// so that the loops cannot be told apart.
  static VKMCldSetOfScans* SplitClosedScan(VKMGeoFactoryProtected* factory, VKMCldScan* scan);

  // Free edges of the active triangles

  /// A new set, in no body, or null when there is no free edge. `cleanUp` drops the scans that
  /// touch another, **both of them**, and splits those that touch themselves into simple loops.
  static VKMCldSetOfScans* GetFreeEdges(VKMCldPolygon* mesh, int cleanUp);

  /// Deletes the sets of the list, and fills it with a new one, the caller's, for each scan of more
  /// than one point. `withFreeEdges` adds a periodic one for each free edge of the meshes. Answers
  /// whether there is any; a null body gives false and leaves the list alone.
  static bool InitPoints(VKMCldBody* body, VKMListPtrVKMMathSetOfPointsND& sets, int withFreeEdges);
};
