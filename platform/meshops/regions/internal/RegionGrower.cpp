#include "platform/meshops/regions/internal/RegionGrower.h"

#include <algorithm>
#include <cmath>

#include "platform/math/PrincipalAxes.h"
#include "platform/meshops/recognition/internal/Sampling.h"

namespace vkm {
namespace {

using Form = VKMPolyGeometricForm;

constexpr size_t kSeedPoints = 12;
constexpr double kGentleAngle = 16 * VKMDegreeToRadian;
/// Round forms pass through fewer points by chance: a cylinder through the six corners of a roof.
constexpr size_t kLeastRoundPoints = 8;
constexpr size_t kFitPoints = 200;
/// A region is fitted again when it has grown by this factor, or has stalled.
constexpr double kRefitGrowth = 1.6;
constexpr int kMostStalls = 6;
/// A refit that leaves a vertex this many tolerances away has slid along a free form.
constexpr double kMostDrift = 1.5;
constexpr double kMostRmsInTolerance = 0.5;

/// A richer form wins with this much more area, or with nearly the same and a closer fit.
constexpr double kClearlyLarger = 1.25;
constexpr double kNearlyAsLarge = 0.9;
constexpr double kClearlyCloser = 0.7;
/// Extra parameters always take up some of a face's form error, without being right.
constexpr double kNearlyAsCloseWithFormError = 1.5;
/// A residual within this many deviations of the noise has nothing left to explain.
constexpr double kPureNoise = 1.25;

/// How much a face may grow under the loose tolerance, across its tangent joins; more when its
/// residual is pure noise.
constexpr double kMostGrowth = 1.25;
constexpr double kMostGrowthOfCleanFit = 1.7;
constexpr size_t kPointsPerParameter = 5;
constexpr size_t kSparePointsOfExactFit = 5;
/// A plane of few vertices is a face when it is this many times wider than the facets around it.
constexpr double kWidePlane = 3;

/// Any three coaxial circles lie on a torus, such as those of a cylinder under a chamfer.
bool IsTorusThroughThreeRings(const Region& region, double tolerance) {
  constexpr size_t kRingsOfAnyTorus = 3;
  if (!region.form.IsTorus()) return false;
  VKMMathPoint center;
  VKMMathVector axis;
  double majorRadius = 0;
  double minorRadius = 0;
  region.form.GetTorusParameters(center, axis, majorRadius, minorRadius);
  std::vector<VKMMathPoint> rings;
  for (const VKMMathPoint& point : region.patch.points) {
    const VKMMathPoint ring((point - center).Across(axis).Norm(), Dot(point - center, axis), 0);
    const auto isSame = [&](const VKMMathPoint& other) {
      return ring.DistanceTo(other) <= tolerance;
    };
    if (std::ranges::none_of(rings, isSame)) rings.push_back(ring);
    if (rings.size() > kRingsOfAnyTorus) return false;
  }
  return true;
}

}  // namespace

Patch RegionGrower::SeedPatch(int seed) {
  return _mesh.Flood(
      seed, [this](int triangle) { return IsFree(triangle); }, kSeedPoints);
}

Patch RegionGrower::SeedPatchWithinCreases(int seed) {
  const double gentleCosine = std::cos(kGentleAngle);
  _mesh.BeginFlood();
  _mesh.Visit(seed);
  Patch patch;
  _mesh.Add(patch, seed);
  for (size_t i = 0; i < patch.triangles.size() && patch.points.size() < kSeedPoints; ++i) {
    const VKMMathVector normal = _mesh.FacetOf(patch.triangles[i]).normal;
    for (const int next : _mesh.Neighbours(patch.triangles[i])) {
      if (next != RegionMesh::kNone && IsFree(next) &&
          Dot(normal, _mesh.FacetOf(next).normal) > gentleCosine && _mesh.Visit(next)) {
        _mesh.Add(patch, next);
      }
    }
  }
  return patch;
}

std::optional<FormFit> RegionGrower::Fit(Form::Kind kind, const Patch& patch) const {
  if (kind != Form::Plane && patch.points.size() < kLeastRoundPoints) return std::nullopt;
  const std::vector<NormalSample> normals = _mesh.NormalsOf(patch);
  const auto fit =
      FitForm(kind, EvenSubset(patch.points, kFitPoints), {.normals = normals, .isRough = true});
  return fit && fit->form.GetType() == kind ? fit : std::nullopt;
}

std::optional<Region> RegionGrower::Grow(Form::Kind kind, const Patch& support) {
  const std::optional<FormFit> fit = Fit(kind, support);
  if (!fit || fit->rmsDistance > kMostRmsInTolerance * _tolerance) return std::nullopt;
  return GrowFrom(fit->form, support, _tolerance);
}

std::optional<Region> RegionGrower::GrowFrom(Form form, const Patch& support, double tolerance) {
  const auto admits = [&](int triangle) {
    return IsFree(triangle) && _mesh.Fits(triangle, form, tolerance);
  };
  auto seed = std::ranges::find_if(support.triangles, admits);
  if (seed == support.triangles.end()) return std::nullopt;
  form = FollowSurface(form, *seed, support.points.size(), tolerance);

  // Earlier forms may have let in triangles that the last one does not.
  seed = std::ranges::find_if(support.triangles, admits);
  if (seed == support.triangles.end()) return std::nullopt;
  Region region{_mesh.Flood(*seed, admits), form};
  region.rms = MeasureForm(form, region.patch.points).rmsDistance;
  return region;
}

Form RegionGrower::FollowSurface(Form form, int seed, size_t fittedCount, double tolerance) {
  _mesh.BeginFlood();
  _mesh.Visit(seed);
  Patch patch;
  std::vector<int> front{seed};
  std::vector<int> refused;
  for (int stalls = 0; stalls < kMostStalls;) {
    const size_t sizeBefore = patch.triangles.size();
    const double enough = kRefitGrowth * static_cast<double>(fittedCount);
    size_t head = 0;
    for (; head < front.size() && static_cast<double>(patch.points.size()) < enough; ++head) {
      const int triangle = front[head];
      if (!_mesh.Fits(triangle, form, tolerance)) {
        refused.push_back(triangle);
        continue;
      }
      _mesh.Add(patch, triangle);
      for (const int next : _mesh.Neighbours(triangle)) {
        if (next != RegionMesh::kNone && IsFree(next) && _mesh.Visit(next)) front.push_back(next);
      }
    }
    if (patch.triangles.size() == sizeBefore) break;
    if (head == front.size()) ++stalls;

    const auto fit = DescendForm(form, EvenSubset(patch.points, kFitPoints));
    if (!fit) break;
    if (fit->largestDistance > kMostDrift * tolerance) break;
    form = fit->form;
    fittedCount = patch.points.size();
    refused.insert(refused.end(), front.begin() + static_cast<std::ptrdiff_t>(head), front.end());
    front.swap(refused);
    refused.clear();
  }
  return form;
}

bool RegionGrower::IsClearlyCloser(double rms, const Region& region) const {
  return !IsClean(region) && rms < kClearlyCloser * region.rms;
}

std::optional<Region> RegionGrower::GrowBest(const Patch& seedPatch) {
  std::optional<Region> best;
  for (const Form::Kind kind : kKindsBySimplicity) {
    // The region so far pins a richer form down far better than the seed does.
    const bool extends = best && best->patch.points.size() > seedPatch.points.size();
    const Patch& support = extends ? best->patch : seedPatch;
    const bool isClean = extends && IsClean(*best);
    if (isClean && (support.points.size() > kFitPoints || FreeRim(support).empty())) break;

    std::optional<Region> region = Grow(kind, support);
    if (!region || IsTorusThroughThreeRings(*region, _tolerance)) continue;
    const double gain = best ? region->patch.area / best->patch.area : VKMMathInfinite;
    if (gain > kClearlyLarger || (gain > kNearlyAsLarge && IsClearlyCloser(region->rms, *best))) {
      best = std::move(region);
    }
  }
  if (best) return best;
  // A plane of a coarse tessellation has too few vertices to fill a seed patch.
  return Grow(Form::Plane, _mesh.PatchOf(std::span(seedPatch.triangles).first(1)));
}

bool RegionGrower::MostlyFits(const Patch& patch, const Form& form) const {
  const std::vector<int> sample = EvenSubset(patch.triangles, kFitPoints);
  const auto fitting = std::ranges::count_if(sample, [&](int triangle) {
    return _mesh.Fits(triangle, form, kLooseFactor * _mesh.Tolerance());
  });
  return 2 * fitting > std::ssize(sample);
}

void RegionGrower::Simplify(Region& region) const {
  const double mostRms = IsClean(region) ? kNearlyAsClose * std::max(region.rms, _mesh.Noise())
                                         : kNearlyAsCloseWithFormError * region.rms;
  for (const Form::Kind kind : kKindsBySimplicity) {
    if (kind == region.form.GetType()) return;
    const auto fit = Fit(kind, region.patch);
    if (!fit) continue;
    const double rms = MeasureForm(fit->form, region.patch.points).rmsDistance;
    if (rms <= mostRms && MostlyFits(region.patch, fit->form)) {
      region.form = fit->form;
      region.rms = rms;
      return;
    }
  }
}

std::vector<int> RegionGrower::FreeRim(const Patch& patch) {
  _mesh.BeginFlood();
  for (const int triangle : patch.triangles) _mesh.Visit(triangle);
  std::vector<int> rim;
  for (const int triangle : patch.triangles) {
    for (const int next : _mesh.Neighbours(triangle)) {
      if (next != RegionMesh::kNone && IsFree(next) && _mesh.Visit(next) && !_mesh.IsSliver(next)) {
        rim.push_back(next);
      }
    }
  }
  return rim;
}

bool RegionGrower::HasEvidence(const Region& region) {
  return region.patch.points.size() >= kPointsPerParameter * ParameterCount(region.form.GetType());
}

bool RegionGrower::IsExact(const Region& region) const { return region.rms <= _mesh.Rounding(); }

bool RegionGrower::IsClean(const Region& region) const {
  return IsExact(region) || region.rms <= kPureNoise * _mesh.Noise();
}

bool RegionGrower::IsFace(const Region& region) {
  const std::vector<int> rim = FreeRim(region.patch);
  const bool isExact = IsExact(region);
  if (rim.empty()) return true;
  if (!HasEvidence(region)) {
    if (!isExact) return false;
    const size_t points = region.patch.points.size();
    if (points >= ParameterCount(region.form.GetType()) + kSparePointsOfExactFit &&
        !region.form.IsPlane()) {
      return true;
    }
    if (!region.form.IsPlane() || region.patch.triangles.size() < 2) return false;
  }
  if (isExact && region.form.IsPlane()) {
    // A row of facets along a curved face is exactly flat too, but no wider than the next row.
    double widest = 0;
    for (const int triangle : rim) widest = std::max(widest, _mesh.FacetOf(triangle).width);
    const double width = 2 * FindPrincipalAxes(region.patch.points).spreads[1];
    if (width > kWidePlane * widest) return true;
    return region.patch.triangles.size() > region.patch.points.size();
  }
  const auto loose = GrowFrom(region.form, region.patch, kLooseFactor * _tolerance);
  return !loose || loose->patch.area <=
                       (IsClean(region) ? kMostGrowthOfCleanFit : kMostGrowth) * region.patch.area;
}

}  // namespace vkm
