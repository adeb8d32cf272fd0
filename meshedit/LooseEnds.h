#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/math/PointGrid.h"

namespace vkm {

/// The ends of pieces that are to be chained. It picks the piece that repeated passes over their
/// list would: that order fixes where a chain starts and which way it runs.
class LooseEnds {
public:
  /// No end farther than `reach` from a chain's tip can fit it.
  explicit LooseEnds(double reach) : _reach(reach), _ends(reach) {}

  /// Pieces count from 0.
  void Add(const VKMMathPoint& start, const VKMMathPoint& end) {
    _ends.Add(start);
    _ends.Add(end);
    _isTaken.push_back(false);
  }

  bool IsTaken(int piece) const { return _isTaken[piece]; }
  void Take(int piece) { _isTaken[piece] = true; }

  /// Takes the first free piece, from number `from` on and wrapping round, with an end for which
  /// `fits(tip, end)` holds at one of the two tips.
  template <class Fits>
  std::optional<int> TakeNext(const VKMMathPoint& front, const VKMMathPoint& back, int from,
                              Fits fits) {
    std::optional<int> next;
    const auto rank = [&](int piece) { return std::pair{piece < from, piece}; };
    for (const VKMMathPoint& tip : {front, back}) {
      for (const int end : _ends.Within(tip, _reach)) {
        const int piece = end / 2;
        if (IsTaken(piece) || !fits(tip, _ends.Point(end))) continue;
        if (!next || rank(piece) < rank(*next)) next = piece;
      }
    }
    if (next) Take(*next);
    return next;
  }

private:
  double _reach;
  PointGrid _ends;  // two for each piece
  std::vector<bool> _isTaken;
};

}  // namespace vkm
