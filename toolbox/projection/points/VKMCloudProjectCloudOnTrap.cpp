#include "VKMCloudProjectCloudOnTrap.h"

#include <algorithm>

#include "foundation/MemoryGuard.h"
#include "platform/math/Predicates.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathConstants.h"

namespace {

/// Well above the rounding of an angle, in radians.
constexpr double kAngleMargin = 1e-12;
/// Bounds the memory for a polygon whose edges each sweep most of its angle.
constexpr double kMeanSectorsPerEdge = 16;

/// The edges of a polygon, binned by their angle about an exterior point: the segment from a point
/// to the exterior point can only meet the edges of its own sector.
class EdgeFan {
public:
  /// `aim` lies towards the polygon, which keeps the jump of the angles away from it.
  EdgeFan(std::vector<VKMMathPoint2D> vertices, const VKMMathPoint2D& exterior,
          const VKMMathPoint2D& aim)
      : _vertices(std::move(vertices)),
        _exterior(exterior),
        _axis(aim == exterior ? VKMMathVector2D(1, 0) : (aim - exterior).Normalized()) {
    std::vector<Sweep> sweeps;
    double sweptAngle = 0.0;
    double highest = -VKMPI;
    for (int edge = 0; edge + 1 < std::ssize(_vertices); ++edge) {
      const Sweep sweep = sweeps.emplace_back(SweepOf(edge));
      sweptAngle += sweep.high - sweep.low;
      _lowest = std::min(_lowest, sweep.low);
      highest = std::max(highest, sweep.high);
    }

    const double range = highest - _lowest;
    const double share = std::min(1.0, kMeanSectorsPerEdge * range / sweptAngle);
    _sectors.resize(1 + static_cast<std::size_t>(share * static_cast<double>(sweeps.size())));
    _sectorAngle = range / static_cast<double>(_sectors.size());
    for (int edge = 0; edge < std::ssize(sweeps); ++edge) {
      const std::size_t last = SectorAt(sweeps[edge].high);
      for (std::size_t sector = SectorAt(sweeps[edge].low); sector <= last; ++sector) {
        _sectors[sector].push_back(edge);
      }
    }
  }

  bool Encloses(const VKMMathPoint2D& point) const {
    const auto crosses = [&](int edge) { return Crosses(point, edge); };
    return std::ranges::count_if(_sectors[SectorAt(AngleOf(point))], crosses) % 2 == 1;
  }

private:
  struct Sweep {
    double low;
    double high;
  };

  double AngleOf(const VKMMathPoint2D& point) const {
    const VKMMathVector2D ray = point - _exterior;
    return std::atan2(Cross(_axis, ray), Dot(_axis, ray));
  }

  /// An edge that touches the exterior point, or the jump behind it, takes the whole turn.
  Sweep SweepOf(int edge) const {
    const VKMMathPoint2D& start = _vertices[edge];
    const VKMMathPoint2D& end = _vertices[edge + 1];
    const auto [low, high] = std::minmax({AngleOf(start), AngleOf(end)});
    const Sweep sweep{low - kAngleMargin, high + kAngleMargin};
    const bool isPlain = sweep.high - sweep.low < VKMPI && sweep.low > -VKMPI &&
                         sweep.high < VKMPI && start != _exterior && end != _exterior;
    return isPlain ? sweep : Sweep{-VKMPI, VKMPI};
  }

  std::size_t SectorAt(double angle) const {
    const double sector = (angle - _lowest) / _sectorAngle;
    const auto last = static_cast<double>(_sectors.size() - 1);
    return static_cast<std::size_t>(sector > 0 ? std::min(sector, last) : 0.0);
  }

  /// A vertex on the segment's line counts as on its left, so that of its two edges only one
  /// counts where the border crosses the line there.
  bool Crosses(const VKMMathPoint2D& point, int edge) const {
    const VKMMathPoint2D& start = _vertices[edge];
    const VKMMathPoint2D& end = _vertices[edge + 1];
    const auto isLeft = [&](const VKMMathPoint2D& vertex) {
      return vkm::Orientation(point, _exterior, vertex) >= 0;
    };
    return isLeft(start) != isLeft(end) &&
           vkm::Orientation(start, end, point) * vkm::Orientation(start, end, _exterior) <= 0;
  }

  std::vector<VKMMathPoint2D> _vertices;
  VKMMathPoint2D _exterior;
  VKMMathVector2D _axis;
  double _lowest = VKMPI;
  double _sectorAngle = 0.0;
  std::vector<std::vector<int>> _sectors;
};

std::vector<int> FindInside(const VKMMathSetOfPointsND& polygon, const VKMMathSetOfPointsND& points,
                            const VKMMathPoint2D& exterior) {
  const int vertexCount = polygon.GetNumberOfPoints();
  if (vertexCount < 2 || !exterior.IsFinite()) return {};
  std::vector<VKMMathPoint2D> vertices;
  VKMMathBox box;
  for (int i = 0; i < vertexCount; ++i) {
    const VKMMathPoint2D vertex = vertices.emplace_back(polygon.GetPoint2D(i));
    if (!vertex.IsFinite()) return {};
    if (i + 1 < vertexCount) box.AddInside(VKMMathPoint(vertex.x, vertex.y, 0));
  }

  const EdgeFan fan(std::move(vertices), exterior, {box.GetCenter().x, box.GetCenter().y});
  std::vector<int> inside;
  const int pointCount = points.GetNumberOfPoints();
  for (int i = 0; i < pointCount; ++i) {
    const VKMMathPoint2D point = points.GetPoint2D(i);
    if (box.IsContaining({point.x, point.y, 0}) && fan.Encloses(point)) inside.push_back(i);
  }
  return inside;
}

}  // namespace

VKMCloudProjectCloudOnTrap::VKMCloudProjectCloudOnTrap(const VKMMathSetOfPointsND* polygon,
                                                       const VKMMathSetOfPointsND* points,
                                                       const VKMMathPoint2D& exterior) {
  if (!polygon || !points) return;
  _inside = vkm::WithMemoryGuard([&] { return FindInside(*polygon, *points, exterior); });
}

void VKMCloudProjectCloudOnTrap::GetResult(int& count, const int*& positions) const {
  count = static_cast<int>(_inside.size());
  positions = _inside.empty() ? nullptr : _inside.data();
}
