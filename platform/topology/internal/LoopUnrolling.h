#pragma once

#include <span>

#include "platform/topology/FaceRegion.h"

namespace vkm {

/// The piece of a loop along an edge, with its two ends as its only points and no shift.
BorderPiece PieceAlong(VKMEdge& edge, short orientation, VKMPCurve& curve, bool isSeam);

/// Moves a piece, points included.
void ShiftPiece(BorderPiece& piece, const VKMMathVector2D& shift);

/// The box of the exact pieces.
VKMSurLimits ParamBoxOf(const FaceRegion::Loop& loop);

/// Shifts the pieces after the first by whole periods so that each starts where the previous one
/// ends, and bridges the poles with pieces of their own. Raises a `VKMError` when the loop then
/// fails to close by a period.
void UnrollLoop(FaceRegion::Loop& loop, const VKMSurface& surface);

/// Shifts a whole loop by the periods that bring its middle nearest to that of `box`.
void ShiftLoopInto(FaceRegion::Loop& loop, const VKMSurface& surface, const VKMSurLimits& box);

}  // namespace vkm
