#include "meshedit/holes/Refinement.h"

#include <algorithm>
#include <string>

#include "VKMPolyMesh_FillHole.h"
#include "meshedit/holes/FlatMesh.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldPixellisation.h"

namespace vkm::holes {
namespace {

using Contour = std::span<const VKMMathPoint2D>;

constexpr int kMaxIterations = 100000;
constexpr double kSmallestStepRatio = 0.25;
/// The height of an equilateral triangle with sides of 1.
constexpr double kHeightRatio = 0.866;
/// The most interior points that a contour is meshed with, about.
constexpr double kMostInteriorPoints = 100000;

std::array<int, 3> Sorted(std::array<int, 3> corners) {
  std::ranges::sort(corners);
  return corners;
}

/// Keeps new points a spacing away from the contour and from each other.
class Spacer {
public:
  explicit Spacer(double spacing) : _spacing(spacing), _partition(spacing) {}

  /// The contour's points, and samples that guard its long edges. False if one is not finite.
  bool Guard(Contour contour) {
    for (const VKMMathPoint2D& point : contour) {
      if (_partition.AddPointInPartition(InSpace(point)) > 0) return false;
    }
    const double pitch = _spacing / 2;
    for (std::size_t edge = 0; edge < contour.size(); ++edge) {
      const VKMMathPoint start = InSpace(contour[edge]);
      const VKMMathPoint end = InSpace(contour[(edge + 1) % contour.size()]);
      const int count = static_cast<int>(start.DistanceTo(end) / pitch) + 1;
      for (int sample = 1; sample <= count; ++sample) {
        AddIfClear(Lerp(start, end, static_cast<double>(sample) / count), pitch * kHeightRatio);
      }
    }
    return true;
  }

  bool Accept(const VKMMathPoint& point) { return AddIfClear(point, _spacing); }

private:
  bool AddIfClear(const VKMMathPoint& point, double radius) {
    return !_partition.ExistePointInPartition(point, radius) &&
           _partition.AddPointInPartition(point) == 0;
  }

  double _spacing;
  VKMCldPixellisation _partition;
};

using Corners = std::array<int, 3>;

/// Appends the candidates of each triangle that the spacer accepts; false when there is none. A
/// triangle in `tried` had all its candidates refused before, and the spacer, which only gains
/// points, would refuse them again.
bool InsertPoints(const IndexedMesh& mesh, int contourSize, Spacer& spacer,
                  std::vector<VKMMathPoint2D>& points, const std::vector<Corners>& tried) {
  const std::size_t before = points.size();
  const auto propose = [&](const VKMMathPoint& candidate) {
    if (spacer.Accept(candidate)) points.emplace_back(candidate.x, candidate.y);
  };
  for (const auto& corners : mesh.triangles) {
    if (std::ranges::binary_search(tried, Sorted(corners))) continue;
    const VKMMathPoint& a = mesh.points[corners[0]];
    const VKMMathPoint& b = mesh.points[corners[1]];
    const VKMMathPoint& c = mesh.points[corners[2]];
    const VKMMathPoint centre = Centroid(a, b, c);
    propose(centre);
    if (std::ranges::min(corners) < contourSize) continue;
    for (const VKMMathPoint& candidate :
         {Midpoint(a, b), Midpoint(b, c), Midpoint(c, a), Midpoint(centre, a), Midpoint(centre, b),
          Midpoint(centre, c)}) {
      propose(candidate);
    }
  }
  return points.size() > before;
}

/// The triangles, each with its corners in increasing order, sorted.
std::vector<Corners> SortedTriangles(const IndexedMesh& mesh) {
  std::vector<Corners> triangles;
  for (const auto& corners : mesh.triangles) triangles.push_back(Sorted(corners));
  std::ranges::sort(triangles);
  return triangles;
}

}  // namespace

double RefinementStep(Contour contour, double targetStep) {
  double perimeter = 0.0;
  double doubleArea = 0.0;
  for (std::size_t edge = 0; edge < contour.size(); ++edge) {
    const VKMMathPoint2D& from = contour[edge];
    const VKMMathPoint2D& to = contour[(edge + 1) % contour.size()];
    perimeter += from.DistanceTo(to);
    doubleArea += (from.x - contour[0].x) * (to.y - contour[0].y) -
                  (to.x - contour[0].x) * (from.y - contour[0].y);
  }
  const double meanEdge = perimeter / static_cast<double>(contour.size());
  double step = meanEdge;
  if (targetStep / meanEdge >= kSmallestStepRatio) {
    step = targetStep;
  } else if (targetStep > 0) {
    step = kSmallestStepRatio * meanEdge;
    VKMHWBOutput::GetOut() << " Longueur moyenne arete = " << std::to_string(meanEdge)
                           << " : Step demande " << std::to_string(targetStep) << " bloque a "
                           << std::to_string(step) << " \n ";
  }
  // Points a spacing apart fill the plane at one per 0.866 spacing squared.
  const double spacing = step * kHeightRatio;
  const double points = std::abs(doubleArea) / 2 / (kHeightRatio * spacing * spacing);
  if (points > kMostInteriorPoints) step *= std::sqrt(points / kMostInteriorPoints);
  return step;
}

int Mesh_Reffine_Contour2D(Contour contour, bool inserts, double step, IndexedMesh& patch) {
  const VKMRawCollint numbers = FirstNumbers(static_cast<int>(contour.size()));
  std::vector<VKMMathPoint2D> points(contour.begin(), contour.end());
  const auto triangulate = [&] {
    VKMMeshContourPlan triangulator(points, numbers);
    const int status = triangulator.Triangulate();
    if (status == VKMMeshContourPlan::kDone) patch = FlatMesh(triangulator);
    return status;
  };
  const int status = triangulate();
  if (status != VKMMeshContourPlan::kDone || !inserts) return status;

  Spacer spacer(std::min(step, VKMMathInfinite) * kHeightRatio);
  if (!spacer.Guard(contour)) return VKMPolyMesh_FillHole::kPartitionFailed;
  std::vector<Corners> tried;
  for (int iteration = 1; iteration < kMaxIterations; ++iteration) {
    // A triangulation that fails leaves the last one as the patch.
    std::vector<Corners> proposed = SortedTriangles(patch);
    if (!InsertPoints(patch, numbers.Size(), spacer, points, tried) ||
        triangulate() != VKMMeshContourPlan::kDone) {
      break;
    }
    tried = std::move(proposed);
  }
  return VKMPolyMesh_FillHole::kNoError;
}

}  // namespace vkm::holes
