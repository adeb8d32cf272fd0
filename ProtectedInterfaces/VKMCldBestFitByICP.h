#pragma once

#include <memory>
#include <span>
#include <vector>

#include "VKMCldBestFitRegistration.h"
#include "VKMCldProjectionOper.h"

/// Iterative closest point (Besl and McKay, 1992), in at most 25 steps and without rejection.
///
/// Each step removes only a part of the error, about a fifth on a cube. For a tight fit, run again
/// from the moved points, or use `VKMCldFastAlignment`. Wherever the 25 steps end, still on their
/// way from a turn of some tens of degrees or at another pose, the run answers `kNotFitted` when
/// the points' typical distance to the targets (their median distance times 1.18, as for the mean
/// of a normal noise) is more than twice the largest of the scan's roughness, 0.01 (the sag of a
/// tessellation, within which points of a surface lie off a mesh that samples it) and the
/// resolution of the first target's factory. The roughness is the mean noise of the points off
/// their surface, told by how far up to 300 of them lie off the quadric fitted through their 20
/// nearest points, as heights over their plane or as offsets to the targets (the lesser median of
/// the two). At the true pose the distance and the roughness agree within half; at another pose
/// where the steps stop, a scan of 1,000 points or more lay 2.5 times its roughness off or more. On
/// a sparser scan the quadric spans much of the part and can take up the gap to another pose, so
/// that `kDone` may still come at one.
class VKM_EXPORT VKMCldBestFitByICP : public VKMCldBestFitRegistration {
public:
  struct PointPair {
    VKMMathPointf moving;
    VKMMathPointf projected;
    bool isValid = true;
  };

  /// Reads VKMCldBestFitExact.
  VKMCldBestFitByICP();
  /// A copy loads the same targets anew.
  VKMCldBestFitByICP(const VKMCldBestFitByICP& other);
  VKMCldBestFitByICP& operator=(const VKMCldBestFitByICP& other);
  ~VKMCldBestFitByICP() override;

  bool LoadTargets(const VKMListPtrVKMGeometry& targets) override;
  bool LoadMovingPoints(int count, const float* xyz) override;
  using VKMCldBestFitRegistration::LoadMovingPoints;

  /// The callback's total is 27. Null switches it off.
  void SetFuncIsInterrupted(InterruptionCallback callback) { _callback = callback; }
  /// The callback's context. Always S_OK.
  HRESULT SetProgressTaskUI(void* context);

  Code Run() override;

protected:
  // The stages of a step. Each is false without pairs, and the first three without a valid one.

  /// Projects each moving point. Its pair is valid when the projection is orthogonal.
  bool Projection();
  bool Distances(Statistics& statistics, double tolerance) const;
  /// The rigid motion that best takes the valid moving points onto their projections. Pairs and
  /// step are in coordinates about the centre of the targets' box, so that a part far from the
  /// origin keeps its digits.
  bool BestFit(VKMMathTransformation& step) const;
  /// Sets the moving points to the loaded ones, moved by the accumulated transformation.
  bool Transformation();
  /// Adds a step of `BestFit` to the accumulated transformation.
  void Accumulate(const VKMMathTransformation& step);
  /// Makes invalid the pairs farther apart than the mean plus the deviation. `Run` does not.
  bool FarPoints(const Statistics& statistics);
  /// Whether the points at the pose found lie plainly farther off the targets than their noise
  /// explains.
  bool IsPoor();

private:
  VKMCldProjectionOper::VKMCldPrjResultType _resultType;
  std::unique_ptr<VKMCldProjectionOper> _projector;
  VKMListPtrVKMGeometry _targets;
  VKMMathPoint _centre;
  double _resolution = 0;
  std::span<const float> _xyz;
  std::vector<std::vector<PointPair>> _pairs;  // in blocks of 1024, in loading order
  void* _context = nullptr;
  InterruptionCallback _callback = nullptr;
};
