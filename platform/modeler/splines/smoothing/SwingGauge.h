#pragma once

#include <set>

#include "platform/modeler/splines/smoothing/PointFitter.h"

namespace vkm {

/// Finds where a fit swings out between its points beyond what their shape explains, and the knots
/// that let it calm down. The data must outlive it.
///
/// A swing starts where short and long gaps meet: the sharp bend that the short one needs carries
/// on into the long one, unless the arcs grow gradually from one to the other.
class SwingGauge {
public:
  struct Swing {
    int chord;
    double excess;
  };

  /// Even where the points run straight, a swing of `share` times the chord passes.
  SwingGauge(const SmoothingData& data, double share);

  /// The widest first.
  std::vector<Swing> FindSwings(const PointFit& fit) const;

  /// The fit's knots and, up to `maxArcs`, graded ones about the ends of the swinging chords and of
  /// `reach` more chords on each side.
  std::vector<double> CalmingKnots(const PointFit& fit, std::span<const Swing> swings, int reach,
                                   int maxArcs) const;

private:
  void GradeAbout(int stop, size_t maxKnots, std::set<double>& knots) const;

  const SmoothingData& _data;
  std::vector<int> _stops;  // the points that lie apart; chord i runs from stop i to the next
  std::vector<double> _allowedSwings;
};

}  // namespace vkm
