#include "VKMCldTopExcavationOper.h"

#include <algorithm>
#include <memory>

#include "VKMCldPolygonServices.h"
#include "VKMCldProjectionOper.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/planar/VKMM2DDelaunayMesher.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/tessellation/VKMTessSettings.h"

namespace {

using Points = std::vector<VKMMathPoint>;
/// Horizontal and unit, or zero where a contour point gets no wall.
using Directions = std::vector<VKMMathVector>;

constexpr double kSolidSag = 0.1;
constexpr double kLipShare = 0.01;
/// Of the largest coordinate: how far from a line a point may lie by rounding alone.
constexpr double kInLineShare = 1e-9;

VKMMathVector InPlan(const VKMMathVector& vector) { return {vector.x, vector.y, 0}; }

bool IsLonger(const VKMMathVector& vector, double spacing) {
  return InPlan(vector).SquareNorm() > vkm::Square(spacing);
}

/// Twice the area that the contour encloses in plan, positive when it runs counter-clockwise.
double TwiceAreaInPlan(const Points& contour) {
  double twiceArea = 0;
  for (std::size_t k = 2; k < contour.size(); ++k) {
    twiceArea += TriangleCross(contour[0], contour[k - 1], contour[k]).z;
  }
  return twiceArea;
}

/// The contour in its order, without a repeated end, and the way it runs. Empty when a point is
/// not finite.
struct Contour {
  Points points;
  bool isCounterClockwise = true;
};

/// Which points the spacing drops is read walking the loop counter-clockwise in plan from its
/// lowest point in x, then y and z, so that it does not depend on where the contour starts or the
/// way it runs.
Contour ThinnedContour(const VKMCldBody& body, double spacing) {
  Points loop;
  for (const VKMCldScan* scan : body.GetScans()) {
    for (const VKMMathPoint& point : scan->GetActivePoints()) {
      if (!point.IsFinite()) return {};
      loop.push_back(point);
    }
  }
  if (loop.empty()) return {};
  const bool isCounterClockwise = TwiceAreaInPlan(loop) >= 0;
  const auto lowest = std::min_element(loop.begin(), loop.end());
  const std::ptrdiff_t count = std::ssize(loop);
  const std::ptrdiff_t first = lowest - loop.begin();
  std::vector<bool> isKept(loop.size());
  std::ptrdiff_t firstKept = first, lastKept = first;
  isKept[first] = true;
  for (std::ptrdiff_t step = 1; step < count; ++step) {
    const std::ptrdiff_t index = (first + (isCounterClockwise ? step : count - step)) % count;
    if (!IsLonger(loop[index] - loop[lastKept], spacing)) continue;
    isKept[index] = true;
    lastKept = index;
  }
  if (lastKept != firstKept && !IsLonger(loop[lastKept] - loop[firstKept], spacing)) {
    isKept[lastKept] = false;
  }

  Contour contour{{}, isCounterClockwise};
  for (std::ptrdiff_t index = 0; index < count; ++index) {
    if (isKept[index]) contour.points.push_back(loop[index]);
  }
  return contour;
}

Directions Outwards(const Points& contour, double spacing) {
  const std::size_t count = contour.size();
  const VKMMathVector up(0, 0, TwiceAreaInPlan(contour) > 0 ? 1 : -1);

  Directions directions(count);
  for (std::size_t k = 0; k < count; ++k) {
    const VKMMathVector before = InPlan(contour[k] - contour[(k + count - 1) % count]);
    const VKMMathVector after = InPlan(contour[(k + 1) % count] - contour[k]);
    if (!IsLonger(before, spacing) || !IsLonger(after, spacing)) continue;
    directions[k] = Cross(before.Normalized() + after.Normalized(), up).Normalized();
  }
  return directions;
}

/// Away from the nearest point of the solid's shadow.
Directions AwayFrom(VKMBody& solid, const Points& contour, double spacing) {
  Directions directions(contour.size());
  const VKMTessSettings settings(kSolidSag, VKMMathInfinite, VKMPIBY4);
  VKMCldUniCell* cell =
      VKMCldPolygonServices::Tessellate(&solid, nullptr, settings, false, false, false);
  if (!cell) return directions;
  const vkm::ScopedGeometry shadow(cell->GetFactory(), cell);
  if (!dynamic_cast<VKMCldPolygon*>(cell)) return directions;

  const std::vector<int> vertices = shadow->GetPositions();
  double meanHeight = 0;
  for (const int vertex : vertices) {
    meanHeight += shadow->GetPointAt(vertex).z / static_cast<double>(vertices.size());
  }
  for (const int vertex : vertices) {
    const VKMMathPoint point = shadow->GetPointAt(vertex);
    shadow->SetPointAt(vertex, {point.x, point.y, meanHeight});
  }

  VKMCldProjectionOper projector;
  projector.LoadTargets({cell}, false);
  for (std::size_t k = 0; k < contour.size(); ++k) {
    VKMMathPoint foot;
    if (!projector.Run(contour[k])) continue;
    projector.GetResult(foot, VKMCldProjectionOper::kExact);
    if (IsLonger(contour[k] - foot, spacing))
      directions[k] = InPlan(contour[k] - foot).Normalized();
  }
  return directions;
}

/// Whether `point` lies within `reach` of the line through `a` and `b`, in plan.
bool IsInLine(const VKMMathPoint& point, const VKMMathPoint& a, const VKMMathPoint& b,
              double reach) {
  const VKMMathVector chord = InPlan(b - a);
  return std::abs(Cross(chord, InPlan(point - a)).z) <= reach * chord.Norm();
}

/// Lays the points between two neighbours on the convex hull evenly on their chord, in plan. The
/// hull meets a simple outline in the outline's order, so its points taken by rising number bound
/// the stretches, and the last stretch runs on through the outline's first point: where the
/// outline starts makes no difference. A hull point in line with its neighbours, to the rounding
/// of the coordinates, bounds no stretch: rounding alone tells whether the hull lists it, and the
/// spacing of the points must not follow it.
void Straighten(Points& outline) {
  std::vector<double> xy;
  double largest = 0;
  for (const VKMMathPoint& point : outline) {
    xy.insert(xy.end(), {point.x, point.y});
    largest = std::max({largest, std::abs(point.x), std::abs(point.y)});
  }
  const double rounding = kInLineShare * largest;
  const int count = static_cast<int>(outline.size());
  const std::unique_ptr<VKMM2DDelaunayMesher> mesher(
      VKMM2DDelaunayMesher::CreateOperator(count, xy.data()));
  if (mesher->Run() != 0) return;
  std::vector<int> corners;
  for (const int index : mesher->GetBoundary()) {
    if (index >= 0 && index < count) corners.push_back(index);
  }
  std::ranges::sort(corners);
  corners.erase(std::ranges::unique(corners).begin(), corners.end());
  for (std::size_t i = 0; corners.size() > 3 && i < corners.size();) {
    const std::size_t size = corners.size();
    if (IsInLine(outline[corners[i]], outline[corners[(i + size - 1) % size]],
                 outline[corners[(i + 1) % size]], rounding)) {
      // Only the neighbours of the dropped point have a new chord.
      corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i));
      i = i > 0 ? i - 1 : 0;
    } else {
      ++i;
    }
  }
  if (corners.size() < 2) return;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const int from = corners[i];
    const int to = i + 1 < corners.size() ? corners[i + 1] : corners.front() + count;
    for (int k = from + 1; k < to; ++k) {
      const VKMMathPoint onChord =
          Lerp(outline[from], outline[to % count], 1.0 * (k - from) / (to - from));
      VKMMathPoint& point = outline[k % count];
      point = {onChord.x, onChord.y, point.z};
    }
  }
}

/// The quadrilaterals of the band are not flat where the wall turns. Each is split, and its
/// triangles face, as a counter-clockwise walk would have them, whichever way the contour runs.
vkm::IndexedMesh Band(const Points& lip, const Points& outline, bool isCounterClockwise) {
  vkm::IndexedMesh band;
  const int count = static_cast<int>(lip.size());
  for (int k = 0; k < count; ++k) {
    const int here = 2 * k, next = 2 * ((k + 1) % count);
    band.points.insert(band.points.end(), {lip[k], outline[k]});
    if (isCounterClockwise) {
      band.triangles.insert(band.triangles.end(),
                            {{here, here + 1, next}, {next, here + 1, next + 1}});
    } else {
      band.triangles.insert(band.triangles.end(),
                            {{next, next + 1, here}, {here, next + 1, here + 1}});
    }
  }
  return band;
}

}  // namespace

void VKMCldTopExcavationOper::SetParam(double height, double slope, double spacing, int solidMode) {
  _height = height;
  _slope = slope;
  _spacing = spacing;
  _isSolidMode = solidMode != 0;
}

VKMCldBody* VKMCldTopExcavationOper::Run(const VKMCldBody* contour, VKMBody* solid) const {
  if (!contour || !_factory || !(_slope > 0)) return nullptr;
  const auto [points, isCounterClockwise] = ThinnedContour(*contour, _spacing);
  const Directions directions =
      _isSolidMode && solid ? AwayFrom(*solid, points, _spacing) : Outwards(points, _spacing);

  Points lip, outline;
  for (std::size_t k = 0; k < points.size(); ++k) {
    if (directions[k].IsZero()) continue;
    const VKMMathVector wall =
        std::abs(_height) / _slope * directions[k] + VKMMathVector(0, 0, _height);
    if (!VKMMathPointf(points[k] + wall).IsFinite()) return nullptr;
    lip.push_back(points[k] - kLipShare * wall);
    outline.push_back(points[k] + wall);
  }
  VKMCldBody* body =
      lip.empty() ? nullptr : _factory->CreateCldBody(_factory->CreateCldSetOfPointsD());
  if (!body) return nullptr;
  Straighten(outline);
  VKMCldPolygon* mesh = _factory->CreateCldPolygon(body);
  mesh->AddArrays(Band(lip, outline, isCounterClockwise));
  body->AddCell(mesh);
  return body;
}
