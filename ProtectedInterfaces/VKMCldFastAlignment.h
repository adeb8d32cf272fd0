#pragma once

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "VKMCldBestFitRegistration.h"
#include "VKMCldProjectionOper.h"

namespace vkm {
class Convergence;
}  // namespace vkm

/// Iterative closest point in at most 100 steps, which leaves out the points beyond the threshold
/// and can restrict the motion to a turn about a given axis.
///
/// When two fitted steps in a row move the points the same way, the second is carried on by the
/// rest of the geometric series that their sizes make, at most 9 times its length (Besl and McKay,
/// 1992); the next step is then taken as fitted, and mends any overshoot. A step carried on that
/// leaves its pairs farther off than the fitted step alone would is taken as fitted instead.
///
/// Pairs are also left out as outliers when they lie farther than four spreads of the pairs'
/// distances, the spread being read robustly from their median (at least the resolution of the
/// first target's factory): a trimmed share that follows the scan's own noise.
///
/// `Run` answers `kDone` only when the steps have come to rest: when the last one, and what the
/// steps still to come would add at the rate at which the last two shrank, move no loaded point by
/// more than that resolution; or when the run goes round a cycle at rest, as where the trimming
/// takes a point out and lets it back in again and again: the sets of pairs kept in its last
/// steps are, set for set, those kept a period of two or more steps before, through at least two
/// sets, and the net motion over a period, with what the periods to come would add at the rate at
/// which it shrinks, moves no loaded point by more than the resolution. The pose answered is the
/// one at the step where the cycle is seen. A precision never ends a run that is still moving. A
/// run that fails its first step, fails a later one, ends its 100 steps still moving, or moves
/// those pairs farther off (by more than the rounding of their float distances) before it comes to
/// rest answers `kNotDone`; so does one that comes to rest with more than 30 % of its projected
/// points left out, or with points left out that alone hold some motion that its steps may make
/// (the pairs kept hold that motion, by the surface normals at them, less than a quarter as firmly
/// as all projected pairs and the points beyond a border do): the run has then stalled short of
/// those points, as one does whose scan's far end alone tells a slide. A point beyond a border,
/// which overhangs the targets' border by more than the trimming distance and more than 0.01 (the
/// sag of a tessellation, within which a border as measured may stray), holds the pose along its
/// way back to the border; no step pairs it, as on a part slid along an open tube. Points that are
/// not finite, or lie a million sizes of the targets away, are refused with `kNotDone`. The getters
/// then answer false. The statistics are those of the transformation found.
///
/// Steps of a fit stop at the pose nearest their start, which on a part turned far enough is not
/// its true pose. Without a constrained axis, a run that has stopped (at rest or moving its pairs
/// farther off), or is still moving after 50 steps, therefore looks further, once: a sample of 300
/// of its points is fitted from 47 starts until it comes to rest, or its mean distance has not
/// fallen by a tenth of the resolution in three steps. The starts are the 23 turns about the
/// points' middle that swap or reverse their principal axes, and the 24 poses that lay those axes
/// on the principal axes of the targets' surface (as the feet of a lattice of points over their box
/// find it). No pose is more than about 63 degrees from one of those turns. A scan of fewer than
/// 300 points is its own sample, and is fitted from as many more starts as its fewer points leave
/// room for at the cost of 47 starts of 300 points (313 starts for 45 points), turns about its
/// middle spread evenly over all turns: from few points the steps reach the true pose only from
/// nearer, about 30 degrees on a casting scanned at 45 points. Where the sample's mean
/// distance to the targets (each point counting at most a tenth of the sample's size) falls below
/// half of that at the rest it reaches from the pose found, and by more than the resolution, the
/// run goes on within its 100 steps from the rest, among those nearly as near, that is nearest the
/// pose found. Twin rests of a part with a symmetry hold the same sample against the same surface,
/// and their means differ by what the steps leave at rest, within the resolution: such a part keeps
/// the pose that it came to, or one near it where the run had stalled. The half is a margin for a
/// scan whose cut or noise makes a twin fit a little better or worse, not a bound. The callback is
/// not called while it looks. The search is skipped when the rest lies within the resolution of the
/// targets, or, on a scan of at least 1,000 points, when the sample's mean distance there is within
/// 1.5 times the scan's roughness: the mean noise of its points off their surface, told by how far
/// each of the sample's points lies off the quadric fitted through its 20 nearest points in the
/// scan, as heights over their plane or as offsets to the targets (the lesser median of the two).
/// At any pose a point lies off the targets by about its noise or more, so from a rest within twice
/// that the search could find no rest at half its mean; 1.5 leaves room for the scatter of that
/// median and for the shape of the noise, at any scale and place. A scan that departs from its
/// targets in form, or holds outliers, still pays for the search: on a surface of 70,000 triangles,
/// about as much as 20 steps of a scan of 100,000 points.
///
/// The work is done in coordinates about the centre of the targets' box, so that a part far from
/// the origin comes to rest as near its pose as one at the origin.
///
/// It uses the projection operator that is shared through its first target, and reloads it: let no
/// other user load that operator between `LoadTargets` and `Run`.
class VKM_EXPORT VKMCldFastAlignment : public VKMCldBestFitRegistration {
public:
  struct PointPair {
    VKMMathPointf moving;
    VKMMathPointf projected;
    double squareDistance = 0;  ///< -1 while the point has no orthogonal projection.
    bool isValid = true;
  };

  VKMCldFastAlignment();
  ~VKMCldFastAlignment() override;
  VKMCldFastAlignment(const VKMCldFastAlignment&) = default;
  VKMCldFastAlignment& operator=(const VKMCldFastAlignment&) = default;

  /// Reads VKMCldBestFitExact.
  bool LoadTargets(const VKMListPtrVKMGeometry& targets) override;
  bool LoadMovingPoints(int count, const float* xyz) override;
  using VKMCldBestFitRegistration::LoadMovingPoints;

  // Restrictions. **All the others count only while the axis is constrained.** The arrays hold
  // three coordinates, and null is ignored; setting one does not switch its restriction on.

  /// The motion turns about this direction only, which is z at first and has any length. With a
  /// zero one `Run` answers `kNotDone`.
  void SetConstrainedAxis(bool isConstrained) { _isAxisConstrained = isConstrained; }
  void SetConstrainedAxis(const double* axis);
  bool IsConstrainedAxis() const { return _isAxisConstrained; }
  void GetConstrainedAxis(double* axis) const;

  /// The axis passes through this point, and the motion leaves it in place.
  void SetConstrainedOrigin(bool isConstrained) { _isOriginConstrained = isConstrained; }
  void SetConstrainedOrigin(const double* origin);
  bool IsConstrainedOrigin() const { return _isOriginConstrained; }
  void GetConstrainedOrigin(double* origin) const;

  void SetLockedRotation(bool isLocked) { _isRotationLocked = isLocked; }
  bool IsLockedRotation() const { return _isRotationLocked; }
  /// **Counts only while the rotation is locked too.**
  void SetLockedTranslation(bool isLocked) { _isTranslationLocked = isLocked; }
  bool IsLockedTranslation() const { return _isTranslationLocked; }
  /// The motion does not slide along the axis.
  void SetNormalTranslation(bool isNormal) { _isTranslationNormal = isNormal; }
  bool IsNormalTranslation() const { return _isTranslationNormal; }

  /// The callback's total is 102. Null switches it off.
  void SetFuncIsInterrupted(InterruptionCallback callback) { _callback = callback; }
  /// The callback's context. Always S_OK.
  HRESULT SetProgressTaskUI(void* context);

  Code Run() override;

protected:
  // The stages of a step, each false without the pairs that it needs. A matrix is nine doubles, row
  // by row.

  bool _ComputeProjections();
  bool _ComputeStatistics(Statistics& statistics) const;
  /// Adds `step`, taken about the targets' centre, to the accumulated transformation, and moves the
  /// loaded points by that; the pairs' points are about that centre too.
  bool _ApplyTransformation(const VKMMathTransformation& step);
  /// The centroids of the valid pairs' moving and projected points.
  bool _ComputeBarycenters(PointPair& centroids) const;
  bool _ComputeBestFit3D(VKMMathTransformation& step) const;
  /// `frame` is a rotation that takes `axis` onto z.
  bool _ComputeBestFit2D(const double* frame, const double* axis,
                         VKMMathTransformation& step) const;

  /// The rotation about a unit axis, by radians.
  static void _ComputeRotMatrix(const double* axis, double angle, double* matrix);
  /// The shortest rotation from one direction to another.
  static void _ComputeRotMatrixBetween2Vect(const VKMMathVector& from, const VKMMathVector& to,
                                            double* matrix);
  static void _ComputeLocalRotationOnPoint(const double* point, const double* matrix,
                                           double* result);

private:
  /// One use of the projection operator that a geometry keeps.
  class SharedProjector {
  public:
    explicit SharedProjector(const VKMListPtrVKMGeometry& targets = {});
    SharedProjector(const SharedProjector& other) : SharedProjector(other._targets) {}
    SharedProjector& operator=(SharedProjector other);
    ~SharedProjector();

    VKMCldProjectionOper* Get() const { return _operator; }

  private:
    VKMListPtrVKMGeometry _targets;
    VKMCldProjectionOper* _operator;
  };

  /// The squared distance of each pair, or `kNoDistance` for one that is not valid.
  using PairDistances = std::vector<double>;
  static constexpr double kNoDistance = -1;
  /// Kept in `_distances`, whose room serves every step.
  const PairDistances& ValidDistances();
  /// Whether the pose at rest is held by its inliers: at most 30 % of the points that project are
  /// left out, and those kept hold every small motion at least a quarter as firmly as all of them
  /// and the points beyond a border together.
  bool HoldsItsInliers() const;
  /// The small motions that combine into every step's, each a translation and a turn, the turn in
  /// radians times `size`, about `middle`.
  std::vector<std::array<double, 6>> FreeMotions(const VKMMathPoint& middle, double size) const;
  /// The distance beyond which a pair is an outlier, from the pairs within the threshold.
  double TrimmingDistance() const;
  /// The accumulated transformation in coordinates about the targets' centre.
  VKMMathTransformation LocalPose() const;
  /// Projects a pair whose points are about the targets' centre.
  void ProjectAboutCentre(PointPair& pair);
  /// Moves the points by `taken`, which is `fitted` or `fitted` carried on, projects and measures
  /// them; a step carried on that leaves its pairs farther off than `fitted` promises is withdrawn
  /// for `fitted`. False when a stage fails.
  bool Advance(const VKMMathTransformation& taken, const VKMMathTransformation& fitted,
               const PairDistances& previous, vkm::Convergence& convergence,
               Statistics& statistics);
  /// The mean squared distance of the pairs that had one, and still have one, before and after a
  /// step.
  struct LikeForLike {
    double before = 0;
    double after = 0;
    /// How much nearer they have come; negative when none is left.
    double Gain() const { return before - after; }
  };
  LikeForLike MeanGain(const PairDistances& previous) const;
  /// Where the pose has stopped, the pose about the targets' centre at which the steps come to
  /// rest from a turn of the points that swaps or reverses their principal axes, or lays them on
  /// those of the targets, when a sample of the points lies clearly nearer the targets there.
  std::optional<VKMMathTransformation> NearerRest() const;
  /// The feet on the targets of a lattice of points over their box, about their centre.
  std::vector<VKMMathPoint> LatticeFeet() const;
  /// The mean squared distance of the valid pairs once `step` moves their points, before
  /// projecting again: what the fitted step alone promises, since a new projection is never
  /// farther. Squares, as the fit minimises them: their mean never rises under a plain step.
  double FittedMean(const VKMMathTransformation& step) const;

  VKMCldProjectionOper::VKMCldPrjResultType _resultType = VKMCldProjectionOper::kOnMesh;
  SharedProjector _projector;
  double _resolution = 0;
  VKMListPtrVKMGeometry _targets;
  /// The centre of the targets' box.
  VKMMathPoint _centre;
  double _trimming = 0;
  std::span<const float> _xyz;
  std::vector<std::vector<PointPair>> _pairs;  // in blocks of 1024, in loading order
  std::vector<int> _order;                     // in which the pairs are projected
  PairDistances _distances;                    // of the pairs before the step being taken
  bool _isTranslationLocked = false;
  bool _isRotationLocked = false;
  bool _isOriginConstrained = false;
  VKMMathPoint _origin;
  bool _isAxisConstrained = false;
  VKMMathVector _axis{0, 0, 1};
  bool _isTranslationNormal = false;
  void* _context = nullptr;
  InterruptionCallback _callback = nullptr;
};
