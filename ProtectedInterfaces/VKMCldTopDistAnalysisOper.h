#pragma once

#include <memory>

#include "VKMCldDistAnalysisRes.h"
#include "VKMCldProjectionOper.h"
#include "platform/base/VKMStatus.h"

class VKMCldBody;

/// Measures the distance from each point of some sources to some targets.
///
/// A distance is positive outside a solid and negative inside it. A target mesh is read in its
/// one orientation, whatever its stored winding and the order of its faces: each closed piece
/// faces out of the matter that it bounds (a cavity's shell into the cavity, whichever mesh of the
/// target body holds it), and each open piece is wound consistently, as the triangles that hold the
/// larger part of its area are (its lowest triangle at a tie); the distance is positive on the side
/// to which that normal points. With a result type that gives no normal (interpolated or cubic),
/// the side is that of the point on the mesh. It is positive wherever no side exists: on scans and
/// clouds, and on a target mesh that cannot be oriented, as a Moebius band cannot. A distance below
/// 1e-5 counts as 0.
///
/// Set the sources, the targets and any settings, call `Compute`, then `GetResult`. Copies of an
/// operator share the cloud bodies that it made from point bodies; the last holder removes one.
class VKM_EXPORT VKMCldTopDistAnalysisOper {
public:
  /// The caller's choice of the source points to measure.
  class VKMCldClassifier {
  public:
    /// `point` holds three coordinates. Answers true to have it measured.
    virtual bool Classify(const double* point) = 0;
    virtual ~VKMCldClassifier() = default;
  };

  VKMCldTopDistAnalysisOper();
  VKMCldTopDistAnalysisOper(const VKMCldTopDistAnalysisOper&);
  VKMCldTopDistAnalysisOper& operator=(const VKMCldTopDistAnalysisOper&);
  virtual ~VKMCldTopDistAnalysisOper();

  /// Both take cloud bodies and B-rep bodies, skip anything else, and answer E_FAIL when nothing is
  /// left. Point bodies are gathered in one cloud body, which the next call removes. Other B-rep
  /// sources are tessellated here, so `SetStep` comes first.
  HRESULT SetListSources(const VKMListPtrVKMGeometry& sources);
  HRESULT SetListTargets(const VKMListPtrVKMGeometry& targets);
  /// An operator of the caller's, loaded with the targets. It is used as it is, in place of the
  /// list of targets, the accuracy and the direction. Null goes back to these.
  void SetProjectionOperator(VKMCldProjectionOper* projector) { _projector = projector; }

  /// The sag with which B-rep targets are tessellated: 0.01 at first, and at least 9e-5.
  void SetAccuracy(double accuracy) { _accuracy = accuracy; }

  // A length of 0 or less is not set, and none is at first.

  /// Thins the source points to this spacing.
  void SetSampling(double sampling) { _sampling = sampling; }
  /// Drops the points that lie further from the targets.
  void SetThreshold(double threshold) { _threshold = threshold; }
  /// The longest edge in the tessellation of a B-rep source.
  void SetStep(double step) { _step = step; }

  /// Non-zero, as at first, drops the points whose projection is not orthogonal.
  void SetOnlyOrtho(int onlyOrthogonal) { _onlyOrthogonal = onlyOrthogonal != 0; }
  /// Non-zero makes every distance positive.
  void SetAbsolute(int absolute) { _absolute = absolute != 0; }
  /// 0 measures along the direction. Any other value, as at first, measures to the nearest point.
  void SetNormal(int normal) { _toNearest = normal != 0; }
  /// (0, 0, 1) at first.
  void SetDirection(double x, double y, double z) { _direction = {x, y, z}; }
  /// `kOnMesh` at first.
  void SetType(VKMCldProjectionOper::VKMCldPrjResultType type) { _type = type; }
  /// It stays the caller's. Null measures every point.
  void SetClassifier(VKMCldClassifier* classifier) { _classifier = classifier; }

  /// Answers E_FAIL, and leaves no result body, when no point is measured. It overwrites the point
  /// statuses of the sources: 1 where the sampling drops a point, else 0.
  HRESULT Compute();

  /// The statistics, and a cloud body with a vectors cell for each source cell that was measured.
  /// Each vector runs from a source point to its projection, and its flag is clear for a negative
  /// distance. The body is the caller's to remove. Null unless `Compute` succeeded.
  VKMCldBody* GetResult(VKMCldDistAnalysisRes& statistics) const;

  /// The cloud bodies that `SetListSources` made. The tessellations are the caller's to remove.
  void GetTessel(VKMListPtrVKMGeometry& tessellations) const { tessellations = _tessellations; }

private:
  class Measurement;
  class PointBody;

  VKMListPtrVKMGeometry _sources;
  VKMListPtrVKMGeometry _targets;
  VKMListPtrVKMGeometry _tessellations;
  double _accuracy = 0.01;
  double _sampling = -1.0;
  double _threshold = -1.0;
  double _step = -1.0;
  bool _onlyOrthogonal = true;
  bool _absolute = false;
  bool _toNearest = true;
  VKMCldProjectionOper::VKMCldPrjResultType _type = VKMCldProjectionOper::kOnMesh;
  VKMMathVector _direction{0.0, 0.0, 1.0};
  VKMCldClassifier* _classifier = nullptr;
  VKMCldBody* _result = nullptr;
  VKMCldDistAnalysisRes _statistics;
  VKMCldProjectionOper* _projector = nullptr;
  std::shared_ptr<PointBody> _sourcePoints;
  std::shared_ptr<PointBody> _targetPoints;
};
