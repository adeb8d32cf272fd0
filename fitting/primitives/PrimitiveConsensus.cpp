// Oriented points of the primitive models, and the consensus sampling on them.

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <vector>

#include "VKMCldPrimitive.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/math/PrincipalAxes.h"

namespace {

constexpr double kDrawnNormalLength = 100;
constexpr double kCrossingGap = 1e-4;
/// Of the square of the distance error, a point's share of two spreads that are taken as equal.
constexpr double kEqualSpread = 1e-12;

/// `number` counts from 1.
template <class Items>
auto& ItemAt(Items& items, int number) {
  vkm::CheckIndex(number, static_cast<int>(items.size()));
  return items[number - 1];
}

}  // namespace

template <class Real>
void VKMCldPrimitive::AddOrientedPoint(int count, const Real* xyz, VKMMathPoint* point,
                                       VKMMathVector* normal) {
  const vkm::PrincipalAxes frame = vkm::FindPrincipalAxes(count, xyz);
  if (!frame.isValid) return;
  _orientedPoints.push_back({frame.center, frame.axes[2]});
  if (point) *point = frame.center;
  if (normal) *normal = frame.axes[2];
}

void VKMCldPrimitive::AddNormal(int count, const float* xyz, VKMMathPoint* point,
                                VKMMathVector* normal) {
  AddOrientedPoint(count, xyz, point, normal);
}

void VKMCldPrimitive::AddNormal(int count, const double* xyz, VKMMathPoint* point,
                                VKMMathVector* normal) {
  AddOrientedPoint(count, xyz, point, normal);
}

void VKMCldPrimitive::AddToEquation(const VKMRawCollint& numbers) {
  if (_mode == NormalMode && !numbers.IsEmpty()) {
    const std::vector<double> xyz = _body->GetCoordinatesByNumber<double>(numbers.AsVector());
    AddNormal(numbers.Size(), xyz.data(), nullptr, nullptr);
  }
  _equationPoints.Append(numbers);
}

void VKMCldPrimitive::GetNormal(int number, VKMMathPoint& point) const {
  point = ItemAt(_orientedPoints, number).point;
}

void VKMCldPrimitive::GetNormal(int number, VKMMathVector& normal) const {
  normal = ItemAt(_orientedPoints, number).normal;
}

void VKMCldPrimitive::GetNormal(int number, VKMMathPoint& point, VKMMathVector& normal) const {
  GetNormal(number, point);
  GetNormal(number, normal);
}

void VKMCldPrimitive::SwapNormal(int first, int second) {
  std::swap(ItemAt(_orientedPoints, first), ItemAt(_orientedPoints, second));
}

void VKMCldPrimitive::RedirectNormal(const VKMMathPoint& center, const VKMMathVector& axis) {
  for (auto& [point, normal] : _orientedPoints) {
    if (Dot(normal, Cross(axis, Cross(point - center, axis))) < 0) normal = -normal;
  }
}

void VKMCldPrimitive::NormalProjectOnBase(const VKMMathPoint& point, const VKMMathVector& normal,
                                          const VKMMathPlane& base, VKMMathLine& line) {
  line.Set(base.Foot(point), base.Foot(point + normal));
}

bool VKMCldPrimitive::LineIntersection(const VKMMathLine& first, const VKMMathLine& second,
                                       VKMMathPoint& crossing) const {
  double onFirst = 0;
  double onSecond = 0;
  if (!first.Intersect(second, -_cloudLength, _cloudLength, -_cloudLength, _cloudLength,
                       kCrossingGap, onSecond, onFirst)) {
    return false;
  }
  crossing = first.EvalPoint(onFirst);
  return true;
}

bool VKMCldPrimitive::NormalIntersectionOnBase(const VKMMathPoint& firstPoint,
                                               const VKMMathVector& firstNormal,
                                               const VKMMathPoint& secondPoint,
                                               const VKMMathVector& secondNormal,
                                               const VKMMathPlane& base,
                                               VKMMathPoint& crossing) const {
  if (firstNormal.IsParallel(secondNormal)) return false;
  try {
    VKMMathLine first;
    VKMMathLine second;
    NormalProjectOnBase(firstPoint, firstNormal, base, first);
    NormalProjectOnBase(secondPoint, secondNormal, base, second);
    return LineIntersection(first, second, crossing);
  } catch (const VKMMathInputError&) {
    return false;
  }
}

void VKMCldPrimitive::SetMode(Mode mode) {
  _mode = mode;
  _sampleSize = mode == NormalMode ? _normalsRequired : _pointsRequired;
}

void VKMCldPrimitive::InitSample(Mode mode) {
  SetMode(mode);
  _bestSample.clear();
  _universeSize = mode == NormalMode ? NbNormal() : _equationPoints.Size();
}

bool VKMCldPrimitive::TableContains(int count, const int* table, int value) {
  return table && count >= 1 && std::find(table, table + count, value) != table + count;
}

int* VKMCldPrimitive::RandomSample() {
  if (_sample.empty() || _sampleSize > _universeSize) return nullptr;
  for (int drawn = 0; drawn < _sampleSize;) {
    const int number = std::rand() % _universeSize + 1;
    if (!TableContains(drawn, _sample.data(), number)) _sample[drawn++] = number;
  }
  return _sample.data();
}

void VKMCldPrimitive::SaveSample() {
  if (_mode != NormalMode || _sample.empty()) return;
  _bestSample.assign(_sample.begin(), _sample.begin() + _normalsRequired);
}

bool VKMCldPrimitive::CalcEquation(const int* sample) {
  return _mode == NormalMode && CalcEquationWithNormals(sample);
}

bool VKMCldPrimitive::BeginConsensus(Mode mode) {
  InitSample(mode);
  if (_sample.empty() || _sampleSize > _universeSize) return false;
  SaveEquation();
  _bestSpread = VKMdoubleMax;
  _scoredPoints.clear();
  for (const int number : _equationPoints) {
    _scoredPoints.emplace_back(_body->GetPointByNumber(number));
  }
  return true;
}

void VKMCldPrimitive::EndConsensus() {
  _scoredPoints.clear();
  LoadEquation();
}

/// Scores the equation on the points whose indices `pick` gives, for as long as it can still win.
/// Of equations that hold as many points, the one nearer to them wins. On a patch that many
/// hypotheses hold whole, the first of them would be chosen by the order in which the growth met
/// the points, which follows the pose of the cells. Spreads within rounding of each other are
/// equal, and the first equation keeps its place.
template <class Pick>
void VKMCldPrimitive::KeepIfBetter(int tests, Pick pick, int& bestScore, bool isSampled) {
  const double rounding = kEqualSpread * tests * vkm::Square(_distanceError);
  const auto canWin = [&](int count, double spread) {
    return count > bestScore || (count == bestScore && spread < _bestSpread - rounding);
  };
  struct {
    int count;
    double spread;
  } reached{tests, 0};
  for (int test = 0; test < tests && canWin(reached.count, reached.spread); ++test) {
    const VKMMathVector offset = _scoredPoints[pick(test)] - _center;
    if (RespectEquation(offset)) {
      reached.spread += vkm::Square(Deviation(offset));
    } else {
      --reached.count;
    }
  }
  if (reached.count == 0 || !canWin(reached.count, reached.spread)) return;
  bestScore = reached.count;
  _bestSpread = reached.spread;
  SaveEquation();
  if (isSampled) SaveSample();
}

/// Every hypothesis is scored on the same test points, drawn once: hypotheses that each drew
/// their own would be compared on different points, and the nearer one could lose to one that
/// drew the points near it. When there are no more equation points than tests, the tests are the
/// equation points themselves, each once.
void VKMCldPrimitive::RANSAC(Mode mode, int iterations, int testPoints) {
  if (!BeginConsensus(mode)) return;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  const int pointCount = _equationPoints.Size();
  std::vector<int> tests(std::clamp(testPoints, 0, pointCount));
  if (std::ssize(tests) == pointCount) {
    std::iota(tests.begin(), tests.end(), 0);
  } else {
    for (int& test : tests) test = std::rand() % pointCount;
  }
  const auto testPoint = [&tests](int test) { return tests[test]; };
  const int testCount = static_cast<int>(tests.size());
  int bestScore = 0;
  if (HasEquation()) KeepIfBetter(testCount, testPoint, bestScore, false);
  for (int iteration = 0; iteration < iterations; ++iteration) {
    CalcEquation(RandomSample());
    KeepIfBetter(testCount, testPoint, bestScore);
    if (!MakesHypotheses()) break;
  }
  EndConsensus();
}

void VKMCldPrimitive::OPTSAC(Mode mode) {
  if (!BeginConsensus(mode)) return;
  // The equation before the run competes with the hypotheses on the same terms, and not only
  // when a hypothesis fails and leaves it in place, as two parallel normals do on some poses alone.
  int bestScore = 0;
  const auto everyPoint = [](int test) { return test; };
  if (HasEquation()) {
    KeepIfBetter(static_cast<int>(_scoredPoints.size()), everyPoint, bestScore, false);
  }
  OPTSACRec(1, _sampleSize, Sample(), bestScore);
  EndConsensus();
}

void VKMCldPrimitive::OPTSACRec(int first, int remaining, int* sample, int& bestScore) {
  if (remaining < 1) {
    CalcEquation(sample);
    const auto everyPoint = [](int test) { return test; };
    KeepIfBetter(static_cast<int>(_scoredPoints.size()), everyPoint, bestScore);
    return;
  }
  for (int number = first; number + remaining - 1 <= NbNormal(); ++number) {
    sample[remaining - 1] = number;
    OPTSACRec(number + 1, remaining - 1, sample, bestScore);
    if (!MakesHypotheses()) break;
  }
}

void VKMCldPrimitive::DrawNormal(int index, int color) {
  const auto& [point, normal] = ItemAt(_orientedPoints, index + 1);
  for (const VKMMathPoint& end : {point, point + kDrawnNormalLength * normal}) {
    for (const float coordinate : end.ToArray<float>()) _debugLines.Append(coordinate);
  }
  _debugColors.Append(color);
}

void VKMCldPrimitive::DrawNormals(int color, int bestColor) {
  for (int index = 0; index < NbNormal(); ++index) {
    DrawNormal(index, std::ranges::count(_bestSample, index + 1) > 0 ? bestColor : color);
  }
}

void VKMCldPrimitive::DrawLines(VKMRawCollfloat& lines, VKMRawCollint& colors) {
  lines.Append(_debugLines);
  colors.Append(_debugColors);
  ClearDebug(VKMCollec::ReleaseAllocation);
}
