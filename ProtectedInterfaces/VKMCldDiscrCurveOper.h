#pragma once

#include <optional>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMRef.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/model/VKMSoftwareConfiguration.h"
#include "platform/topology/TopologyLists.h"

class VKMCldBody;
class VKMGeoFactory;
class VKMGeometry;

/// Turns edges into scans, one for each edge, in a new cloud body.
///
/// Choose a mode, then call `ComputeScan` as often as wanted. A setter that is given an invalid
/// value leaves no mode at all. **A scan runs with its curve** in every mode, whatever the edge's
/// orientation: it starts at the lower of the edge's two parameters on the curve, and the modes by
/// length measure from there, so an edge reversed on its curve gets the points of the edge that
/// runs with it, in the same order.
class VKM_EXPORT VKMCldDiscrCurveOper {
public:
  VKMCldDiscrCurveOper();

  /// Chords within `sag`, or the resolution if that is larger, and no longer than a positive step.
  void SetModeSagStep(double sag, double step);
  /// From 2 to ten million points, equally spaced in length.
  void SetModeLengthNbPoints(int count);
  /// A point at every multiple of a positive length, then the end. Rounding can give the end twice.
  void SetModeLengthIncrement(double increment);
  /// From 2 to ten million points, equally spaced in parameter.
  void SetModeParam(int count);
  /// The ends, and the crossings with the planes across axis 0, 1 or 2 at the multiples of a
  /// positive spacing.
  void SetModeDirection(double spacing, int axis);

  /// A new body in the factory of the first argument, for the caller to remove; null when it would
  /// have no point. Left out are null edges, edges without a curve, and those on which the
  /// increment or the spacing would take more than ten million steps.
  VKMCldBody* ComputeScan(VKMBody* body);
  VKMCldBody* ComputeScan(VKMGeometry* geometry, const VKMListPtrVKMEdge& edges);

private:
  enum class Mode { None, SagStep, CountByLength, LengthIncrement, CountByParameter, Planes };

  std::optional<std::vector<VKMMathPoint>> PlacePoints(VKMGeoFactory& factory,
                                                       const VKMEdge& edge) const;

  VKMRef<VKMSoftwareConfiguration> _configuration;
  Mode _mode = Mode::None;
  double _sag = 0.01;
  double _step = -1.0;
  int _countByLength = 2;
  int _countByParameter = 2;
  double _increment = 1.0;
  int _axis = 0;
};
