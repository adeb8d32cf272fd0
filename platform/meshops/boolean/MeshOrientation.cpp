#include "platform/meshops/boolean/MeshOrientation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <tuple>
#include <utility>

#include "platform/math/BoxTree.h"
#include "platform/math/VKMMathBox.h"

namespace vkm {
namespace {

/// At most so many points of a shell are tried to tell on which side of another it lies, in case
/// its first ones lie on the other's surface.
constexpr int kMaxSideSamples = 32;
/// A point lies on a shell within this part of the diagonal of the shell's box.
constexpr double kOnShell = 1e-9;

/// A shell as its oriented triangles give it.
struct MeasuredShell {
  double volume = 0;  // six times, positive when the shell faces outwards
  VKMMathBox box;
  /// The centroids of its triangles, largest first, up to `kMaxSideSamples` of them.
  std::vector<VKMMathPoint> samples;
};

/// Whether no triangle of the piece has a side without a neighbour in the scope.
bool IsClosedPiece(const TriangleStore& store, std::span<const int> piece,
                   TriangleStore::Scope scope) {
  const auto isInScope = [&](int neighbour) {
    return neighbour != 0 && (scope == TriangleStore::Scope::Valid || store.IsActive(neighbour));
  };
  return std::ranges::all_of(piece, [&](int triangle) {
    return std::ranges::all_of(store.Neighbours(triangle), isInScope);
  });
}

std::array<VKMMathPoint, 3> OrientedPositions(const TriangleStore& store, int triangle) {
  const TriangleCorners corners = store.OrientedCorners(triangle);
  return {store.Vertices().VertexPosition(corners[0]), store.Vertices().VertexPosition(corners[1]),
          store.Vertices().VertexPosition(corners[2])};
}

MeasuredShell Measure(const Shell& shell) {
  MeasuredShell measured;
  struct Sample {
    double area;
    VKMMathPoint centroid;
  };
  std::vector<Sample> samples;
  const VKMMathPoint origin = shell.store->CornerPositions(shell.triangles.front())[0];
  for (const int triangle : shell.triangles) {
    const auto [a, b, c] = OrientedPositions(*shell.store, triangle);
    measured.volume += Dot(a - origin, Cross(b - origin, c - origin));
    for (const VKMMathPoint& corner : {a, b, c}) measured.box.AddInside(corner);
    samples.push_back({Cross(b - a, c - a).SquareNorm(), Lerp(Lerp(a, b, 0.5), c, 1.0 / 3)});
  }
  // Ties go by position, so that the samples do not depend on the numbering.
  const auto key = [](const Sample& sample) {
    return std::tuple(-sample.area, sample.centroid.x, sample.centroid.y, sample.centroid.z);
  };
  const auto kept =
      samples.begin() + std::min<std::ptrdiff_t>(kMaxSideSamples, std::ssize(samples));
  std::ranges::partial_sort(samples, kept, std::less(), key);
  for (auto sample = samples.begin(); sample != kept; ++sample) {
    measured.samples.push_back(sample->centroid);
  }
  return measured;
}

/// The solid angle of the shell seen from the point, over 4 pi (Van Oosterom and Strackee, 1983):
/// about +-1 inside a closed shell, 0 outside, +-0.5 on it.
double WindingNumber(const Shell& shell, const VKMMathPoint& point) {
  double angle = 0;
  for (const int triangle : shell.triangles) {
    const auto [pa, pb, pc] = OrientedPositions(*shell.store, triangle);
    const VKMMathVector a = pa - point, b = pb - point, c = pc - point;
    const double la = a.Norm(), lb = b.Norm(), lc = c.Norm();
    const double numerator = Dot(a, Cross(b, c));
    const double denominator = la * lb * lc + Dot(a, b) * lc + Dot(b, c) * la + Dot(c, a) * lb;
    angle += 2 * std::atan2(numerator, denominator);
  }
  return angle / (4 * std::numbers::pi);
}

/// Which shell each triangle of each store belongs to, from 0, or -1.
class ShellOwners {
public:
  explicit ShellOwners(std::span<const Shell> shells) {
    for (std::size_t shell = 0; shell < shells.size(); ++shell) {
      std::vector<int>& owners = _owners[shells[shell].store];
      owners.resize(shells[shell].store->MaxTriangleNumber() + 1, -1);
      for (const int triangle : shells[shell].triangles) owners[triangle] = static_cast<int>(shell);
    }
  }

  bool Owns(const Shell& shell, int index, int triangle) const {
    const std::vector<int>& owners = _owners.at(shell.store);
    return triangle >= 0 && triangle < std::ssize(owners) && owners[triangle] == index;
  }

private:
  std::map<const TriangleStore*, std::vector<int>> _owners;
};

/// Whether `inner` starts inside `outer`, judged by its first sample that does not lie on
/// `outer`: shells may touch, and on a shell the winding number is 0 or 1 by rounding. False when
/// every sample lies on it.
bool StartsInside(const Shell& outer, int outerIndex, const MeasuredShell& outerMeasure,
                  const MeasuredShell& innerMeasure, const ShellOwners& owners) {
  const double onShell = std::max(kOnShell * outerMeasure.box.GetDiagonal().Norm(),
                                  std::numeric_limits<double>::min());
  const auto isOuter = [&](int triangle) { return owners.Owns(outer, outerIndex, triangle); };
  for (const VKMMathPoint& sample : innerMeasure.samples) {
    if (!outerMeasure.box.IsContaining(sample)) return false;
    if (outer.store->Tree().Nearest(sample, onShell, isOuter)) continue;
    return std::abs(WindingNumber(outer, sample)) > 0.5;
  }
  return false;
}

/// The shells whose boxes meet a box, found without trying every shell: each box stands in a tree
/// as the segment along its diagonal. The tree takes no infinite corner, so a box with one is
/// given to every query.
class ShellBoxes {
public:
  explicit ShellBoxes(std::span<const MeasuredShell> shells) {
    // An empty box, or one with a corner that is not a number, meets nothing.
    std::vector<VKMMathPoint> corners;
    std::vector<BoxTree::Element> diagonals;
    for (std::size_t shell = 0; shell < shells.size(); ++shell) {
      const VKMMathBox& box = shells[shell].box;
      if (box.IsEmpty()) continue;
      if (!box.GetLow().IsFinite() || !box.GetHigh().IsFinite()) {
        _unbounded.push_back(static_cast<int>(shell));
        continue;
      }
      const int first = static_cast<int>(corners.size());
      corners.push_back(box.GetLow());
      corners.push_back(box.GetHigh());
      diagonals.push_back({static_cast<int>(shell), {first, first + 1, first + 1}, 2});
    }
    _tree = BoxTree(std::move(corners), diagonals);
  }

  /// In increasing order; more than meet it when some box has an infinite corner.
  std::vector<int> Meeting(const VKMMathBox& box) const {
    if (box.IsEmpty()) return {};
    std::vector<int> found = _tree.InBox(box.GetLow(), box.GetHigh());
    if (_unbounded.empty()) return found;
    found.insert(found.end(), _unbounded.begin(), _unbounded.end());
    std::ranges::sort(found);
    return found;
  }

private:
  BoxTree _tree;
  std::vector<int> _unbounded;
};

}  // namespace

std::vector<ShellPlacement> PlaceShells(std::span<const Shell> shells) {
  std::vector<MeasuredShell> measured;
  for (const Shell& shell : shells) {
    measured.push_back(shell.triangles.empty() ? MeasuredShell() : Measure(shell));
  }
  const ShellOwners owners(shells);
  // One shell holds another when the other starts inside it and it does not start inside the
  // other, so that two shells that cross hold neither.
  const auto holds = [&](std::size_t outer, std::size_t inner) {
    if (outer == inner || !measured[outer].box.IsIntersecting(measured[inner].box)) return false;
    return StartsInside(shells[outer], static_cast<int>(outer), measured[outer], measured[inner],
                        owners) &&
           !StartsInside(shells[inner], static_cast<int>(inner), measured[inner], measured[outer],
                         owners);
  };
  const ShellBoxes boxes(measured);
  std::vector<std::vector<int>> holders(shells.size());
  std::vector<ShellPlacement> placements(shells.size());
  for (std::size_t inner = 0; inner < shells.size(); ++inner) {
    for (const int outer : boxes.Meeting(measured[inner].box)) {
      if (holds(outer, inner)) holders[inner].push_back(outer);
    }
    placements[inner].depth = static_cast<int>(holders[inner].size());
  }
  for (std::size_t shell = 0; shell < shells.size(); ++shell) {
    ShellPlacement& placement = placements[shell];
    for (const int holder : holders[shell]) {
      if (placement.enclosing < 0 ||
          placements[holder].depth > placements[placement.enclosing].depth) {
        placement.enclosing = holder;
      }
    }
    const double volume = measured[shell].volume;
    if (!std::isfinite(volume) || volume == 0) continue;
    placement.turns = (volume > 0) != (placement.depth % 2 == 0);
  }
  return placements;
}

std::vector<std::optional<std::vector<bool>>> InwardTriangles(
    std::span<const TriangleStore* const> stores, TriangleStore::Scope scope) {
  std::vector<std::optional<std::vector<bool>>> inwards(stores.size());
  std::vector<std::pair<std::size_t, std::vector<int>>> closed;  // the store, the piece
  for (std::size_t store = 0; store < stores.size(); ++store) {
    if (stores[store]->ValidTriangleCount() == 0 || !stores[store]->IsOriented()) continue;
    inwards[store].emplace(stores[store]->MaxTriangleNumber() + 1);
    for (std::vector<int>& piece : stores[store]->ConnectedPieces(scope)) {
      if (IsClosedPiece(*stores[store], piece, scope)) closed.emplace_back(store, std::move(piece));
    }
  }
  std::vector<Shell> shells;
  for (const auto& [store, piece] : closed) shells.push_back({stores[store], piece});
  const std::vector<ShellPlacement> placements = PlaceShells(shells);
  for (std::size_t shell = 0; shell < shells.size(); ++shell) {
    if (!placements[shell].turns) continue;
    std::vector<bool>& isInwards = *inwards[closed[shell].first];
    for (const int triangle : closed[shell].second) isInwards[triangle] = true;
  }
  return inwards;
}

std::optional<std::vector<int>> OutwardTurns(const TriangleStore& store) {
  const TriangleStore* const stores[] = {&store};
  const std::optional<std::vector<bool>> isInwards = InwardTriangles(stores).front();
  if (!isInwards) return std::nullopt;
  std::vector<int> turns;
  for (const int triangle : store.Triangles()) {
    if ((*isInwards)[triangle] == store.OrientationFlag(triangle)) turns.push_back(triangle);
  }
  return turns;
}

bool OrientOutwards(TriangleStore& store) {
  const std::optional<std::vector<int>> turns = OutwardTurns(store);
  if (!turns) return false;
  const FrozenWinding frozen(store);
  for (const int triangle : *turns) store.ReverseTriangle(triangle);
  return true;
}

namespace {

VKMMathVector Pseudonormal(const TriangleStore& surface, const ElementHit& hit) {
  const TriangleCorners corners = surface.Corners(hit.number);
  const int vertex = corners[hit.index];
  return hit.part == SimplexPart::Corner ? surface.VertexNormal(vertex)
         : hit.part == SimplexPart::Edge
             ? surface.EdgeNormal(vertex, corners[NextCorner(hit.index)])
             : surface.TriangleNormal(hit.number);
}

}  // namespace

std::optional<VKMMathVector> NormalAtNearest(const TriangleStore& surface,
                                             const VKMMathPoint& point, double maxDistance) {
  const auto hit = surface.Tree().Nearest(point, maxDistance);
  if (!hit) return std::nullopt;
  return Pseudonormal(surface, *hit);
}

int SideOfSurface(const TriangleStore& surface, std::span<const VKMMathPoint> samples) {
  double height = 0;
  for (const VKMMathPoint& sample : samples) {
    const auto hit = surface.Tree().Nearest(sample);
    if (!hit) continue;
    const double signedHeight = Dot(sample - hit->point, Pseudonormal(surface, *hit));
    if (std::abs(signedHeight) > std::abs(height)) height = signedHeight;
  }
  return height > 0 ? 1 : height < 0 ? -1 : 0;
}

}  // namespace vkm
