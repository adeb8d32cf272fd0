#pragma once

#include <vector>

#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMMathTransformation.h"
#include "platform/model/VKMGeometry.h"

class VKMCldBody;
class VKMCldCriterionTolZone;
class VKMZqCloudPolygonCutOper;

/// Geometric tolerance characteristics of a scanned feature, held as a cloud body.
///
/// *Sections* cut the body's meshes across an axis, at `sectionCount` even stations from `origin`
/// to origin + length x direction: keep both ends inside the feature, or on its rims; the first or
/// last station whose cut gives no loop is cut again a few roundings of the coordinates inside (or
/// a resolution inside, where that gives none), since rounding puts a rim on both sides of its
/// plane. Each closed loop of a cut is measured as a curve, about its least-squares circle, however
/// far it strays from it. **A station is dropped only when its cut misses the feature; one that
/// cuts it and gives no closed loop fails the measure with E_FAIL**, since the worst of the feature
/// may lie there: the figures are then those of nothing measured, and the counts, where an
/// operation gives them, tell what happened.
///
/// The answer is E_INVALIDARG for a null body, a count below 2, stations closer than the factory's
/// resolution, or an axis that is zero or not finite; E_FAIL when nothing could be measured. A
/// figure is never reported with S_OK unless something was measured. The cut joins points that lie
/// within half the factory's resolution, so a loop may cut a corner by up to that much, and a
/// figure of the sections is good to about the resolution however much finer the feature: one whose
/// sides are a few resolutions long needs a finer resolution in its factory. Most add a
/// `VKMCldVectors` cell to the body for display, which no later measure sees.
class VKM_EXPORT VKMCldGTCServices {
public:
  /// The least-squares cylinder of all points: the axis point level with the lowest of them, the
  /// unit axis and the height. The axis has its component of largest magnitude positive (the first
  /// of those equal to a millionth), so that the answer follows neither the order of the points nor
  /// their place. `radialSpread`, unless null, receives the largest less the smallest distance to
  /// the axis.
  static HRESULT ComputeCylinderAxis(VKMCldBody* body, VKMMathPoint& origin, VKMMathVector& axis,
                                     double& height, float* radialSpread);

  /// The largest spread of the radii of a loop, about its least-squares circle, over the loops
  /// that were measured. E_FAIL, with -1, when no section gave a loop, or when a station whose
  /// plane crosses the feature's triangles along more than the resolution gave none: a cut drops
  /// what is shorter than the resolution, and can so lose a feature whose sides are finer (for a
  /// small part, give its factory a finer resolution). A station that only grazes the feature,
  /// as at its ends, is one that misses it.
  static HRESULT ComputeCircularity(VKMCldBody* body, const VKMMathPoint& origin,
                                    const VKMMathVector& direction, const double& length,
                                    const int& sectionCount, float& circularity);
  /// The same, with the number of sections measured: fewer than `sectionCount` means that some
  /// were dropped, and the worst of the feature may lie in one of them.
  static HRESULT ComputeCircularity(VKMCldBody* body, const VKMMathPoint& origin,
                                    const VKMMathVector& direction, const double& length,
                                    const int& sectionCount, float& circularity,
                                    int& measuredSections);
  /// The same, with the number of stations dropped, whose cut missed the feature or gave no loop.
  static HRESULT ComputeCircularity(VKMCldBody* body, const VKMMathPoint& origin,
                                    const VKMMathVector& direction, const double& length,
                                    const int& sectionCount, float& circularity,
                                    int& measuredSections, int& droppedSections);

  /// The same for a body whose points are one section, flat within the resolution.
  static HRESULT ComputeCircularityFromSimpleCircle(VKMCldBody* body, float& circularity);

  /// The extremes of the distance from a section's point, through its centre, to the opposite wall.
  /// E_FAIL, with -1 and 1e6, when no point has an opposite wall or a station through the feature
  /// gave no loop.
  static HRESULT ComputeCylinderDiameter(VKMCldBody* body, const double& nominalDiameter,
                                         const VKMMathPoint& origin, const VKMMathVector& direction,
                                         const double& length, const int& sectionCount,
                                         float& largest, float& smallest);
  /// The same, with the numbers of stations measured and dropped.
  static HRESULT ComputeCylinderDiameter(VKMCldBody* body, const double& nominalDiameter,
                                         const VKMMathPoint& origin, const VKMMathVector& direction,
                                         const double& length, const int& sectionCount,
                                         float& largest, float& smallest, int& measuredSections,
                                         int& droppedSections);

  /// Straightness of the generatrices: the widest band about the least-squares line of a polyline,
  /// taken as a curve (each segment weighs by its length), over `planeCount` planes through the
  /// axis. The meshes must be the open wall alone, without end faces, and are cut whole, whatever
  /// `length`.
  ///
  /// E_FAIL, with -1e6, when no plane cut anything.
  static HRESULT ComputeGeneratrixFromConic(VKMCldBody* body, const VKMMathPoint& origin,
                                            const VKMMathVector& direction, const double& length,
                                            const int& planeCount, float& straightness);

  /// The least-squares line of the sections' centres, and the largest distance of one from it.
  /// `givenDirection`, unless null, is held, and with it `givenOrigin`. A free line needs two
  /// centres.
  static HRESULT ComputeMeanLineFromConic(VKMCldBody* body, const VKMMathPoint& origin,
                                          const VKMMathVector& direction, const double& length,
                                          const int& sectionCount, VKMMathPoint& lineOrigin,
                                          VKMMathVector& lineDirection, float& largestDistance,
                                          const VKMMathVector* givenDirection,
                                          const VKMMathPoint* givenOrigin);

  /// Sorts the points by their distance along the axis from `origin`, which should lie at one end,
  /// into slices of equal counts, and gives the centre of each slice's circle under the criterion.
  /// Points left over make further slices. The list is empty on failure; `length` is not used.
  static std::vector<VKMMathPoint> ComputeRealAxeFromConic(
      VKMCldBody* body, const VKMMathPoint& origin, const VKMMathVector& direction,
      const double& length, const int& sliceCount, const VKMCldCriterionTolZone* criterion);

  /// The least-squares line of one section, taken as a curve: each segment of its polylines weighs
  /// by its length, so that neither where a closed loop starts nor how finely the cut splits it
  /// near a vertex moves the line. `count` is the number of points of all its polylines, a closed
  /// one ending on its first point again; `xyz`, unless null, receives a new array of them, three
  /// coordinates each: free it with `delete[]`. E_FAIL when the plane cuts nothing.
  static HRESULT GetMeanLineFromPlanarSection(VKMZqCloudPolygonCutOper* cutter,
                                              const VKMMathPlane& plane, int& count, double** xyz,
                                              VKMMathPoint& lineOrigin,
                                              VKMMathVector& lineDirection);

  /// The largest distance of a point, moved by `transformation`, from the nominal geometry: from
  /// the nearest point of its bounded faces, on their edges and at their vertices too. It is a
  /// deviation to one side, not the width of a zone. E_FAIL when a point does not project, or only
  /// onto the tessellation of a face.
  static HRESULT ComputeProfileOfASurface(VKMCldBody* body, const VKMListPtrVKMGeometry& nominal,
                                          const VKMMathTransformation& transformation,
                                          double& profile);

  /// Registers the active points on the nominal geometry by iterative closest point, pairing each
  /// with the nearest point of the bounded faces of B-rep bodies, edges included, in coordinates
  /// about the nominal's centre, until the steps come to rest: until the last step, and what
  /// the steps to come would add at the rate of the last two, move no point by more than a tenth of
  /// the nominal's resolution. It takes at most 400 steps. E_FAIL when a point is not finite
  /// or lies a million sizes of the nominal away, when no point projects, or when the steps are
  /// still moving after 400; a failure leaves `transformation` as it is.
  static HRESULT ComputeTransfoByBestFit(VKMCldBody* body, const VKMListPtrVKMGeometry& nominal,
                                         VKMMathTransformation& transformation);

  /// The least-squares plane, through the centroid.
  static VKMMathPlane InitPlanMedian(std::vector<VKMMathPoint> points);
  /// The foot of `point` on a line.
  static VKMMathPoint ProjetedeASurVect(const VKMMathPoint& point, const VKMMathPoint& origin,
                                        const VKMMathVector& direction);
  /// Both copy into the caller's array, which must be large enough; null is ignored.
  static void vector2double(std::vector<VKMMathPoint> points, double*& xyz);
  static void vector2int(std::vector<int> values, int*& array);
};
