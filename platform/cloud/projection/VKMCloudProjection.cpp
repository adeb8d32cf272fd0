/*
 * Copies the points and elements of all targets into one search tree, finds the nearest element
 * there for a query, and turns the winner back into a hit on its target. `LoadTargets` builds a
 * `Targets`, whose reader gives the elements of all targets one shared range of numbers; `Run`
 * searches the tree and has the winner described, and the getters read the hit it stored.
 * Positions are copied at the load, while a mesh is asked again during a run for what is usable
 * and for its normals, so edits have to reach the tree through `AddTriangle` and `RemoveTriangle`.
 */
#include "platform/cloud/projection/VKMCloudProjection.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/cloud/projection/internal/HitSurroundings.h"
#include "platform/math/BoxTree.h"
#include "platform/math/LargeArrays.h"
#include "platform/poly/MeshNormals.h"

using vkm::BoxTree;
using vkm::ElementHit;
using vkm::SimplexPart;

namespace {

using T_Mesh = VKMCloudProjection::T_Mesh;
using Hit = VKMCloudProjection::Hit;

/// A loaded target. Its element k has the number `base + k` in the tree, so that the tree's rule
/// for ties is the engine's.
struct Target {
  enum class Shape { Mesh, Scan, Cloud };

  T_Mesh* handle;
  Shape shape;
  // With a mesh of 10 triangles and then a cloud of 5 points, the bases are 0 and 10: numbers 1 to
  // 10 are the triangles, 11 to 15 the points.
  int base;
  int capacity;  ///< The highest element that has a number of its own in the tree.
  // The first and last points that are not holes; set for scans only.
  std::array<VKMMathPoint, 2> scanEnds{};
};

std::optional<Target::Shape> ShapeOf(const T_Mesh& handle) {
  if (handle.IsMesh()) return Target::Shape::Mesh;
  if (handle.IsScan()) return Target::Shape::Scan;
  if (handle.IsCloud()) return Target::Shape::Cloud;
  return std::nullopt;
}

/// Gathers the points and elements of the targets for the tree.
class TargetReader {
public:
  // The points come first, because `PlaceOf` needs the `_firstPlace` and `_pointCount` of the
  // current target. The point count also serves as the capacity of scans, since segment k is
  // numbered after its starting point k.
  void Read(Target& target) {
    ReadPoints(*target.handle);
    target.capacity = _pointCount;
    switch (target.shape) {
      case Target::Shape::Mesh:
        return ReadTriangles(target);
      case Target::Shape::Scan:
        return ReadSegments(target);
      case Target::Shape::Cloud:
        for (int point = 1; point <= _pointCount; ++point) AddPoint(target, point);
    }
  }

  // Moves the points out, so the reader is spent afterwards.
  BoxTree BuildTree() && { return {std::move(_points), _elements}; }

private:
  /// A hole is kept as a point that is not finite, whose elements the tree leaves out.
  void ReadPoints(const T_Mesh& handle) {
    constexpr VKMMathPoint kHole(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0);
    _firstPlace = static_cast<int>(_points.size());
    _pointCount = std::max(handle.GetPointCount(), 0);
    if (_points.empty()) vkm::ReserveLarge(_points, _pointCount);
    for (int point = 1; point <= _pointCount; ++point) {
      // A hole takes a slot too, so that point k is found at `_firstPlace + k - 1` without a
      // table.
      _points.push_back(handle.GetPoint(point).value_or(kHole));
    }
  }

  void ReadTriangles(Target& target) {
    const T_Mesh& mesh = *target.handle;
    target.capacity = std::max(mesh.GetTriangleCount(), 0);
    if (_elements.empty()) vkm::ReserveLarge(_elements, target.capacity);
    for (int triangle = 1; triangle <= target.capacity; ++triangle) {
      // The number of a skipped triangle stays free for it, so `AddTriangle` can enter it later
      // without shifting the other targets.
      if (!mesh.IsTriangleUsable(triangle)) continue;
      const auto [a, b, c] = mesh.GetTriangleCorners(triangle);
      _elements.push_back({target.base + triangle, {PlaceOf(a), PlaceOf(b), PlaceOf(c)}});
    }
  }

  // Makes a segment of each pair of consecutive points that exist, and a lone point of one between
  // two holes. With points 1, 2 and 4 and a hole at 3, it adds segment 1 and point 4; point 2 adds
  // nothing, as segment 1 already ends there. The scan ends are then points 1 and 4.
  void ReadSegments(Target& target) {
    bool isFirst = true;
    for (int point = 1; point <= _pointCount; ++point) {
      if (!Exists(point)) continue;
      if (std::exchange(isFirst, false)) target.scanEnds[0] = _points[PlaceOf(point)];
      target.scanEnds[1] = _points[PlaceOf(point)];
      if (Exists(point + 1)) {
        _elements.push_back({target.base + point, {PlaceOf(point), PlaceOf(point + 1)}, 2});
      } else if (!Exists(point - 1)) {
        AddPoint(target, point);
      }
    }
  }

  void AddPoint(const Target& target, int point) {
    _elements.push_back({target.base + point, {PlaceOf(point)}, 1});
  }

  /// Negative for a point that the current target does not have.
  int PlaceOf(int point) const {
    // The bounds keep point 0 and the one past the last from reaching into another target's
    // points, which lie next to these in the same vector.
    return point >= 1 && point <= _pointCount ? _firstPlace + point - 1 : -1;
  }
  bool Exists(int point) const { return PlaceOf(point) >= 0 && _points[PlaceOf(point)].IsFinite(); }

  std::vector<VKMMathPoint> _points;
  std::vector<BoxTree::Element> _elements;
  int _firstPlace = 0;
  int _pointCount = 0;
};

VKMCloudProjection::Kind KindOf(SimplexPart part) {
  if (part == SimplexPart::Corner) return VKMCloudProjection::kVertex;
  return part == SimplexPart::Edge ? VKMCloudProjection::kEdge : VKMCloudProjection::kInside;
}

/// Turns a hit on the end of a segment into one on the scan's point.
void DescribeScanHit(const Target& scan, Hit& hit) {
  if (hit.kind != VKMCloudProjection::kVertex) return;
  // Index 1 is the far end of the segment, so a hit there on segment 4 becomes point 5, with index
  // 0.
  hit.element += std::exchange(hit.index, 0);
  hit.weights = {1.0, 0.0, 0.0};
  if (hit.point == scan.scanEnds[0] || hit.point == scan.scanEnds[1]) {
    hit.position = VKMCloudProjection::kNotOrthogonal;
  }
}

}  // namespace

/// The loaded targets and the one tree over all their elements.
class VKMCloudProjection::Targets {
public:
  explicit Targets(std::span<T_Mesh* const> handles) {
    TargetReader reader;
    for (T_Mesh* const handle : handles) {
      const auto shape = handle ? ShapeOf(*handle) : std::nullopt;
      // The place stored is the index the target gets in `_list` just below. A handle listed twice
      // keeps its first place and is read once.
      if (!shape || !_places.try_emplace(handle, _list.size()).second) continue;
      const int base = _list.empty() ? 0 : _list.back().base + _list.back().capacity;
      // `Read` replaces the capacity of 0, from which the next target's base is derived.
      reader.Read(_list.emplace_back(Target{handle, *shape, base, 0}));
    }
    _tree = std::move(reader).BuildTree();
  }

  const BoxTree& Tree() const { return _tree; }

  bool AddTriangle(const T_Mesh* handle, int triangle) {
    Target* const mesh = FindMesh(handle);
    // The limit is the mesh's present count, not the capacity, since the mesh may have grown since
    // the load.
    if (!mesh || triangle < 1 || triangle > handle->GetTriangleCount()) return false;
    MakeRoom(*mesh, triangle);
    // The old entry goes first, so that a triangle that moved does not stay at its old place, and
    // one that is no longer usable leaves the tree even though the answer is false.
    _tree.Remove(mesh->base + triangle);
    if (!handle->IsTriangleUsable(triangle)) return false;
    const auto points = handle->GetTrianglePoints(triangle);
    return points && _tree.Add(mesh->base + triangle, {(*points)[0], (*points)[1], (*points)[2]});
  }

  // Checks against the capacity and does not ask the mesh, which may have dropped the triangle
  // already.
  bool RemoveTriangle(const T_Mesh* handle, int triangle) {
    const Target* const mesh = FindMesh(handle);
    return mesh && triangle >= 1 && triangle <= mesh->capacity &&
           _tree.Remove(mesh->base + triangle);
  }

  /// False for a triangle that its mesh has dropped or hidden since it was loaded.
  bool IsUsable(int number) const {
    const Target& target = OwnerOf(number);
    return target.shape != Target::Shape::Mesh ||
           target.handle->IsTriangleUsable(number - target.base);
  }

  /// Only a search for the point nearest to `query` can overhang a border.
  Hit Describe(const ElementHit& found, const std::optional<VKMMathPoint>& query) const {
    const Target& target = OwnerOf(found.number);
    Hit hit{found.point,
            kOrthogonal,
            target.handle,
            KindOf(found.part),
            found.number - target.base,
            found.index,
            found.weights,
            {}};
    if (target.shape == Target::Shape::Scan) DescribeScanHit(target, hit);
    if (target.shape != Target::Shape::Mesh) return hit;
    if (hit.kind == kInside) {
      hit.normal = target.handle->GetTriangleNormal(hit.element);
      return hit;
    }
    // Only hits on an edge or a vertex get here: their normal depends on several triangles, and
    // only they can lie on a border.
    const vkm::HitSurroundings around(hit, {_tree, target.base, target.capacity});
    hit.normal = around.Normal();
    if (query && around.Overhangs(*query)) hit.position = kNotOrthogonal;
    return hit;
  }

private:
  const Target& OwnerOf(int number) const {
    // Finds the last target whose base is below the number. With bases 0 and 10, number 10 is
    // triangle 10 of the first target and 11 is element 1 of the second. An empty target shares
    // its base with the next one, and the later of the two is taken, which is the one that has
    // elements.
    return *(std::ranges::lower_bound(_list, number, {}, &Target::base) - 1);
  }

  // Null for scans, clouds and unknown handles, and for a null handle, which the load never enters
  // in `_places`.
  Target* FindMesh(const T_Mesh* handle) {
    const auto place = _places.find(handle);
    if (place == _places.end()) return nullptr;
    Target& target = _list[place->second];
    return target.shape == Target::Shape::Mesh ? &target : nullptr;
  }

  /// Moves the later targets' numbers up, by enough to make that rare.
  void MakeRoom(Target& mesh, int triangle) {
    if (triangle <= mesh.capacity) return;
    // With capacity 10, triangle 11 adds 11 + 5 - 10 = 6 numbers. The capacity becomes 16, and a
    // next target with base 10 moves to base 16.
    const int added = triangle + triangle / 2 - mesh.capacity;
    // Must use the old capacity, so it comes before the update. The tree's numbers and the later
    // bases have to move by the same amount, or hits would be put down to the wrong target.
    _tree.InsertNumbers(mesh.base + mesh.capacity + 1, added);
    mesh.capacity += added;
    for (Target& later : std::span(_list).subspan(&mesh - _list.data() + 1)) later.base += added;
  }

  // In load order, so the bases never fall, which the binary search in `OwnerOf` relies on.
  std::vector<Target> _list;
  // Indices rather than pointers, because `_list` may reallocate while it grows during the load.
  std::unordered_map<const T_Mesh*, std::size_t> _places;
  BoxTree _tree;
};

VKMCloudProjection::T_Mesh::~T_Mesh() = default;

VKMMathVector VKMCloudProjection::T_Mesh::GetTriangleNormal(int triangle) const {
  const auto points = GetTrianglePoints(triangle);
  return points ? vkm::NormalOfCorners(*points) : VKMMathVector();
}

std::optional<std::array<VKMMathPoint, 3>> VKMCloudProjection::T_Mesh::GetTrianglePoints(
    int triangle) const {
  const std::array<int, 3> corners = GetTriangleCorners(triangle);
  const int pointCount = GetPointCount();
  std::array<VKMMathPoint, 3> points;
  for (int corner = 0; corner < 3; ++corner) {
    // Checked before `GetPoint` is asked, so a corner number out of range makes the whole triangle
    // count as missing.
    if (corners[corner] < 1 || corners[corner] > pointCount) return std::nullopt;
    const auto point = GetPoint(corners[corner]);
    if (!point || !point->IsFinite()) return std::nullopt;
    points[corner] = *point;
  }
  return points;
}

VKMCloudProjection::VKMCloudProjection() = default;
VKMCloudProjection::~VKMCloudProjection() = default;

void VKMCloudProjection::SetParameters(bool, bool, double radius, double) { _radius = radius; }

void VKMCloudProjection::SetProjectionMode(int mode) { _mode = mode; }

void VKMCloudProjection::SetProjectionDirection(const VKMMathVector& direction) {
  _direction = direction;
}

bool VKMCloudProjection::LoadTargets(std::span<T_Mesh* const> targets, bool) {
  // The last hit points to one of the old targets, which need not outlive this call.
  _hit = {};
  // Frees the old tree before the new one is built, so that the two are not in memory together.
  _targets.reset();
  _targets = std::make_unique<Targets>(targets);
  // The targets stay loaded even when the answer is false, so a mesh that was empty can still gain
  // triangles through `AddTriangle`.
  return _targets->Tree().Size() > 0;
}

bool VKMCloudProjection::AddTriangle(const T_Mesh* target, int triangle) {
  return _targets && _targets->AddTriangle(target, triangle);
}

bool VKMCloudProjection::RemoveTriangle(const T_Mesh* target, int triangle) {
  return _targets && _targets->RemoveTriangle(target, triangle);
}

bool VKMCloudProjection::Run(const VKMMathPoint& point) {
  const VKMMathPoint query = point;  // it may be the point of the last hit
  _hit = {};
  if (!_targets) return false;
  const bool isOnLine = (_mode == kAlongDirection || _mode == kAlongLine) && !_direction.IsZero();
  const auto search = [&](vkm::ElementFilter filter) {
    const BoxTree& tree = _targets->Tree();
    return isOnLine ? tree.NearestOnLine({query, _direction}, _radius, filter)
                    : tree.Nearest(query, BoxTree::kNoLimit, filter);
  };

  // Asking the targets about every candidate is slow, and needless while the winner is usable.
  const auto isUsable = [this](int number) { return _targets->IsUsable(number); };
  std::optional<ElementHit> found = search({});
  // The next best element may be unusable too, so the second search tests its candidates as it
  // goes instead of dropping just this winner.
  if (found && !isUsable(found->number)) found = search(isUsable);
  if (found) _hit = _targets->Describe(*found, isOnLine ? std::nullopt : std::optional(query));
  return found.has_value();
}

VKMCloudProjection::Position VKMCloudProjection::GetResult(VKMMathPoint& point) const {
  if (_hit.target) point = _hit.point;
  return _hit.position;
}

bool VKMCloudProjection::GetNormal(VKMMathVector& normal) const {
  normal = _hit.normal;
  return !normal.IsZero();
}

void VKMCloudProjection::GetInfos(int& index, int& element, T_Mesh*& target, int& kind) const {
  index = _hit.index;
  element = _hit.element;
  target = _hit.target;
  kind = _hit.kind;
}
