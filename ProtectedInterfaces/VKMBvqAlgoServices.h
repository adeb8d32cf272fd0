#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMStatus.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/topology/TopologyLists.h"

class VKMCurve;
class VKMGeoFactory;
class VKMNurbsCurve;
class VKMNurbsSurface;
class VKMPCurve;
class VKMSoftwareConfiguration;
class VKMSurface;
class VKMTopData;
using VKMListPtrVKMPCurve = VKMListPtr<VKMPCurve>;

/// Topology and geometry services for the reconstruction of surfaces.
///
/// A null input or a missing geometry gives E_FAIL, false, null or an empty list. Angles are in
/// degrees. New objects live in the factory and are the caller's to remove.
class VKM_EXPORT VKMBvqAlgoServices {
public:
  VKMBvqAlgoServices() = delete;

  // Queries

  /// The cells in the body's order, and its number of domains.
  static VKMListPtrVKMEdge GetEdgeListFromBody(VKMBody* body);
  static VKMListPtrVKMEdge GetEdgeListFromBody(VKMBody* body, int& domainCount);
  static VKMListPtrVKMFace GetFaceListFromBody(VKMBody* body);
  static VKMListPtrVKMFace GetFaceListFromBody(VKMBody* body, int& domainCount);

  /// The p-curves that the edge's edge curve gathers.
  static HRESULT GetPCurves(VKMEdge* edge, VKMListPtrVKMPCurve& curves);
  /// The edges of the face's first loop and, in step, their p-curves, null where there is none. A
  /// null input leaves both lists as they were.
  static HRESULT GetPCurves(VKMSoftwareConfiguration* configuration, VKMFace* face,
                            VKMListPtrVKMPCurve& curves, VKMListPtrVKMEdge& edges);

  /// Whether they are one vertex, or at most the resolution apart.
  static bool SameVertex(VKMVertex* first, VKMVertex* second);

  /// The point at the middle parameter.
  static bool EvalMiddle(VKMEdge* edge, VKMMathPoint& middle);
  /// `first` is at the low parameter for a side below 1, and otherwise at the high one.
  static HRESULT GetEdgeMainPoints(VKMEdge* edge, int side, VKMMathPoint& first,
                                   VKMMathPoint& second, VKMMathPoint& middle);
  /// The curve's derivative at the low (0), high (1) or middle (2) parameter: neither unit nor
  /// turned by the edge's orientation.
  static HRESULT GetEdgeMainTgt(VKMEdge* edge, int where, VKMMathVector& tangent);

  /// The angle between the tangents, each in its edge's direction, at the first two ends that are
  /// closer than the resolution. **It is not folded**: smooth edges give 0 head to tail, and 180
  /// head to head. Edges that do not meet give E_FAIL and 0.
  static HRESULT GetEdgesTgt(VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration,
                             VKMEdge* first, VKMEdge* second, double& angle);

  // Building and conversion

  /// New bodies that hold the very cells given.
  static VKMBody* CreateBodyFromFace(VKMFace* face);
  static VKMBody* CreateBodyFromWire(VKMGeoFactory* factory, VKMWire* wire);
  static VKMBody* CreateEdgeFromBody(VKMGeoFactory* factory, VKMEdge* edge);
  /// An edge over the curve's limits, in no body.
  static VKMEdge* CreateEdgeFromCurve(VKMGeoFactory* factory, VKMCurve* curve);

  /// Fits the curve over its limits. A positive segment count or degree is used as given, even if
  /// the fit then misses the resolution. `data` must have a configuration.
  static bool ConvertAnyCurveToNurbs(VKMGeoFactory* factory, VKMTopData* data, VKMCurve* curve,
                                     VKMNurbsCurve*& nurbs, int segmentCount, int degree);
  /// A new edge on such a fit of **the whole curve** of an edge. An edge without a curve gives true
  /// and null.
  static bool ConvertPCurveToNurbs(VKMGeoFactory* factory, VKMTopData* data, VKMEdge* edge,
                                   VKMEdge*& newEdge, int segmentCount, int degree);

  /// Extends a surface in place on all four sides: a plane by a percentage of its current limits,
  /// any other by one of its maximum limits, which then become current. Answers 1, or 0 for a null
  /// input or a percentage that is not positive and finite. **1 does not mean that the surface
  /// grew**: an extension that cannot be made (one that overflows) leaves the maximum limits as
  /// they were, and they become current all the same.
  static int Extrapol(VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration,
                      VKMSurface* surface, double percent);
  /// Moves the low sides of the current limits out by `fraction` of the range, and then the high
  /// sides by `fraction` / (1 + `fraction`) of the first range. A negative fraction shrinks.
  static void Extrapolation(VKMNurbsSurface* surface, double fraction);

  // Wires and connections

  /// Joins at least two edges into one wire, and merges those whose kink is within `angle` into
  /// one new edge, within `distance`. The edges given are unchanged. Edges that form more than one
  /// wire, and a negative tolerance, give the empty list.
  static VKMListPtrVKMEdge CleanWire(VKMGeoFactory* factory, VKMTopData* data,
                                     const VKMListPtrVKMEdge& edges, double angle, double distance);

  /// The order of continuity at each vertex of the wire, both ends included: 0 in position, 1 in
  /// tangent (half a degree), 2 in curvature (5 %), and -1 at a free end, at a gap and on a wire of
  /// one edge. **`vertices` can be longer than `statuses` and `points`**: it also holds the
  /// vertices that could not be judged.
  static HRESULT CheckWireContinuity(VKMGeoFactory* factory, VKMTopData* data, VKMWire* wire,
                                     std::vector<int>& statuses, std::vector<VKMMathPoint>& points,
                                     unsigned char& isClosed, std::vector<VKMVertex*>& vertices);

  /// Measures the gap and the angle, folded into [0, 90], between the faces of an assembled body.
  ///
  /// An edge is measured when it is longer than `tolerance`, its middle lies within that of the
  /// nearest of `points`, `mask` holds no 0 at that point's position, and its edge curve gathers a
  /// p-curve on each of two surfaces, as sewing leaves it. E_FAIL when there is no such edge. The
  /// two locations are written only for a maximum above 0.
  ///
  /// `gaps` and `angles` are new arrays of `arraySize` maxima, one for each edge measured: free
  /// them with `delete[]`. The samples of an edge run from its end to its start. **The lists of
  /// samples can be longer than the arrays**: they hold an empty entry for an edge on two p-curves
  /// that could not be measured, such as one between faces of the same surface.
  static HRESULT AssemblyConnectChecker(
      VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration, VKMBody* body,
      double tolerance, VKMRawCollint mask, std::vector<VKMMathPoint> points, int& edgeCount,
      double& maxGap, double& maxAngle, VKMMathPoint& maxGapLocation,
      VKMMathPoint& maxAngleLocation, int& arraySize, double*& gaps, double*& angles,
      std::vector<std::vector<double>>& sampleAngles,
      std::vector<std::vector<VKMMathPoint>>& samplePoints);
};
