/*
 * Solves a linear least-squares problem whose unknowns are offsets of the poles of a base surface.
 * The constructor adds the smoothing terms, the other calls add targets and locks to the same
 * system, and solving adds the offsets to the base poles. Each target is therefore what the base
 * still lacks, not an absolute position.
 */
#include "platform/modeler/filling/internal/Displacement.h"

namespace vkm {
namespace {

/// Bending leaves a rigid motion free; this share of it, on the displacement itself, does not.
constexpr double kAnchoring = 1e-4;

}  // namespace

Displacement::Displacement(const NurbsSurfaceData& base, const std::array<double, 2>& speeds,
                           double bending)
    : _base(base), _basis(base.GetKnotVector(0), base.GetKnotVector(1)), _system(_basis) {
  _system.AddBending(_basis, bending, speeds[0], speeds[1]);
  const VKMSurLimits range = base.GetRange();
  const double size = std::max(speeds[0] * range[0].GetSpan(), speeds[1] * range[1].GetSpan());
  // The fourth power of the size gives this term the units of the bending energy, so its share is
  // the same at any scale.
  _system.AddFairing(_basis, 0, 0,
                     kAnchoring * bending * speeds[0] * speeds[1] / Square(Square(size)));
}

void Displacement::PullTo(const VKMSurParam& at, const VKMMathPoint& point, double weight) {
  const PoleForm form = _basis.Form(at);
  _system.Add(form, point.AsVector() - Apply(form, _base.GetPoles()), weight);
}

void Displacement::TurnAcross(const VKMSurParam& at, int direction, const VKMMathVector& normal,
                              double speed, double weight) {
  if (!(speed > 0)) return;
  const PoleForm form = _basis.Form(at, 1 - direction, direction);
  // The offset's derivative has to cancel the part of the base's derivative that lies along the
  // normal.
  _system.AddAlong(form, normal, -Dot(normal, Apply(form, _base.GetPoles())),
                   weight / Square(speed));
}

void Displacement::HoldBorder() {
  const int rows = _base.GetPoleCount(0), columns = _base.GetPoleCount(1);
  // Poles are numbered row by row: with 5 columns, pole (1, 0) is unknown 5.
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j)
      if (i == 0 || j == 0 || i == rows - 1 || j == columns - 1)
        _system.Impose({{i * columns + j, 1}}, {});
}

std::optional<NurbsSurfaceData> Displacement::Solve() const {
  auto poles = _system.Solve();
  if (!poles) return std::nullopt;
  for (size_t i = 0; i < poles->size(); ++i) (*poles)[i] += _base.GetPoles()[i].AsVector();
  return NurbsSurfaceData(_base.GetKnotVector(0), _base.GetKnotVector(1), std::move(*poles));
}

}  // namespace vkm
