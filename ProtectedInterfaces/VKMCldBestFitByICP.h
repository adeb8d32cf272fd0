#pragma once

#include <memory>
#include <span>
#include <vector>

#include "VKMCldBestFitRegistration.h"
#include "VKMCldProjectionOper.h"

/// Iterative closest point (Besl and McKay, 1992), in at most 25 steps and without rejection.
///
/// Each step removes only a part of the error, about a fifth on a cube, so the steps come to rest
/// only from near the pose: on a noisy scan of a curved part, from within a few tenths of a degree.
/// `kDone` says that the run came to rest: its steps ended at one that changed the mean distance by
/// less than the precision, or at one that raised the mean once its fall had died out, or else its
/// last step, with what the steps to come would add at the rate at which its steps shrank, moves no
/// loaded point by more than the median distance of the pairs at the pose answered (the spread that
/// the scan's noise and the part's departures from its reference give the fit). Lengths below a
/// hundred thousandth of the size of the loaded points count as no motion, so that a part and its
/// scan a thousand times smaller or larger get the same verdict. A run whose pose still slides by
/// more than that, as from a turn of a few degrees or more, answers `kNotDone`, whether it takes
/// all 25 steps or a step raises the mean as it slides: start it nearer, or use
/// `VKMCldFastAlignment`. The mean distance itself is not judged: a part that departs from its
/// reference in form, bent or worn, lies farther off than its noise at its right pose too, and that
/// departure is what is measured. A run that rests at another pose than the part's, nearer its
/// start, is done there.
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

private:
  VKMCldProjectionOper::VKMCldPrjResultType _resultType;
  std::unique_ptr<VKMCldProjectionOper> _projector;
  VKMListPtrVKMGeometry _targets;
  VKMMathPoint _centre;
  std::span<const float> _xyz;
  std::vector<std::vector<PointPair>> _pairs;  // in blocks of 1024, in loading order
  void* _context = nullptr;
  InterruptionCallback _callback = nullptr;
};
