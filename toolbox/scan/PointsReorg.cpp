// Chains point sets end to end into longer polylines.

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "VKMCldScanServices.h"
#include "platform/math/PointGrid.h"

namespace {

using PointSet = VKMMathSetOfPointsND;
using SetList = VKMListPtrVKMMathSetOfPointsND;

// In tolerances.
constexpr double kJoinDistance = 100.0;
constexpr double kClosingDistance = 10.0;

constexpr int kNone = -1;

VKMMathPoint FirstPoint(const PointSet& set) { return set.GetPoint(0); }
VKMMathPoint LastPoint(const PointSet& set) { return set.GetPoint(set.GetNumberOfPoints() - 1); }
double EndGap(const PointSet& set) { return FirstPoint(set).DistanceTo(LastPoint(set)); }

/// Deletes the sets of fewer points than that, and closes the gaps in the list.
void DropShorterThan(int pointCount, SetList& sets) {
  SetList kept;
  for (PointSet* set : sets) {
    if (set && set->GetNumberOfPoints() >= pointCount) {
      kept.Append(set);
    } else {
      delete set;
    }
  }
  sets = std::move(kept);
}

void Delete(PointSet*& entry) { delete std::exchange(entry, nullptr); }

/// Of two sets that include each other, the earlier stays.
void DropIncludedSets(SetList& list, double tolerance) {
  const std::span<PointSet*> sets(list);
  vkm::PointGrid grid(tolerance);
  std::vector<int> owners;
  for (int rank = 0; rank < std::ssize(sets); ++rank) {
    for (const VKMMathPoint& point : sets[rank]->GetPoints()) grid.Add(point);
    owners.resize(grid.Size(), rank);
  }
  const auto setsNear = [&](const VKMMathPoint& point) {
    std::vector<int> near = grid.Within(point, tolerance);
    for (int& entry : near) entry = owners[entry];
    near.erase(std::unique(near.begin(), near.end()), near.end());
    return near;
  };
  const auto isIncluded = [&](int inner, int outer) {
    for (int i = sets[inner]->GetNumberOfPoints() - 1; i >= 0; --i) {
      if (!std::ranges::binary_search(setsNear(sets[inner]->GetPoint(i)), outer)) return false;
    }
    return true;
  };

  for (int rank = 0; rank < std::ssize(sets); ++rank) {
    if (!sets[rank]) continue;
    for (const int other : setsNear(FirstPoint(*sets[rank]))) {
      if (other == rank || !sets[other] || !isIncluded(rank, other)) continue;
      Delete(sets[isIncluded(other, rank) ? other : rank]);
      if (!sets[rank]) break;
    }
  }
  DropShorterThan(1, list);
}

/// Lets each set in turn take in the nearest that starts or ends near its last point, then,
/// reversed, those near its other end. The entry of a set that is taken in becomes null.
class Chainer {
public:
  /// `isLastPointStrict` refuses a set whose last point is exactly the join distance away.
  /// `smallestGap` bounds the gaps that are worth noting.
  Chainer(std::span<PointSet*> sets, double joinDistance, bool isLastPointStrict,
          double smallestGap)
      : _sets(sets),
        _joinDistance(joinDistance),
        _isLastPointStrict(isLastPointStrict),
        _smallestGap(smallestGap) {
    for (int rank = 0; rank < std::ssize(sets); ++rank) {
      _tips.push_back({FirstPoint(*sets[rank]), rank});
      _tips.push_back({LastPoint(*sets[rank]), rank});
      _ends.push_back({2 * rank, 2 * rank + 1});
    }
  }

  /// Answers the smallest gap.
  double Run() {
    for (int rank = 0; rank < std::ssize(_sets); ++rank) {
      if (!_sets[rank]) continue;
      Extend(rank);
      Reverse(rank);
      Extend(rank);
    }
    return _smallestGap;
  }

private:
  /// An end of one of the given sets, and the chain that it now ends, if any.
  struct Tip {
    VKMMathPoint point;
    int owner;
  };
  struct Ends {
    int first;
    int last;
  };

  void Extend(int rank) {
    for (;;) {
      const VKMMathPoint from = _tips[_ends[rank].last].point;
      const std::vector<int> near = OtherTipsNear(from, rank);
      const int nearest = NearestJoinableTip(from, near);
      if (nearest == kNone) {
        for (const int tip : near) NoteGap(from, tip);
        return;
      }
      const int next = _tips[nearest].owner;
      NoteGap(from, _ends[next].first);
      NoteGap(from, _ends[next].last);
      // A set shorter than the join distance has both ends within it: the nearer one is the joint.
      if (nearest == _ends[next].last) Reverse(next);
      Append(rank, next);
    }
  }

  /// Those within the join distance, or within the smallest gap.
  std::vector<int> OtherTipsNear(const VKMMathPoint& point, int rank) {
    const double reach = std::max(_joinDistance, _smallestGap);
    // The cells follow the shrinking reach, so that a search reads few tips.
    if (!_grid || reach < _cellSize / 2) {
      _grid.emplace(_cellSize = reach);
      for (const Tip& tip : _tips) _grid->Add(tip.point);
    }
    std::vector<int> near = _grid->Within(point, reach);
    std::erase_if(near,
                  [&](int tip) { return _tips[tip].owner == kNone || _tips[tip].owner == rank; });
    return near;
  }

  /// The joinable tip nearest to `from`, so that a set shorter than the join distance is not passed
  /// over for one beyond it, whatever the order of the list; on a tie the earlier set, then its
  /// first point. `kNone` when none is joinable.
  int NearestJoinableTip(const VKMMathPoint& from, const std::vector<int>& near) const {
    int nearest = kNone;
    double nearestGap = 0.0;
    const auto rankOf = [&](int tip) {
      const int owner = _tips[tip].owner;
      return std::pair{owner, tip == _ends[owner].first ? 0 : 1};
    };
    for (const int tip : near) {
      if (!IsJoinable(from, tip)) continue;
      const double gap = from.DistanceTo(_tips[tip].point);
      if (nearest == kNone || gap < nearestGap ||
          (gap == nearestGap && rankOf(tip) < rankOf(nearest))) {
        nearest = tip;
        nearestGap = gap;
      }
    }
    return nearest;
  }

  bool IsJoinable(const VKMMathPoint& from, int tip) const {
    const double gap = from.DistanceTo(_tips[tip].point);
    const bool isStrict = _isLastPointStrict && tip == _ends[_tips[tip].owner].last;
    return isStrict ? gap < _joinDistance : gap <= _joinDistance;
  }

  void NoteGap(const VKMMathPoint& from, int tip) {
    _smallestGap = std::min(_smallestGap, from.DistanceTo(_tips[tip].point));
  }

  void Reverse(int rank) {
    _sets[rank]->AutoInvert();
    std::swap(_ends[rank].first, _ends[rank].last);
  }

  void Append(int rank, int next) {
    _sets[rank]->AddSet(*_sets[next]);
    Delete(_sets[next]);
    _tips[_ends[rank].last].owner = _tips[_ends[next].first].owner = kNone;
    _ends[rank].last = _ends[next].last;
    _tips[_ends[rank].last].owner = rank;
  }

  std::span<PointSet*> _sets;
  double _joinDistance;
  bool _isLastPointStrict;
  double _smallestGap;
  std::vector<Tip> _tips;
  std::vector<Ends> _ends;  // by set
  std::optional<vkm::PointGrid> _grid;
  double _cellSize = 0.0;
};

/// Drops repeated points. A set whose end gap `closes` gets its first point again, unless it ends
/// within `closedDistance` of it.
template <class Closes>
void Clean(SetList& sets, double tolerance, const Closes& closes, double closedDistance) {
  for (PointSet* set : sets) {
    if (!set) continue;
    const bool isLoop = closes(EndGap(*set));
    set->RemoveMultiplePoints(tolerance);
    if (isLoop) set->AddNewPoint(FirstPoint(*set), closedDistance);
  }
  DropShorterThan(2, sets);
}

}  // namespace

void VKMCldScanServices::PointsReorg(SetList& sets, VKMRawCollint& closed, double tolerance) {
  closed.RemoveAll();
  DropShorterThan(1, sets);
  DropIncludedSets(sets, tolerance);
  Chainer(sets, kJoinDistance * tolerance, false, 0.0).Run();
  const auto closes = [&](double gap) { return gap <= kClosingDistance * tolerance; };
  Clean(sets, tolerance, closes, tolerance);
  for (const PointSet* set : sets) closed.Append(EndGap(*set) <= tolerance);
}

void VKMCldScanServices::PointsReorg(SetList& sets, double joinDistance, double tolerance,
                                     double& smallestGap) {
  DropShorterThan(1, sets);
  smallestGap = Chainer(sets, joinDistance, true, smallestGap).Run();
  const auto closes = [&](double gap) { return gap < tolerance; };
  Clean(sets, tolerance, closes, joinDistance);
}
