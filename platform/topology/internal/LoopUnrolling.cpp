#include "platform/topology/internal/LoopUnrolling.h"

#include <cmath>

#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/TightBox.h"
#include "platform/math/VKMTolerance.h"
#include "platform/topology/VKMEdge.h"

namespace vkm {
namespace {

/// Parameters that differ by less than this part of their range are the same.
constexpr double kSameParameter = 1e-6;

/// A stretch is a pole when its length in space is below this part of what its length in the
/// parameter plane would be worth elsewhere on the loop.
constexpr double kCollapsed = 1e-2;

VKMMathPoint Lift(const VKMSurface& surface, const VKMMathPoint2D& point) {
  return surface.EvalPoint(ToSurParam(point));
}

VKMMathPoint2D AtFraction(const BorderPiece& piece, double fraction) {
  return piece.Eval(std::lerp(piece.params.front(), piece.params.back(), fraction));
}

/// The length in space of the straight stretch between two parameters, roughly.
double LengthOnSurface(const VKMSurface& surface, const VKMMathPoint2D& from,
                       const VKMMathPoint2D& to) {
  constexpr int kSteps = 4;
  double length = 0;
  VKMMathPoint previous = Lift(surface, from);
  for (int step = 1; step <= kSteps; ++step) {
    const VKMMathPoint next = Lift(surface, from + (to - from) * (double(step) / kSteps));
    length += previous.DistanceTo(next);
    previous = next;
  }
  return length;
}

/// Whether a whole period in one direction is a single point in space at `point`.
bool IsPole(const VKMSurface& surface, const VKMMathPoint2D& point, int direction) {
  VKMMathPoint2D around = point;
  around[direction] += surface.GetPeriod(direction);
  return LengthOnSurface(surface, point, around) <= VKMPI * surface.GetTolerance().GetResolution();
}

/// The periods that bring `start` to where the loop goes on after `previous`.
VKMMathVector2D ShiftAfter(const BorderPiece& previous, const VKMMathPoint2D& start,
                           const VKMSurface& surface) {
  constexpr double kNearTheEnd = 0.99;
  const VKMMathPoint2D end = previous.points.back();
  VKMMathVector2D shift;
  for (int direction = 0; direction < 2; ++direction) {
    const double period = surface.GetPeriod(direction);
    if (period <= 0) continue;
    const double ahead = (start[direction] - end[direction]) / period;
    if (!IsPole(surface, end, direction)) {
      shift[direction] = -period * std::round(ahead);
      continue;
    }
    // The face is on the left, so the border turns left along a pole, for at most one period.
    const VKMMathVector2D left = (end - AtFraction(previous, kNearTheEnd)).Perpendicular();
    const double sign = left[direction] < 0 ? -1 : 1;
    shift[direction] = -sign * period * std::floor(sign * ahead - kSameParameter);
  }
  return shift;
}

/// The larger of the two extents of `gap`, each as a part of the box.
double RelativeSize(const VKMMathVector2D& gap, const VKMSurLimits& box) {
  double size = 0;
  for (int direction = 0; direction < 2; ++direction) {
    const double span = box[direction].GetSpan();
    if (span > 0) size = std::max(size, std::abs(gap[direction]) / span);
  }
  return size;
}

double SizeInSpace(const VKMSurface& surface, const FaceRegion::Loop& loop) {
  VKMMathBox box;
  for (const BorderPiece& piece : loop) {
    for (const double fraction : {0.0, 0.5}) {
      box.AddInside(Lift(surface, AtFraction(piece, fraction)));
    }
  }
  return box.GetDiagonal().Norm();
}

void RequireClosed(const VKMMathVector2D& gap, const VKMSurface& surface) {
  for (int direction = 0; direction < 2; ++direction) {
    const double period = surface.GetPeriod(direction);
    if (period > 0 && std::abs(gap[direction]) > period / 2) {
      VKMError::Throw(VKMError("A loop that runs round a closed surface needs a seam"));
    }
  }
}

void BridgePoles(FaceRegion::Loop& loop, const VKMSurface& surface) {
  const VKMSurLimits box = ParamBoxOf(loop);
  const double size = SizeInSpace(surface, loop);
  FaceRegion::Loop bridged;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    bridged.push_back(loop[i]);
    const VKMMathPoint2D from = loop[i].points.back();
    const VKMMathPoint2D to = loop[(i + 1) % loop.size()].points.front();
    const double gap = RelativeSize(to - from, box);
    if (gap <= kSameParameter) continue;
    if (LengthOnSurface(surface, from, to) > kCollapsed * gap * size) {
      RequireClosed(to - from, surface);
      continue;
    }
    BorderPiece& pole = bridged.emplace_back();
    pole.kind = BorderPiece::Kind::Pole;
    pole.points = {from, to};
    pole.params = {0, 1};
  }
  loop = std::move(bridged);
}

}  // namespace

BorderPiece PieceAlong(VKMEdge& edge, short orientation, VKMPCurve& curve, bool isSeam) {
  BorderPiece piece;
  piece.kind = isSeam ? BorderPiece::Kind::Seam : BorderPiece::Kind::Edge;
  piece.edge = &edge;
  piece.orientation = orientation;
  piece.curve = &curve;
  piece.params = {edge.GetParam(orientation), edge.GetParam(-orientation)};
  piece.points = {piece.Eval(piece.params.front()), piece.Eval(piece.params.back())};
  return piece;
}

void ShiftPiece(BorderPiece& piece, const VKMMathVector2D& shift) {
  piece.shift += shift;
  for (VKMMathPoint2D& point : piece.points) point += shift;
}

VKMSurLimits ParamBoxOf(const FaceRegion::Loop& loop) {
  VKMMathBox box;
  for (const BorderPiece& piece : loop) {
    for (const VKMMathPoint2D& point : piece.points) box.AddInside({point.x, point.y, 0});
    if (!piece.curve) continue;
    const VKMMathBox exact = TightBox(AsParametric(piece.curve->GetTrace()),
                                      {piece.params.front(), piece.params.back()});
    const VKMMathVector shift(piece.shift.x, piece.shift.y, 0);
    box.AddInside(VKMMathBox(exact.GetLow() + shift, exact.GetHigh() + shift));
  }
  return {ToSurParam(box.GetLow()), ToSurParam(box.GetHigh())};
}

void UnrollLoop(FaceRegion::Loop& loop, const VKMSurface& surface) {
  for (std::size_t i = 1; i < loop.size(); ++i) {
    ShiftPiece(loop[i], ShiftAfter(loop[i - 1], loop[i].points.front(), surface));
  }
  BridgePoles(loop, surface);
}

void ShiftLoopInto(FaceRegion::Loop& loop, const VKMSurface& surface, const VKMSurLimits& box) {
  if (surface.GetPeriod(0) <= 0 && surface.GetPeriod(1) <= 0) return;
  const VKMSurParam middle = ParamBoxOf(loop).At(0.5, 0.5);
  const VKMMathVector2D shift = ToPlanePoint(surface.WrapInto(middle, box)) - ToPlanePoint(middle);
  for (BorderPiece& piece : loop) ShiftPiece(piece, shift);
}

}  // namespace vkm
