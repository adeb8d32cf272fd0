#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/topology/TopologyLists.h"

class VKMCurve;
class VKMGeoFactory;
class VKMSoftwareConfiguration;
class VKMTopData;
class VKMTopology;

/// Small constructions and queries on topology. What is built lives in the factory, and a null
/// required input gives null. Nothing is written to a journal.
class VKM_EXPORT VKMTopTools {
public:
  /// An edge over the curve's limits, in no body.
  static VKMEdge* CreateEdgeFromCurve(VKMGeoFactory* factory, VKMCurve* curve,
                                      VKMTopData* data = nullptr);

  /// A body of one wire, which holds the very edge given. `flag` has no effect.
  static VKMBody* CreateBodyMonoWireMonoEdge(VKMEdge* edge, VKMGeoFactory* factory,
                                             VKMTopData* data = nullptr, bool flag = false);

  /// Whether it has mesh faces or polyline edges; false for null.
  static bool IsAHWBPolyhedralTopology(const VKMTopology* topology);

  /// The point at the middle parameter, the same in both directions. False, with `middle`
  /// untouched, for an edge that is null or has no curve.
  static bool EvalMiddle(const VKMEdge* edge, VKMMathPoint& middle);

  /// False, with the length 0, for an edge that is null or has no curve. The length is always
  /// exact.
  static bool CalcLength(const VKMSoftwareConfiguration* configuration, const VKMEdge* edge,
                         bool exact, double& length);

  /// Replaces the lists by the body's faces at an edge or a vertex and the orientation of the cell
  /// in each, and answers their number. A seam gives its face twice. `mode` has no effect.
  static int GetBorderedFaces(const VKMBody* body, const VKMCell* cell, VKMListPtrVKMCell& faces,
                              VKMRawCollVKMLONG32& orientations, short mode = 0);

  /// Answers how many faces of the shell the edge bounds, a seam counting two, and writes the first
  /// `capacity` of them, followed by nulls. Without a shell the faces are those of the body.
  static int GetBnddFacesOnShell(const VKMEdge* edge, const VKMShell* shell, const VKMBody* body,
                                 VKMFace** faces, int capacity);
};

/// The same tools under the name of the modeler's interfaces.
class VKMPGMTopTools : public VKMTopTools {};
