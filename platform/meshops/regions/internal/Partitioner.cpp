#include "platform/meshops/regions/internal/Partitioner.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <utility>

#include "platform/meshops/recognition/internal/Sampling.h"

namespace vkm {
namespace {

using Form = VKMPolyGeometricForm;
constexpr int kNone = RegionMesh::kNone;

/// Real faces depart from their forms by more than the local noise, so a second search of what is
/// left allows this many tolerances.
constexpr double kFormErrorFactor = 3;
constexpr double kSimilarArea = 2;
constexpr int kBorderRounds = 3;
constexpr int kMostMovesPerTriangle = 4;
/// The price, in variances of the noise, of each side that a triangle shares with another region.
constexpr double kBorderPrice = 2;
constexpr size_t kFitPoints = 1000;
constexpr size_t kMergePoints = 200;
constexpr size_t kScrapPointsPerParameter = 3;
constexpr size_t kScrapTriangles = 30;
/// On a noisy mesh, a region of at most this many triangles is a fragment, not a face.
constexpr size_t kMostNoiseFragmentTriangles = 6;
/// A remainder of at most this many exact planes is a polyhedron, not a free form.
constexpr size_t kMostFacetPlanes = 6;

/// Every vertex lies within the widest band that the growth admits, the residual is within the
/// tolerance, and the extent supports the radius.
bool HoldsItsPoints(const RegionMesh& mesh, const Form& form,
                    const std::vector<VKMMathPoint>& points) {
  if (!form.IsSurface() || !IsSupported(form, points)) return false;
  const FormFit fit = MeasureForm(form, points);
  return fit.largestDistance <= kLooseFactor * mesh.Tolerance() &&
         fit.rmsDistance <= mesh.Tolerance();
}

class Partitioner {
public:
  explicit Partitioner(RegionMesh& mesh)
      : _mesh(mesh), _owners(mesh.Size(), kNone), _grower(mesh, _owners, mesh.Tolerance()) {}

  std::vector<Region> Run() {
    const std::vector<int> seeds = SeedsFlattestFirst();
    for (const double factor : {1.0, kFormErrorFactor}) {
      FindFaces(seeds, factor * _mesh.Tolerance());
      SettleRemainders();
    }
    FindNarrowFaces(seeds);
    Regroup();
    for (int round = 0; round < kBorderRounds; ++round) {
      MergeNeighbours();
      MoveBorders();
      Regroup();
    }
    DissolveScraps();
    SettleRemainders();
    Regroup();
    for (Region& region : _regions) _grower.Simplify(region);
    ClaimRemainders();
    return std::move(_regions);
  }

private:
  /// Planes are the surest faces, and a flat place is far from any crease.
  std::vector<int> SeedsFlattestFirst() const {
    std::vector<double> bends(_mesh.Size());
    for (int triangle = 0; triangle < _mesh.Size(); ++triangle) {
      for (const int next : _mesh.Neighbours(triangle)) {
        if (next == kNone) continue;
        bends[triangle] += (_mesh.FacetOf(triangle).normal - _mesh.FacetOf(next).normal).Norm();
      }
    }
    std::vector<std::pair<double, int>> ranked;
    for (int triangle = 0; triangle < _mesh.Size(); ++triangle) {
      double bend = bends[triangle];
      for (const int next : _mesh.Neighbours(triangle))
        bend += bends[next == kNone ? triangle : next];
      if (!_mesh.IsSliver(triangle)) ranked.emplace_back(bend, triangle);
    }
    std::ranges::sort(ranked);
    std::vector<int> seeds;
    for (const auto& entry : ranked) seeds.push_back(entry.second);
    return seeds;
  }

  void Claim(Region region) {
    for (const int triangle : region.patch.triangles) {
      _owners[triangle] = static_cast<int>(_regions.size());
    }
    _regions.push_back(std::move(region));
  }

  void FindFaces(const std::vector<int>& seeds, double tolerance) {
    RegionGrower grower(_mesh, _owners, tolerance);
    std::vector<bool> isTried(_mesh.Size());
    for (const int seed : seeds) {
      if (_owners[seed] != kNone || isTried[seed]) continue;
      const Patch seedPatch = grower.SeedPatch(seed);
      std::optional<Region> region = grower.GrowBest(seedPatch);
      if (region && grower.IsFace(*region)) {
        Claim(std::move(*region));
        continue;
      }
      // Facets of the seed's size would give the same answer. Others may be on another face.
      const double area = _mesh.FacetOf(seed).area;
      for (const int triangle : seedPatch.triangles) {
        const double ratio = _mesh.FacetOf(triangle).area / area;
        if (ratio < kSimilarArea && ratio > 1 / kSimilarArea) isTried[triangle] = true;
      }
      if (!region) continue;
      for (const int triangle : region->patch.triangles) isTried[triangle] = true;
    }
  }

  /// A tessellation gives a cylinder or cone a single row of facets.
  void FindNarrowFaces(const std::vector<int>& seeds) {
    if (_mesh.IsNoisy()) return;
    std::vector<bool> isTried(_mesh.Size());
    for (const int seed : seeds) {
      if (_owners[seed] != kNone || isTried[seed]) continue;
      const Patch seedPatch = _grower.SeedPatchWithinCreases(seed);
      // Away from creases and other faces, this is a seed patch that has already failed.
      const Patch unbounded = _mesh.Flood(
          seed, [](int) { return true; }, seedPatch.points.size());
      if (seedPatch.triangles == unbounded.triangles) continue;
      for (const int triangle : seedPatch.triangles) isTried[triangle] = true;
      std::optional<Region> region = _grower.GrowBest(seedPatch);
      if (region && _grower.IsExact(*region) && _grower.IsFace(*region)) Claim(std::move(*region));
    }
  }

  /// The connected sets of free triangles.
  std::vector<Patch> Remainders() {
    std::vector<Patch> remainders;
    std::vector<bool> isListed(_mesh.Size());
    for (int seed = 0; seed < _mesh.Size(); ++seed) {
      if (_owners[seed] != kNone || isListed[seed]) continue;
      remainders.push_back(_mesh.Flood(seed, [this](int next) { return _owners[next] == kNone; }));
      for (const int triangle : remainders.back().triangles) isListed[triangle] = true;
    }
    return remainders;
  }

  void SettleRemainders() {
    for (const Patch& remainder : Remainders()) {
      if (!ShareAmongNeighbours(remainder)) SplitIntoPlanes(remainder);
    }
  }

  /// Outliers and seams go to the faces around them, provided that these take all of the patch.
  bool ShareAmongNeighbours(const Patch& patch) {
    const double tolerance = kLooseFactor * _mesh.Tolerance();
    return ShareOut(patch, [&](int triangle) { return BestOwner(triangle, tolerance); });
  }

  /// Floods the patch from its triangles, giving each the region that `ownerOf` picks, all or
  /// none: when one is left without, the whole patch is free again and the answer is false.
  template <class OwnerOf>
  bool ShareOut(const Patch& patch, OwnerOf ownerOf) {
    std::vector<int> front = patch.triangles;
    size_t taken = 0;
    for (size_t i = 0; i < front.size(); ++i) {
      const int triangle = front[i];
      if (_owners[triangle] != kNone) continue;
      _owners[triangle] = ownerOf(triangle);
      if (_owners[triangle] == kNone) continue;
      ++taken;
      for (const int next : _mesh.Neighbours(triangle)) {
        if (next != kNone && _owners[next] == kNone) front.push_back(next);
      }
    }
    if (taken == patch.triangles.size()) return true;
    for (const int triangle : patch.triangles) _owners[triangle] = kNone;
    return false;
  }

  /// For planes of few vertices that meet at blunt edges, such as a flat chamfer.
  void SplitIntoPlanes(const Patch& patch) {
    const size_t countBefore = _regions.size();
    for (const int seed : patch.triangles) {
      if (_owners[seed] != kNone || _mesh.IsSliver(seed)) continue;
      auto plane = _grower.Grow(Form::Plane, _mesh.PatchOf({&seed, 1}));
      if (!plane || plane->patch.triangles.size() < 2 || !_grower.IsExact(*plane) ||
          _regions.size() - countBefore == kMostFacetPlanes) {
        for (const int triangle : patch.triangles) _owners[triangle] = kNone;
        _regions.resize(countBefore);
        return;
      }
      Claim(std::move(*plane));
    }
  }

  /// Among the triangle's owner and its neighbours', the one that suits it best.
  int BestOwner(int triangle, double tolerance) const {
    const auto& neighbours = _mesh.Neighbours(triangle);
    const auto price = [&](int owner) {
      const auto strangers = std::ranges::count_if(
          neighbours, [&](int next) { return next != kNone && _owners[next] != owner; });
      return _mesh.Misfit(triangle, _regions[owner].form) +
             kBorderPrice * Square(_mesh.Noise()) * static_cast<double>(strangers);
    };
    int best = _owners[triangle];
    for (const int next : neighbours) {
      const int owner = next == kNone ? kNone : _owners[next];
      if (owner == kNone || owner == best) continue;
      if (_mesh.Fits(triangle, _regions[owner].form, tolerance) &&
          (best == kNone || price(owner) < price(best))) {
        best = owner;
      }
    }
    return best;
  }

  /// The first of two tangent faces grows beyond their join, as far as the tolerance lets it.
  void MoveBorders() {
    std::vector<int> front(_mesh.Size());
    std::iota(front.begin(), front.end(), 0);
    const size_t mostVisits = front.size() * kMostMovesPerTriangle;
    for (size_t i = 0; i < std::min(front.size(), mostVisits); ++i) {
      const int triangle = front[i];
      if (_owners[triangle] == kNone) continue;
      const int owner = BestOwner(triangle, kLooseFactor * _mesh.Tolerance());
      if (owner == _owners[triangle]) continue;
      _owners[triangle] = owner;
      for (const int next : _mesh.Neighbours(triangle)) {
        if (next != kNone) front.push_back(next);
      }
    }
  }

  /// Makes the regions follow the owners again, and refits them. One that has come apart keeps its
  /// largest piece and any other that stands by itself.
  void Regroup() {
    std::vector<std::vector<Patch>> pieces(_regions.size());
    std::vector<bool> isListed(_mesh.Size());
    for (int seed = 0; seed < _mesh.Size(); ++seed) {
      const int owner = _owners[seed];
      if (owner == kNone || isListed[seed]) continue;
      pieces[owner].push_back(_mesh.Flood(seed, [&](int next) { return _owners[next] == owner; }));
      for (const int triangle : pieces[owner].back().triangles) isListed[triangle] = true;
    }
    const std::vector<Region> before = std::exchange(_regions, {});
    std::ranges::fill(_owners, kNone);
    for (size_t owner = 0; owner < before.size(); ++owner) {
      const auto largest = std::ranges::max_element(pieces[owner], {}, &Patch::area);
      for (Patch& piece : pieces[owner]) {
        Region region{std::move(piece), before[owner].form};
        if (&piece != &*largest && !RegionGrower::HasEvidence(region)) continue;
        Refit(region);
        Claim(std::move(region));
      }
    }
  }

  static void Refit(Region& region) {
    const std::vector<VKMMathPoint> sample = EvenSubset(region.patch.points, kFitPoints);
    const auto fit = DescendForm(region.form, sample);
    if (fit) region.form = fit->form;
    region.rms = MeasureForm(region.form, sample).rmsDistance;
  }

  /// Joins neighbours that one form suits.
  void MergeNeighbours() {
    std::set<std::pair<int, int>> pairs;
    for (int triangle = 0; triangle < _mesh.Size(); ++triangle) {
      for (const int next : _mesh.Neighbours(triangle)) {
        if (next != kNone && _owners[triangle] != kNone && _owners[triangle] < _owners[next]) {
          pairs.emplace(_owners[triangle], _owners[next]);
        }
      }
    }
    std::vector<int> mergedInto(_regions.size(), kNone);
    const auto root = [&](int region) {
      while (mergedInto[region] != kNone) region = mergedInto[region];
      return region;
    };
    for (const auto& [first, second] : pairs) {
      int large = root(first);
      int small = root(second);
      if (large == small) continue;
      if (_regions[large].patch.area < _regions[small].patch.area) std::swap(large, small);
      if (Absorb(_regions[large], _regions[small])) mergedInto[small] = large;
    }
    for (int& owner : _owners) {
      if (owner != kNone) owner = root(owner);
    }
    Regroup();
  }

  /// Tries the forms of both, the simpler first.
  bool Absorb(Region& large, const Region& small) const {
    const std::vector<VKMMathPoint> own = EvenSubset(large.patch.points, kMergePoints);
    const std::vector<VKMMathPoint> added = EvenSubset(small.patch.points, kMergePoints);
    std::vector<VKMMathPoint> both = own;
    both.insert(both.end(), added.begin(), added.end());
    // Faces that are as close as the noise allows stay apart unless they remain so.
    const double rms = std::max(large.rms, small.rms);
    const double mostRms = _grower.IsClean(large) && _grower.IsClean(small)
                               ? kNearlyAsClose * std::max(rms, _mesh.Noise())
                               : std::max(kNearlyAsClose * rms, _mesh.Tolerance());
    std::array forms{large.form, small.form};
    std::ranges::stable_sort(forms, {},
                             [](const Form& form) { return ParameterCount(form.GetType()); });
    for (const Form& form : forms) {
      const auto fit = DescendForm(form, both);
      if (!fit || MeasureForm(fit->form, own).rmsDistance > mostRms ||
          MeasureForm(fit->form, added).rmsDistance > mostRms ||
          !_grower.MostlyFits(large.patch, fit->form) ||
          !_grower.MostlyFits(small.patch, fit->form) ||
          !HoldsItsPoints(_mesh, fit->form, Joined(large.patch, small.patch))) {
        continue;
      }
      large.form = fit->form;
      large.patch.area += small.patch.area;
      large.patch.points.insert(large.patch.points.end(), small.patch.points.begin(),
                                small.patch.points.end());
      return true;
    }
    return false;
  }

  std::vector<VKMMathPoint> Joined(const Patch& first, const Patch& second) const {
    std::vector<int> triangles = first.triangles;
    triangles.insert(triangles.end(), second.triangles.begin(), second.triangles.end());
    return _mesh.VerticesOf(triangles);
  }

  /// Frees the regions whose few vertices would suit any form.
  void DissolveScraps() {
    for (const Region& region : _regions) {
      const size_t enough = kScrapPointsPerParameter * ParameterCount(region.form.GetType());
      if (region.patch.points.size() >= enough) continue;
      if (_grower.IsExact(region) && !_mesh.IsNoisy()) {
        continue;
      }
      const auto& triangles = region.patch.triangles;
      const bool isWholePiece = std::ranges::all_of(triangles, [&](int triangle) {
        return std::ranges::all_of(_mesh.Neighbours(triangle), [&](int next) {
          return next == kNone || _owners[next] == _owners[triangle];
        });
      });
      if (isWholePiece && !_mesh.IsNoisy()) continue;
      for (const int triangle : triangles) _owners[triangle] = kNone;
    }
  }

  /// The remainders as regions. On a scan, the creases of a rough spot are not worth a region each:
  /// a small remainder joins another across them.
  void ClaimRemainders() {
    if (_mesh.IsNoisy()) JoinNoiseFragments();
    const int first = static_cast<int>(_regions.size());
    for (Patch& remainder : Remainders()) Claim({std::move(remainder), {}});
    if (!_mesh.IsNoisy()) return;
    for (int scrap = first; scrap < std::ssize(_regions); ++scrap) {
      std::vector<int>& triangles = _regions[scrap].patch.triangles;
      if (triangles.size() > kScrapTriangles) continue;
      const int host = HostAcrossCreases(triangles, first);
      if (host == kNone) continue;
      std::vector<int>& hostTriangles = _regions[host].patch.triangles;
      for (const int triangle : std::exchange(triangles, {})) {
        _owners[triangle] = host;
        hostTriangles.push_back(triangle);
      }
      _regions[host].patch = _mesh.PatchOf(std::vector<int>(hostTriangles));
      _regions[scrap].patch = {};
    }
    std::erase_if(_regions, [](const Region& region) { return region.patch.triangles.empty(); });
  }

  /// Noise leaves planes of a few facets where a crease meets a fan, which are no evidence of a
  /// face, and scraps on creases: both join the faces beside them where these hold them.
  void JoinNoiseFragments() {
    bool hasFreed = false;
    for (const Region& region : _regions) {
      if (region.patch.triangles.size() > kMostNoiseFragmentTriangles) continue;
      for (const int triangle : region.patch.triangles) _owners[triangle] = kNone;
      hasFreed = true;
    }
    if (hasFreed) Regroup();
    for (const Patch& remainder : Remainders()) {
      if (remainder.triangles.size() <= kScrapTriangles) JoinFacesBeside(remainder);
    }
  }

  /// Noise leaves a few triangles on a crease whose facets lean too far for either face, though
  /// their corners lie on one. They go to the faces across the crease, provided that these take
  /// all of the patch.
  void JoinFacesBeside(const Patch& patch) {
    const double band = kLooseFactor * _mesh.Tolerance();
    if (!ShareOut(patch, [&](int triangle) { return ClosestHolder(triangle, band); })) return;
    std::set<int> hosts;
    for (const int triangle : patch.triangles) {
      _regions[_owners[triangle]].patch.triangles.push_back(triangle);
      hosts.insert(_owners[triangle]);
    }
    for (const int host : hosts) {
      _regions[host].patch = _mesh.PatchOf(std::vector<int>(_regions[host].patch.triangles));
    }
  }

  /// Of the faces across the triangle's uncut edges, the closest one that holds its corners within
  /// `band`, or `kNone`.
  int ClosestHolder(int triangle, double band) const {
    int best = kNone;
    double least = VKMMathInfinite;
    for (const int next : _mesh.UncutNeighbours(triangle)) {
      const int owner = next == kNone ? kNone : _owners[next];
      if (owner == kNone || !_regions[owner].form.IsSurface()) continue;
      const Form& form = _regions[owner].form;
      const double misfit = _mesh.Misfit(triangle, form);
      if (_mesh.Holds(triangle, form, band) && misfit < least) {
        best = owner;
        least = misfit;
      }
    }
    return best;
  }

  /// A region from `firstHost` on that touches the triangles of another.
  int HostAcrossCreases(const std::vector<int>& triangles, int firstHost) const {
    for (const int triangle : triangles) {
      for (const int next : _mesh.UncutNeighbours(triangle)) {
        if (next != kNone && _owners[next] >= firstHost && _owners[next] != _owners[triangle]) {
          return _owners[next];
        }
      }
    }
    return kNone;
  }

  RegionMesh& _mesh;
  std::vector<int> _owners;
  std::vector<Region> _regions;
  RegionGrower _grower;
};

/// The simplest form fitted afresh that holds the region's vertices; none when no form does.
Form FreshForm(const RegionMesh& mesh, const Region& region,
               const std::vector<VKMMathPoint>& points) {
  const std::vector<NormalSample> normals = mesh.NormalsOf(region.patch);
  const std::vector<VKMMathPoint> sample = EvenSubset(points, kFitPoints);
  for (const Form::Kind kind : kKindsBySimplicity) {
    const auto fit = FitForm(kind, sample, {.normals = normals});
    if (fit && fit->form.GetType() == kind && HoldsItsPoints(mesh, fit->form, points))
      return fit->form;
  }
  return {};
}

}  // namespace

std::vector<Region> PartitionIntoRegions(RegionMesh& mesh) { return Partitioner(mesh).Run(); }

std::vector<int> TriangleNumbers(const RegionMesh& mesh, const Region& region) {
  std::vector<int> numbers;
  for (const int triangle : region.patch.triangles) numbers.push_back(mesh.NumberOf(triangle));
  std::ranges::sort(numbers);
  return numbers;
}

Form FinalForm(const RegionMesh& mesh, const Region& region) {
  const std::vector<VKMMathPoint> points = mesh.VerticesOf(region.patch.triangles);
  Form form = region.form;
  if (form.IsSurface()) {
    const auto fit = RefitForm(region.form, points);
    if (fit) form = fit->form;
    if (!HoldsItsPoints(mesh, form, points)) form = FreshForm(mesh, region, points);
  } else if (region.patch.triangles.size() > kScrapTriangles) {
    // A gentle face can be too flat for any form over a seed's few triangles, and yet support
    // one over its whole extent.
    form = FreshForm(mesh, region, points);
  }
  if (!form.IsPlane()) return mesh.InWorld(form);
  VKMMathVector facing;
  for (const int triangle : region.patch.triangles) {
    const double sense = mesh.FacesAsStored(triangle) ? 1 : -1;
    facing += sense * mesh.FacetOf(triangle).area * mesh.FacetOf(triangle).normal;
  }
  VKMMathPoint point;
  VKMMathVector normal;
  form.GetPlaneParameters(point, normal);
  if (Dot(normal, facing) < 0) form.SetPlane(point, -normal);
  return mesh.InWorld(form);
}

}  // namespace vkm
