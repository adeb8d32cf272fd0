// The growth algorithms of the seeded detection.

#include <utility>
#include <vector>

#include "VKMCldPrimDetectOper.h"

namespace {

using Model = VKMCldPrimitive;

constexpr int kNoLimit = -1;
constexpr int kPatchSteps = 42;
constexpr int kFirstRoundNormals = 20;
constexpr int kSecondRoundNormals = 42;
constexpr int kRansacIterations = 1000;
constexpr int kRansacTestPoints = 10000;
constexpr int kNormalColor = 246;
constexpr int kBestNormalColor = 247;

}  // namespace

/// The selection must gain in each pass, so this ends.
template <class Pass>
void VKMCldPrimDetectOper::RepeatWhileGaining(Pass pass) {
  int before = 0;
  do {
    before = Current().Idx().Size();
    Current().Clear();
    pass();
  } while (Current().Idx().Size() > before);
}

/// Runs `step` from each point of a wave in the directions `first` to `last`. It fills the next
/// wave, and answers whether to go on. A point is selected once, so the waves die out.
template <class Step>
void VKMCldPrimDetectOper::SpreadWaves(int start, Direction first, Direction last, int waveLimit,
                                       Step step) {
  VKMRawCollint wave{start};
  VKMRawCollint nextWave;
  for (int waves = 0; waves != waveLimit && !wave.IsEmpty(); ++waves) {
    for (const int number : wave) {
      VKMMathVector offset;
      Current().CtrToIdx(number, offset);
      for (int direction = first; direction <= last; ++direction) {
        VKMMathVector growth;
        Current().ConvertDir(Direction(direction), offset, growth);
        if (!step(number, growth, nextWave)) return;
      }
    }
    wave.RemoveAll();
    std::swap(wave, nextWave);
  }
}

void VKMCldPrimDetectOper::ClearNeighIdx(VKMCollec::MemoryHandling handling) {
  for (VKMRawCollint& list : _neighborLists) VKMCollec::Empty(list, handling);
}

bool VKMCldPrimDetectOper::SelectIdx(int number, const VKMMathVector& direction,
                                     VKMRawCollint& nextWave) {
  ClearNeighIdx(VKMCollec::KeepAllocation);
  int cellCount = 0;
  GetNeighborhood(number, direction, cellCount, _neighborLists.data());
  const int before = nextWave.Size();
  for (int cell = 0; cell < cellCount; ++cell) {
    _taken.RemoveAll();
    if (Current().SelectIdx(_neighborLists[cell], _taken)) {
      nextWave.Append(Current().SearchFarthestIdx(direction, _taken));
    }
  }
  return nextWave.Size() > before;
}

bool VKMCldPrimDetectOper::SelectIdx(int number, const VKMMathVector& direction,
                                     VKMRawCollint& nextWave, VKMRawCollint& collected) {
  const VKMRawCollint& selection = Current().Idx();
  const int before = selection.Size();
  const bool hasGrown = SelectIdx(number, direction, nextWave);
  for (int position = before + 1; position <= selection.Size(); ++position) {
    collected.Append(selection[position]);
  }
  return hasGrown;
}

bool VKMCldPrimDetectOper::SelectIdx(int start, Direction direction, int waveLimit) {
  SpreadWaves(start, direction, direction, waveLimit,
              [this](int number, const VKMMathVector& growth, VKMRawCollint& nextWave) {
                SelectIdx(number, growth, nextWave);
                return true;
              });
  return true;
}

void VKMCldPrimDetectOper::BigSelectIdx(int start, int stepLimit) {
  int steps = 0;
  SpreadWaves(start, Model::North, Model::West, kNoLimit,
              [&](int number, const VKMMathVector& growth, VKMRawCollint& nextWave) {
                if (SelectIdx(number, growth, nextWave)) ++steps;
                return steps != stepLimit;
              });
}

/// The waves step only towards their directions, from one point of each cell, so on some poses of
/// the cells they die out before parts of the primitive that touch the selection. This takes every
/// point that fits in the cells round a point taken, until none is left, whatever the pose. The
/// cells round a point are those round its own cell, so each cell is visited once.
void VKMCldPrimDetectOper::CloseSelection() {
  std::vector<bool> isVisited;
  const auto visit = [&](int number) {
    if (number >= std::ssize(isVisited)) isVisited.resize(2 * number + 1);
    return !isVisited[number] && (isVisited[number] = true);
  };
  VKMRawCollint frontier = Current().Idx();
  VKMRawCollint cell;
  VKMRawCollint around;
  VKMRawCollint taken;
  while (!frontier.IsEmpty()) {
    taken.RemoveAll();
    for (const int number : frontier) {
      if (!visit(number)) continue;
      cell.RemoveAll();
      GetNeighborhood(number, cell);
      for (const int other : cell) visit(other);
      around.RemoveAll();
      GetBigNeighborhood(number, around);
      Current().SelectIdx(around, taken);
    }
    std::swap(frontier, taken);
  }
}

void VKMCldPrimDetectOper::UpdatePrimByRunning(int normalLimit) {
  Model& model = Current();
  VKMRawCollint collected;
  SpreadWaves(_seed, Model::North, Model::West, kNoLimit,
              [&](int number, const VKMMathVector& growth, VKMRawCollint& nextWave) {
                SelectIdx(number, growth, nextWave, collected);
                if (collected.Size() >= model.NbNormalsRequiredByCalcEquation()) {
                  model.AddToEquation(collected);
                  collected.RemoveAll();
                }
                return normalLimit < 0 || model.NbNormal() < normalLimit;
              });
}

/// Grows and refits along the strip that `constrain` leaves open. A strip of waves that run one
/// way is as wide as the cells that they happen to meet, so each growth is closed: the strip, the
/// fit to it and the growth that decides whether to go on are then those of the band itself.
template <class Constrain>
void VKMCldPrimDetectOper::RunAlongStrip(const VKMRawCollint& numbers, Constrain constrain,
                                         Direction forth, Direction back) {
  Model& model = Current();
  model.Clear();
  model.Add(numbers);
  RepeatWhileGaining([&] {
    constrain();
    SelectIdx(_seed, forth, kNoLimit);
    SelectIdx(_seed, back, kNoLimit);
    CloseSelection();
    model.InitEquation(model.Idx());
    BigSelectIdx(_seed);
    CloseSelection();
  });
}

void VKMCldPrimDetectOper::InitPrimByNSRunning(const VKMRawCollint& numbers) {
  const auto constrain = [&] { Current().StartEWCstr(numbers); };
  RunAlongStrip(numbers, constrain, Model::North, Model::South);
  Current().StopEWCstr();
}

void VKMCldPrimDetectOper::InitPrimByEWRunning(const VKMRawCollint& numbers) {
  const auto constrain = [&] { Current().StartNSCstr(numbers); };
  RunAlongStrip(numbers, constrain, Model::East, Model::West);
  Current().StopNSCstr();
}

void VKMCldPrimDetectOper::ReportConsensus(const VKMRawCollint& numbers) {
  _workingList.Append(numbers);
  Current().RedirectNormal();
  Current().DrawNormals(kNormalColor, kBestNormalColor);
}

void VKMCldPrimDetectOper::RunAlgorithm() {
  Model& model = Current();
  const auto refit = [&] { model.InitEquation(model.Idx()); };
  const auto trySamples = [&](int normalLimit) {
    UpdatePrimByRunning(normalLimit);
    model.OPTSAC(Model::NormalMode);
  };
  const auto tryRandomSamples = [&] {
    UpdatePrimByRunning(kNoLimit);
    model.RANSAC(Model::NormalMode, kRansacIterations, kRansacTestPoints);
  };

  switch (_algorithm) {
    case RefitLoop:
      RepeatWhileGaining([&] {
        BigSelectIdx(_seed);
        refit();
      });
      break;
    case Running: {
      const VKMRawCollint neighborhood = _workingList;
      InitPrimByNSRunning(neighborhood);
      _workingList.Append(model.Idx());
      InitPrimByEWRunning(neighborhood);
      _workingList.Append(model.Idx());
      model.ClearSelection();
      BigSelectIdx(_seed);
      CloseSelection();
      refit();
      break;
    }
    case BoundedRefitLoop:
      RepeatWhileGaining([&] {
        BigSelectIdx(_seed, kPatchSteps);
        _workingList = model.Idx();
        refit();
        BigSelectIdx(_seed);
      });
      break;
    case BoundedOptsac:
      trySamples(kFirstRoundNormals);
      model.Clear();
      trySamples(kSecondRoundNormals);
      ReportConsensus(model.EquationIdx());
      break;
    case Ransac:
      tryRandomSamples();
      model.Clear();
      tryRandomSamples();
      ReportConsensus(model.Idx());
      break;
    case Optsac:
      trySamples(kNoLimit);
      ReportConsensus(model.EquationIdx());
      break;
  }
}

void VKMCldPrimDetectOper::CloudRunning() {
  if (_workingList.IsEmpty()) return;
  RunAlgorithm();

  SelectFromSeed();
  Current().Finalize();
}

void VKMCldPrimDetectOper::SelectFromSeed() {
  Model& model = Current();
  model.ClearSelection();
  BigSelectIdx(_seed);
  // Waves visit only neighbour cells, and so miss a primitive that lies within the seed's own.
  VKMRawCollint seedCell;
  GetNeighborhood(_seed, seedCell);
  model.SelectIdx(seedCell);
  CloseSelection();
}

void VKMCldPrimDetectOper::TestRANSACGrowing() {
  if (!_models.current) return;
  RepeatWhileGaining([this] {
    UpdatePrimByRunning(kSecondRoundNormals);
    Current().OPTSAC(Model::NormalMode);
    BigSelectIdx(_seed);
  });
}
