#pragma once

#include "VKMCldEdgeFaceServices.h"
#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMRef.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/topology/TopologyLists.h"

class VKMCrvLimits;
class VKMCrvParam;
class VKMCurve;
class VKMGeoFactory;
namespace vkm::contour {
struct Junction;
struct Limb;
}  // namespace vkm::contour

/// Prepares the boundary of a face: chains its edges, which come in any order and direction, and
/// repairs the gaps, crossings and slight kinks between them.
///
/// Use one cleaner for one contour, and run it once. Angles are in degrees. An *order* lists the
/// edges' positions, from 1, negative for an edge that is run from its end to its start.
class VKM_EXPORT VKMBvqContourCleaner {
public:
  /// Statuses of a run. **Above `kCorrectionFailed`, the status less that value is the position of
  /// an edge** that is missing or shorter than ten resolutions.
  static constexpr int kDone = 0;
  static constexpr int kNoClosestPoints = 1;
  static constexpr int kKeptCurveMoved = 3;
  static constexpr int kMissingGeometry = 4;
  static constexpr int kCorrectionFailed = 10;

  /// The last argument is not used.
  VKMBvqContourCleaner(VKMGeoFactory* factory, const VKMListPtrVKMCell& edges, unsigned char);
  VKMBvqContourCleaner(const VKMBvqContourCleaner&) = delete;
  VKMBvqContourCleaner& operator=(const VKMBvqContourCleaner&) = delete;
  virtual ~VKMBvqContourCleaner();

  /// Takes the edges to follow each other as given.
  void SetKeepOrder() { _keepsOrder = true; }
  /// Whether the last edge is to meet the first; not at first.
  void SetIsClosed(unsigned char isClosed) { _closed = isClosed; }
  /// 1 at first. With 0 the local correction cuts no edge; a negative method changes no edge.
  void SetMethodeCorrection(int method) { _method = method; }
  /// 1, as at first, spreads each correction over the whole edge. Otherwise, and where that fails,
  /// the correction is local.
  void SetNewCleanMethod(unsigned char method) { _newCleanMethod = method; }
  /// Replaces the free edges that have too many segments by simpler ones; not at first.
  void OnReapproxime(unsigned char isOn) { _reapproximates = isOn != 0; }
  /// For that; 0.05, 5 and 8 at first.
  void SetParamApprox(double tolerance, int degree, int maxSegments);
  /// Kinks below the threshold are removed. One that is not positive, as at first, removes none.
  void SetSeuilContinuiteG1(double degrees) { _thresholdG1 = degrees > 0 ? degrees : kUnset; }
  /// Has no effect: the local correction evens out curvatures that nearly agree.
  void SetSeuilContinuiteG2(double value) { _thresholdG2 = value > 0 ? value : kUnset; }

  /// Call each at most once, with one entry for each edge; any other count answers 0. An edge
  /// whose contact code is not 0 is never cut or moved. A face may be null.
  unsigned char SetContact(VKMRawCollint& contacts);
  unsigned char SetFace(const VKMListPtrVKMCell& faces);

  /// Position i of `result` receives edge i or its replacement, which **runs with its curve** and
  /// belongs to the caller. A failed correction leaves the earlier junctions repaired; a short
  /// edge leaves `result` alone. Two edges in contact are left as they meet.
  ///
  /// The junctions are repaired one after the other along the chain, and a cut and a bend of the
  /// same edge do not commute: an edge that one of its junctions cuts and the other bends comes out
  /// a little differently when the chain runs the other way.
  void RunCleaner(VKMListPtrVKMCell& result, int& status);

  /// Chains any edges by their nearest ends, in cubic time, and answers the largest gap.
  ///
  /// With `closed` 1, as in the two other forms, the closing gap counts. With 0 the order opens at
  /// the largest gap. No edge answers -1e30; one edge **appends** 1 to the order.
  double GetBonOrdre(const VKMListPtrVKMCell& edges, unsigned char closed,
                     VKMRawCollint& order) const;
  double GetBonOrdre(const VKMListPtrVKMCell& edges) const;
  /// `middle` receives that of the closing gap. An end edge without a curve is a fatal error.
  double GetBonOrdre(const VKMListPtrVKMCell& edges, VKMMathPoint& middle) const;

  /// As `VKMCldEdgeFaceServices::GetDistanceAngleBout2Edges`.
  int GetDistanceAngleBout2Edges(VKMEdge* first, VKMEdge* second, double& distance,
                                 double& otherDistance, double& angle, double& otherAngle,
                                 int& firstSide, int& secondSide, VKMMathPoint& firstPoint,
                                 VKMMathPoint& secondPoint) const;
  int GetDistanceAngleBout2Edges(VKMEdge* first, VKMEdge* second, double& distance,
                                 double& otherDistance, double& angle, double& otherAngle,
                                 int& firstSide, int& secondSide) const;

private:
  using Junction = vkm::contour::Junction;
  using Limb = vkm::contour::Limb;
  static constexpr double kUnset = -1.0;
  static constexpr int kUnchanged = -1;

  double ChainageBonOrdre(const VKMListPtrVKMCell& edges, unsigned char closed,
                          VKMRawCollint& order) const;
  void Reapproximate(VKMListPtrVKMCell& edges) const;
  int CleanJunction(int first, int second, bool isAtOtherEnds, VKMListPtrVKMCell& edges) const;
  VKMEdge* SnapOntoFace(const VKMEdge* fixedEdge, const VKMCell* face, VKMEdge* freeEdge) const;

  // The corrections answer a status, or `kUnchanged`. Only `kDone` replaces the junction's edges.
  int Correction2Edges(Junction& junction) const;
  int ClassicCorrection(Junction& junction) const;
  int Adaptation2Edges(Junction& junction) const;
  bool FindClosestPoints(Limb& first, Limb& second) const;
  bool Shorten(Limb& limb, VKMBody* body) const;
  VKMEdge* Deform(const Limb& limb, VKMBody* body, const VKMMathPoint& point,
                  VKMMathVector* derivative) const;
  unsigned char DistanceMinimum(VKMCurve* first, VKMCrvLimits* firstLimits, VKMCurve* second,
                                VKMCrvLimits* secondLimits, double& distance, VKMCrvParam& onFirst,
                                VKMCrvParam& onSecond) const;
  /// 0 for the positions 1, 2, 4 and 5, where the edges meet end to end, else 1. Changes nothing.
  static int TargetG0Extrapolation(VKMEdge* first, VKMEdge* second, int position, double gap,
                                   VKMMathPoint& target);
  /// `direction`, scaled to `factor` times the length of `reference`.
  static void ObjectifVecteur(double factor, const VKMMathVector& direction,
                              const VKMMathVector& reference, VKMMathVector& result);

  VKMGeoFactory* _factory;
  VKMRef<VKMSoftwareConfiguration> _configuration;
  VKMCldEdgeFaceServices _services;
  double _toleranceG0;

  VKMListPtrVKMCell _edges;
  VKMRawCollint _contacts;
  VKMListPtrVKMCell _faces;
  VKMRawCollint _order;

  bool _keepsOrder = false;
  unsigned char _closed = 0;
  double _thresholdG1 = kUnset;
  double _thresholdG2 = kUnset;
  int _method = 1;
  unsigned char _newCleanMethod = 1;
  bool _reapproximates = false;
  double _approximationTolerance = 0.05;
  int _approximationDegree = 5;
  int _approximationSegments = 8;
};
