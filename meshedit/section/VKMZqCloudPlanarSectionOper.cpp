#include "VKMZqCloudPlanarSectionOper.h"

#include <algorithm>

#include "foundation/MemoryGuard.h"
#include "meshedit/section/PointChain.h"
#include "platform/math/NearestPoints.h"
#include "platform/math/PrincipalAxes.h"

// Slab coordinates are (height over the plane, u, v).

namespace {

using Points = std::vector<VKMMathPoint>;

constexpr double kPerpendicular = 0.0001;
/// Beyond this, squared distances overflow a float.
constexpr double kFloatReach = 1e18;

/// The slab's points on one side of the plane, from the plane outwards, which settles ties too.
struct Side {
  explicit Side(Points outwards)
      : points(std::move(outwards)), search(points), isFree(points.size(), true) {}

  int Nearest(const VKMMathPoint& to) const { return search.Nearest(to, 1).front().index; }

  /// False once every point has had its turn.
  bool SkipTaken() {
    while (turn < std::ssize(points) && !isFree[turn]) ++turn;
    return turn < std::ssize(points);
  }

  Points points;
  vkm::NearestPoints search;
  std::vector<bool> isFree;
  int turn = 0;
};

/// Sorted by height. The offsets from the plane are taken in double: a float origin would move the
/// plane by the spacing of floats where it lies, and float products would lose the rest, which far
/// from the origin is more than the resolution.
Points Slab(std::span<const float> xyz, const VKMMathPlane& plane, float halfThickness) {
  const VKMMathPoint& origin = plane.GetOrigin();
  const VKMMathVector normal = plane.GetNormal();
  const VKMMathVector u = plane.GetFirstDirection();
  const VKMMathVector v = plane.GetSecondDirection();
  Points slab;
  for (std::size_t i = 0; i < xyz.size(); i += 3) {
    const VKMMathVector offset = VKMMathPoint(&xyz[i]) - origin;
    if (!(std::abs(Dot(offset, normal)) <= halfThickness)) continue;
    const VKMMathPoint local(Dot(offset, normal), Dot(offset, u), Dot(offset, v));
    if (local.AsVector().Norm() < kFloatReach) slab.push_back(local);
  }
  std::sort(slab.begin(), slab.end());
  return slab;
}

/// Where the plane cuts between two points that are each other's nearest across it.
Points Crossings(const Points& slab) {
  const auto middle = std::ranges::partition_point(slab, [](auto& point) { return point.x < 0; });
  Side above({middle, slab.end()});
  Side below({std::make_reverse_iterator(middle), slab.rend()});

  Points crossings;
  while (above.SkipTaken() && below.SkipTaken()) {
    const bool isAboveNearer = above.points[above.turn].x < -below.points[below.turn].x;
    Side& own = isAboveNearer ? above : below;
    Side& other = isAboveNearer ? below : above;
    const VKMMathPoint& point = own.points[own.turn];
    const int partner = other.Nearest(point);
    const VKMMathPoint& across = other.points[partner];
    if (other.isFree[partner] && own.Nearest(across) == own.turn) {
      const VKMMathPoint crossing = Lerp(point, across, point.x / (point.x - across.x));
      crossings.emplace_back(0, crossing.y, crossing.z);
      other.isFree[partner] = false;
    }
    own.isFree[own.turn] = false;
  }
  return crossings;
}

/// The frame in which the crossings are chained. Their principal axes are taken in slab
/// coordinates, and serve only where, read as world directions, they lie in the plane too.
VKMMathPlane ChainingFrame(const Points& crossings, const VKMMathPlane& plane) {
  const vkm::PrincipalAxes principal = vkm::FindPrincipalAxes(crossings);
  const auto isInPlane = [&](int k) {
    return std::abs(Dot(principal.axes[k], plane.GetNormal())) < kPerpendicular;
  };
  if (!isInPlane(2) || !isInPlane(1)) return plane;
  const auto inPlane = [&](int k) { return principal.axes[k].Across(plane.GetNormal()); };
  return {plane.GetOrigin(), inPlane(2), inPlane(1)};
}

/// The crossings are chained in floats about their centre: about the plane's origin, which may lie
/// anywhere in the plane, floats would round them by as much as the origin lies away.
std::vector<float> Section(const Points& crossings, const VKMMathPlane& plane) {
  if (crossings.size() < 2) return {};
  VKMMathVector sum;
  for (const VKMMathPoint& crossing : crossings) sum += crossing.AsVector();
  const VKMMathVector2D centre(sum.y / crossings.size(), sum.z / crossings.size());
  const VKMMathPlane axes = ChainingFrame(crossings, plane);
  const VKMMathPlane frame(plane.EvalPoint(centre.x, centre.y), axes.GetFirstDirection(),
                           axes.GetSecondDirection());
  std::vector<VKMMathPointf> flat;
  for (const VKMMathPoint& crossing : crossings) {
    const VKMMathVector2D uv =
        frame.ProjectVector(plane.EvalVector({crossing.y - centre.x, crossing.z - centre.y}));
    flat.emplace_back(uv.x, uv.y, 0);
  }
  std::vector<float> xyz;
  for (const VKMMathPointf& point : vkm::ChainPoints(flat)) {
    const auto inSpace = frame.EvalPoint(point.x, point.y).ToArray<float>();
    xyz.insert(xyz.end(), inSpace.begin(), inSpace.end());
  }
  return xyz;
}

}  // namespace

VKMZqCloudPlanarSectionOper::VKMZqCloudPlanarSectionOper(float halfThickness, const float* xyz,
                                                         int count)
    : _halfThickness(halfThickness) {
  if (xyz && count > 0) _xyz = {xyz, 3 * static_cast<std::size_t>(count)};
}

void VKMZqCloudPlanarSectionOper::Run() {
  if (!_plane) return;
  _result.clear();
  if (!_plane->IsValid()) return;
  _result = vkm::WithMemoryGuard(
      [&] { return Section(Crossings(Slab(_xyz, *_plane, _halfThickness)), *_plane); });
}

float* VKMZqCloudPlanarSectionOper::GetResult(int& count) {
  count = static_cast<int>(_result.size() / 3);
  return count > 0 ? _result.data() : nullptr;
}
