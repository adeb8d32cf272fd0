#pragma once

#include "platform/geometry/internal/Roots.h"
#include "platform/geometry/internal/SequenceBoxHierarchy.h"
#include "platform/geometry/plain/ParametricCurve.h"

namespace vkm {

/// A part of one arc that turns little and is nearly a cubic.
struct CurvePiece {
  VKMCrvLimits range;
  CurveJet start, end;
  VKMMathBox box;

  /// The derivatives at the high end are this piece's, not those of the next arc.
  double Inside(double t) const { return std::min(t, JustBelow(range)); }
};

/// A limited curve cut into pieces, in order, on which local methods find global answers.
class CurvePartition {
public:
  /// Raises a `VKMError` unless the limits and the curve are finite.
  CurvePartition(const ParametricCurve& curve, const VKMCrvLimits& limits);

  const ParametricCurve& Curve() const { return *_curve; }
  const VKMCrvLimits& Limits() const { return _limits; }
  const std::vector<CurvePiece>& Pieces() const { return _pieces; }
  const SequenceBoxHierarchy& Boxes() const { return _boxes; }

  /// How far rounding moves the curve's points.
  double Rounding() const { return RoundingIn(_boxes.Whole()); }

  /// Reports where `slopeOf(jet)` changes its sign on a piece.
  template <class SlopeOf, class Report>
  void FindZeros(const CurvePiece& piece, const SlopeOf& slopeOf, double noise,
                 const Report& report) const {
    FindSignChanges([&](double t) { return slopeOf(_curve->Eval(piece.Inside(t))); }, piece.range,
                    slopeOf(piece.start), slopeOf(piece.end), noise, report);
  }

  /// Reports where a piece turns back along a unit direction.
  template <class Report>
  void FindTurns(const CurvePiece& piece, const VKMMathVector& direction,
                 const Report& report) const {
    if (piece.range.GetSpan() == 0) return;
    const auto climb = [&](const CurveJet& jet) {
      return Slope{Dot(jet.first, direction), Dot(jet.second, direction)};
    };
    FindZeros(piece, climb, kNoiseInRoundings * Rounding() / piece.range.GetSpan(), report);
  }

  /// The largest value of `direction . point` on the curve, for a unit direction.
  double Reach(const VKMMathVector& direction) const;

  /// A generous bound on the error of a derivative or a product, in roundings of a point.
  static constexpr double kNoiseInRoundings = 16;

private:
  void Cut(const VKMCrvLimits& range, const CurveJet& start, const CurveJet& end, int depth);

  const ParametricCurve* _curve;
  VKMCrvLimits _limits;
  std::vector<CurvePiece> _pieces;
  SequenceBoxHierarchy _boxes;
};

/// The Bezier poles of the cubic with these points and first derivatives, `span` apart.
inline std::array<VKMMathPoint, 4> HermitePoles(const CurveJet& start, const CurveJet& end,
                                                double span) {
  return {start.point, start.point + span / 3 * start.first, end.point - span / 3 * end.first,
          end.point};
}

inline VKMMathPoint BezierPoint(std::array<VKMMathPoint, 4> poles, double fraction) {
  for (int count = 3; count > 0; --count)
    for (int i = 0; i < count; ++i) poles[i] = Lerp(poles[i], poles[i + 1], fraction);
  return poles[0];
}

/// Where a cubic is compared with what it stands for: unevenly, so that no period hides between.
inline constexpr double kProbeFractions[] = {0.21, 0.5, 0.77};

}  // namespace vkm
