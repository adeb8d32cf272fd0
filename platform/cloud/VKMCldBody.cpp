/*
 * Answers nearest-point questions about a body from structures that the first question builds and
 * later ones reuse. Both queries go through GetSearches, which drops those structures once the
 * body's revision differs from the one they were built at. Project then asks one Target per cell
 * with a shrinking limit, while GetNearestPointNumbers searches the active points of the body as
 * one set.
 */
#include "platform/cloud/VKMCldBody.h"

#include <algorithm>
#include <cmath>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/cloud/VKMCldVectors.h"
#include "platform/math/BoxTree.h"
#include "platform/math/NearestPoints.h"

namespace {

/// The active position to which a scan runs on from `position`; `position` itself for none.
int SegmentEnd(const VKMCldScan& scan, int position) {
  // A closed scan of 5 positions runs on from 5 to 1; an open one asks for position 6, which is
  // not active, so 5 ends the run.
  const int next = position == scan.GetPointCount() && scan.IsClosed() ? 1 : position + 1;
  return scan.IsActiveAt(next) ? next : position;
}

/// The active segments and points of a cell that has no triangles.
vkm::BoxTree MakeTree(const VKMCldUniCell& cell) {
  const auto* scan = dynamic_cast<const VKMCldScan*>(&cell);
  std::vector<VKMMathPoint> points(cell.GetPointCount() + 1);
  std::vector<vkm::BoxTree::Element> elements;
  for (const int position : cell.GetActivePositions()) {
    points[position] = cell.GetPointAt(position);
    const int end = scan ? SegmentEnd(*scan, position) : position;
    // A segment fills the third corner by repeating its end; a position with no active successor
    // fills all three and counts as one point.
    elements.push_back({position, {position, end, end}, end == position ? 1 : 2});
  }
  return {std::move(points), elements};
}

/// A cell to project on. A mesh has a tree of its own.
class Target {
public:
  explicit Target(VKMCldUniCell& cell) : _cell(&cell), _mesh(dynamic_cast<VKMCldPolygon*>(&cell)) {
    if (!_mesh) _tree = MakeTree(cell);
  }

  std::optional<VKMCldBody::Projection> Project(const VKMMathPoint& point, double limit) const {
    const bool isLimited = limit != vkm::BoxTree::kNoLimit;
    // The box also covers inactive points, so it is never further away than the active ones and
    // this test skips no valid hit.
    if (isLimited && _cell->GetBoundingBox().DistanceTo(point) > limit) return std::nullopt;
    if (_mesh) {
      const auto location = _mesh->GetNearestLocation(point, limit);
      if (location) return VKMCldBody::Projection{location->point, location->distance, _cell};
    } else if (const auto hit = _tree->Nearest(point, limit)) {
      return VKMCldBody::Projection{hit->point, std::sqrt(hit->squareDistance), _cell};
    }
    return std::nullopt;
  }

private:
  VKMCldUniCell* _cell;
  const VKMCldPolygon* _mesh;
  std::optional<vkm::BoxTree> _tree;
};

}  // namespace

/// What the searches have built since the last edit.
struct VKMCldBody::Searches {
  Revision revision;
  std::optional<std::vector<Target>> targets;
  std::vector<int> activeNumbers;
  std::optional<vkm::NearestPoints> activePoints;
};

VKMCldBody::VKMCldBody(VKMCldSetOfPoints& pointSet) : CellHolder(pointSet) {}

VKMCldBody::~VKMCldBody() = default;

void VKMCldBody::FreeContents() {
  // The targets keep plain pointers to cells, so they go before the holder frees its contents.
  _searches.reset();
  CellHolder::FreeContents();
}

VKMCldBody::Searches& VKMCldBody::GetSearches() const {
  if (!_searches || _searches->revision != GetRevision()) {
    _searches = std::make_unique<Searches>();
    _searches->revision = GetRevision();
  }
  return *_searches;
}

std::optional<VKMCldBody::Projection> VKMCldBody::Project(const VKMMathPoint& point,
                                                          double maxDistance) const {
  auto& targets = GetSearches().targets;
  if (!targets) {
    targets.emplace();
    for (VKMCldUniCell* cell : GetUniCells()) {
      if (!cell->IsATypeOf(VKMCldVectors::kType)) targets->emplace_back(*cell);
    }
  }

  std::optional<Projection> best;
  double limit = maxDistance == 0.0 ? vkm::BoxTree::kNoLimit : maxDistance;
  for (const Target& target : *targets) {
    const std::optional<Projection> found = target.Project(point, limit);
    // Cells at distances 5, 3 and 3 lower the limit to 5, then 3; the third is no nearer, so the
    // second cell wins the tie.
    if (!found || (best && found->distance >= best->distance)) continue;
    best = found;
    limit = found->distance;
    if (limit == 0.0) break;
  }
  return best;
}

std::vector<int> VKMCldBody::GetNearestPointNumbers(const VKMMathPoint& point, int count) const {
  Searches& searches = GetSearches();
  if (!searches.activePoints) {
    searches.activeNumbers = GetActivePointNumbers();
    searches.activePoints.emplace(GetPointsByNumber(searches.activeNumbers));
  }
  // Slots start at 0 and the results overwrite the front: a count of 5 with 3 active points leaves
  // two zeros at the end.
  std::vector<int> numbers(std::max(count, 0));
  std::ranges::transform(searches.activePoints->Nearest(point, count), numbers.begin(),
                         [&](const auto& found) { return searches.activeNumbers[found.index]; });
  return numbers;
}
