#include "meshedit/section/PointChain.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <numeric>
#include <span>

#include "platform/math/VKMCldBscServices.h"

// Every step and cost here is a squared distance.

namespace vkm {
namespace {

using Points = std::vector<VKMMathPointf>;
using Run = std::span<const VKMMathPointf>;

constexpr int kMaxRepairs = 5;
constexpr float kClosingFactor = 1.5F;
constexpr float kFar = std::numeric_limits<float>::max();

/// The positions of the nearest two of some points that are sorted by x.
std::pair<int, int> FindClosestPairOfPoints(const Points& sorted) {
  std::pair closest{0, 1};
  float least = kFar;
  for (int a = 0; a < std::ssize(sorted) && least > 0; ++a) {
    for (int b = a + 1; b < std::ssize(sorted) && Square(sorted[b].x - sorted[a].x) <= least; ++b) {
      if (sorted[a].SquareDistanceTo(sorted[b]) >= least) continue;
      least = sorted[a].SquareDistanceTo(sorted[b]);
      closest = {a, b};
    }
  }
  return closest;
}

/// From the closest pair outwards: whichever end has the nearer free point takes it.
Points Grow(Points points) {
  std::ranges::stable_sort(points, {}, &VKMMathPointf::x);
  std::vector<float> xyz(3 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) points[i].CopyTo(&xyz[3 * i]);
  std::vector<int> order(points.size());
  std::iota(order.begin(), order.end(), 0);

  const auto [first, second] = FindClosestPairOfPoints(points);
  std::vector<bool> isTaken(points.size());
  isTaken[first] = isTaken[second] = true;
  const auto nearestTo = [&](int end) {
    return VKMCldBscServices::FindClosestPoint(xyz.data(), order, 0, end, isTaken);
  };

  std::deque<int> chain{first, second};
  auto ahead = nearestTo(second);
  for (auto behind = nearestTo(first); behind && ahead;) {
    const bool growsBack = behind->squareDistance < ahead->squareDistance;
    const int taken = (growsBack ? behind : ahead)->position;
    growsBack ? chain.push_front(taken) : chain.push_back(taken);
    isTaken[taken] = true;
    if (behind->position == taken) behind = nearestTo(chain.front());
    if (ahead->position == taken) ahead = nearestTo(chain.back());
  }

  Points ordered;
  for (const int position : chain) ordered.push_back(points[position]);
  return ordered;
}

/// The position after the first of the largest steps.
std::size_t LargestStep(const Points& chain) {
  const auto step = [&](std::size_t k) { return chain[k - 1].SquareDistanceTo(chain[k]); };
  std::size_t largest = 1;
  for (std::size_t k = 2; k < chain.size(); ++k) {
    if (step(k) > step(largest)) largest = k;
  }
  return largest;
}

/// One way to mend a gap: a piece goes, by one of its ends, next to a point of the other piece.
struct Repair {
  Repair(Run moved, bool isFromBack, Run keptPiece)
      : run(moved.begin(), moved.end()), kept(keptPiece) {
    if (isFromBack) std::ranges::reverse(run);
    const auto linkTo = [&](const VKMMathPointf& point) {
      return run.front().SquareDistanceTo(point);
    };
    target = std::ranges::min_element(kept, {}, linkTo) - kept.begin();
    link = linkTo(kept[target]);
  }

  /// The new chain, or none when it would be no shorter than with a gap of `gap`.
  Points ReorganizeScan(float gap) const {
    const auto costBeside = [&](std::ptrdiff_t neighbour) {
      if (neighbour < 0 || neighbour >= std::ssize(kept)) return link - gap;
      return link - gap - kept[target].SquareDistanceTo(kept[neighbour]) +
             run.back().SquareDistanceTo(kept[neighbour]);
    };
    const float before = costBeside(target - 1);
    const float after = costBeside(target + 1);
    if (before == after || std::min(before, after) >= 0) return {};
    Points chain(kept.begin(), kept.end());
    if (before < after) {
      chain.insert(chain.begin() + target, run.rbegin(), run.rend());
    } else {
      chain.insert(chain.begin() + target + 1, run.begin(), run.end());
    }
    return chain;
  }

  Points run;  // from the end that is linked
  Run kept;
  std::ptrdiff_t target;
  float link;
};

/// Growth leaves stragglers for last, behind a long step. This moves them to where they belong.
bool RepairLargestGap(Points& chain) {
  const std::size_t split = LargestStep(chain);
  const Run head = Run(chain).first(split);
  const Run tail = Run(chain).subspan(split);
  const std::array repairs{Repair(tail, false, head), Repair(head, true, tail),
                           Repair(head, false, tail), Repair(tail, true, head)};
  const Repair& best = *std::ranges::min_element(repairs, {}, &Repair::link);
  const float gap = head.back().SquareDistanceTo(tail.front());
  const bool isTheGapItself = (&best == &repairs[0] && best.target == std::ssize(head) - 1) ||
                              (&best == &repairs[1] && best.target == 0);
  Points repaired = isTheGapItself || gap == 0 ? Points() : best.ReorganizeScan(gap);
  if (repaired.empty()) return false;
  chain = std::move(repaired);
  return true;
}

}  // namespace

Points ChainPoints(const Points& points) {
  Points chain = Grow(points);
  for (int round = 0; round < kMaxRepairs && RepairLargestGap(chain);) ++round;
  const std::size_t largest = LargestStep(chain);
  const float step = chain[largest - 1].SquareDistanceTo(chain[largest]);
  if (kClosingFactor * step > chain.back().SquareDistanceTo(chain.front())) {
    chain.push_back(chain.front());
  }
  return chain;
}

}  // namespace vkm
