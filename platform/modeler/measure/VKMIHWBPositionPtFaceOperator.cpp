/*
 * Classifies a surface parameter as inside a face, on its border or outside. The first run builds
 * the face's region and its border curves, and later runs reuse them with a new parameter. The
 * border is tested by distance in space, and only then is the region asked in parameter space.
 * Seams and poles are kept out of the border and get a test of their own.
 */
#include "platform/modeler/measure/VKMIHWBPositionPtFaceOperator.h"

#include <algorithm>

#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/geometry/measure/TightBox.h"
#include "platform/topology/Builders.h"

VKMIHWBPositionPtFaceOperator::VKMIHWBPositionPtFaceOperator(const VKMSurParam& param,
                                                             const VKMFace& face)
    : _param(param), _face(&face) {}

VKMIHWBPositionPtFaceOperator::~VKMIHWBPositionPtFaceOperator() = default;

void VKMIHWBPositionPtFaceOperator::Prepare() {
  // A face without loops covers its surface up to the surface's limits, but has no edges to
  // measure against. A patch face over the same limits supplies them.
  if (VKMSurface* surface = _face->GetSurface(); surface && _face->GetNbLoops() == 0)
    _standIn = {_face->GetFactory(), vkm::BuildPatchFace(*surface, surface->GetLimits())};

  // The polylines stay inside the band that counts as the border, so they decide all else rightly.
  _region.emplace(_standIn ? *_standIn : *_face, _face->GetTolerance().GetResolution() / 2);
  for (const auto& loop : _region->GetLoops()) {
    for (const vkm::BorderPiece& piece : loop) {
      // Seams and poles bound the region only in parameter space. They are just noted here, so
      // that `IsInside` knows when a miss needs a second look.
      if (piece.kind != vkm::BorderPiece::Kind::Edge) {
        _hasSeamOrPole = true;
        continue;
      }
      const VKMCrvLimits limits = piece.edge->GetLimits();
      _borders.push_back({vkm::TightBox(*piece.curve, limits), {*piece.curve, limits}});
    }
  }
}

bool VKMIHWBPositionPtFaceOperator::IsOnBorder() const {
  const double resolution = _face->GetTolerance().GetResolution();
  const VKMMathPoint point = _region->GetSurface().EvalPoint(_param);
  return std::ranges::any_of(_borders, [&](const Border& border) {
    // The box is never farther from the point than the curve within it, so this cheap test skips
    // distant borders without losing a hit.
    return border.box.DistanceTo(point) <= resolution &&
           border.distance.To(point).distance <= resolution;
  });
}

bool VKMIHWBPositionPtFaceOperator::IsInside() const {
  if (_region->Contains(_param)) return true;
  if (!_hasSeamOrPole) return false;

  // On a seam or a pole, one of the points all round is inside. A slanted seam makes the box wider
  // than a period, so the next periods count too.
  constexpr double kNudge = 1e-9;
  const VKMSurface& surface = _region->GetSurface();
  const VKMSurLimits& box = _region->GetParamBox();
  const VKMSurParam at = surface.WrapInto(_param, box);
  std::vector<double> near[2];
  for (int direction = 0; direction < 2; ++direction) {
    // A period of 0 starts `turns` at 1, so the loop below runs once and adds 1 * 0.
    const double period = surface.GetPeriod(direction), nudge = kNudge * box[direction].GetSpan();
    for (const double offset : {-nudge, nudge}) {
      for (int turns = period > 0 ? -1 : 1; turns <= 1; ++turns) {
        const double value = at[direction] + offset + turns * period;
        // With a box from 0 to 360, a period of 360 and a value of 0, the nudge is 3.6e-7 and two
        // candidates stay: 3.6e-7 and 360 - 3.6e-7, one on each side of the seam.
        if (box[direction].Contains(value)) near[direction].push_back(value);
      }
    }
  }
  return std::ranges::any_of(near[0], [&](double u) {
    return std::ranges::any_of(near[1], [&](double v) { return _region->Contains({u, v}); });
  });
}

void VKMIHWBPositionPtFaceOperator::Run() {
  _location = kOutside;
  // Comes before the check of the parameter, so a face without a region raises its error even when
  // the parameter is not finite.
  if (!_region) Prepare();
  if (!_param.IsFinite()) return;
  // The border must be tested first: within that band the region's polylines may put a point on
  // the wrong side.
  _location = IsOnBorder() ? kOnBorder : IsInside() ? kInside : kOutside;
}

VKMIHWBPositionPtFaceOperator* VKMHWBCreatePositionPtFaceOperator(VKMGeoFactory* factory,
                                                                  const VKMSoftwareConfiguration*,
                                                                  const VKMSurParam& param,
                                                                  const VKMFace* face) {
  return factory && face ? new VKMIHWBPositionPtFaceOperator(param, *face) : nullptr;
}
