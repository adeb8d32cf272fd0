/*
 * Projects curves on a cloud body and answers with a new body of scans, or null when the input is
 * refused or no polyline comes out. Both `Run` overloads choose between three routes: cutting the
 * meshes with a ribbon swept along the direction, projecting on the meshes, or projecting on the
 * bare points. The last two gather plain polylines, split where the image is interrupted or jumps,
 * and build the body at the very end. The ribbon route takes its lines straight from the
 * intersector instead.
 */
#include "VKMCldTopProjectionOper.h"

#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "VKMCldEdgeFaceServices.h"
#include "VKMCldProjectionOper.h"
#include "VKMCldSegmentsOper.h"
#include "VKMCloudProjDirCrvOnPolygon.h"
#include "VKMCloudProjectPtOnCloud.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/CloudModel.h"
#include "platform/cloud/LocalCoordinates.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/VKMEdge.h"
#include "toolbox/projection/curves/CurveProjectionInDouble.h"
#include "toolbox/projection/curves/CurveTracer.h"

namespace {

// A mode that is neither of these two is not refused on meshes: the overload for cells then leaves
// its projector in the initial mode, and the one for edges projects along the direction.
constexpr int kOrthogonalMode = 0;
constexpr int kDirectionalMode = 1;
constexpr int kMinPointsOnCloud = 51;
constexpr int kMinPointsOfRibbon = 5;
constexpr double kRibbonReach = 1.1;  // diagonals of the target's box

using Polyline = std::vector<VKMMathPoint>;
using Polylines = std::vector<Polyline>;

// A vector that fails this test has no unit vector, which the ribbon and the grid of the mesh
// projector are built from.
bool IsDirection(const VKMMathVector& vector) { return vector.IsFinite() && !vector.IsZero(); }

// Null cells are dropped, so the position of a polyline need not be that of its cell in the list.
Polylines PointsOf(const VKMListPtrVKMCldCell& cells) {
  Polylines curves;
  for (const VKMCldCell* cell : cells) {
    if (cell) curves.push_back(cell->GetPoints());
  }
  return curves;
}

std::vector<const VKMEdge*> EdgesWithCurve(const VKMListPtrVKMCell& cells) {
  std::vector<const VKMEdge*> edges;
  for (const VKMCell* cell : cells) {
    // The cast gives null for a null cell as well as for a cell that is no edge, so one test
    // covers both.
    const auto* edge = dynamic_cast<const VKMEdge*>(cell);
    if (edge && !edge->IsInfinite() && edge->GetFirstCurve()) edges.push_back(edge);
  }
  return edges;
}

Polyline Discretised(const VKMEdge& edge, double chordalError, int minPoints) {
  const VKMCrvLimits limits = edge.GetLimits();
  int count = 0;
  VKMMathPoint* points = nullptr;
  VKMCrvParam* parameters = nullptr;
  VKMMathBox box;
  double length = 0.0;
  VKMCldEdgeFaceServices().DiscretiseCurveChordalError(edge.GetFirstCurve(), &limits, chordalError,
                                                       count, points, parameters, box, length,
                                                       minPoints);
  // Both arrays come from the service and are freed here. The returned vector copies the points
  // before `ownedPoints` releases them at the end of the function.
  const std::unique_ptr<VKMMathPoint[]> ownedPoints(points);
  delete[] parameters;
  return {points, points + count};
}

/// Projects on the bare points of a body, which it indexes once for all curves. The projector
/// takes floats, which it gets measured from the first point, so that they keep the cloud's
/// spacing wherever it lies.
class CloudProjector {
public:
  // The cloud holds three floats for each point, hence the division by 3. The zero point only
  // fills the argument, since `Hit` sets the real one before each run. The shift by `_origin`
  // matters far out: near 1,000,000 neighbouring floats lie 0.0625 apart, but 100 away from
  // `_origin` they lie less than 0.00001 apart.
  CloudProjector(const VKMCldBody& target, const VKMMathVector& direction, double halfWidth)
      : _origin(OriginOf(target)),
        _cloud(vkm::CoordinatesFrom<float>(target, target.GetPointNumbers(), _origin)),
        _projector(_cloud.data(), static_cast<int>(_cloud.size() / 3),
                   VKMMathPoint().ToArray().data(), direction.ToArray().data(), halfWidth),
        _halfWidth(halfWidth) {}

  /// Appends the curve's projection, split where it jumps from one sheet to another, past a
  /// silhouette, or where points find no surface, so that no piece of a polyline crosses the air.
  /// The search's half-width is the precision of a crossing.
  void Project(const Polyline& curve, Polylines& results) {
    // The jump test also asks for points between those of the curve, so the projector may run
    // several times for one segment.
    const auto hit = [this](const VKMMathPoint& point) { return Hit(point); };
    for (Polyline& image : vkm::ImagesBySurface(curve, hit, _halfWidth)) {
      results.push_back(std::move(image));
    }
  }

private:
  static VKMMathPoint OriginOf(const VKMCldBody& target) {
    const std::vector<int> numbers = target.GetPointNumbers();
    // An empty cloud or a first point that is not finite falls back to zero, because subtracting a
    // NaN or an infinity would spoil every coordinate.
    const VKMMathPoint first =
        numbers.empty() ? VKMMathPoint() : target.GetPointByNumber(numbers.front());
    return first.IsFinite() ? first : VKMMathPoint();
  }

  std::optional<VKMMathPoint> Hit(const VKMMathPoint& point) {
    // The point must go in relative to `_origin`, as the cloud did, and the crossing is shifted
    // back on the way out. Leaving out either shift would displace the result by the whole origin.
    _projector.SetPointToBeProjected(VKMMathPoint(point - _origin).ToArray().data());
    _projector.Run();
    float crossing[3];
    if (_projector.GetResult(crossing) == 0) return std::nullopt;
    return VKMMathPoint(crossing) + _origin.AsVector();
  }

  // Members are initialised in the order of their declaration: the cloud needs the origin, and the
  // projector needs the cloud's data. Reordering them would read members that are not yet made.
  VKMMathPoint _origin;
  std::vector<float> _cloud;
  VKMCloudProjectPtOnCloud _projector;
  double _halfWidth;
};

/// One polyline for each stretch of each curve that projects on one surface, with `width` for the
/// precision of the jump test; an empty one for a curve none of whose points projects.
Polylines ProjectOnCells(const Polylines& curves, const VKMCldBody& target, int mode,
                         const VKMMathVector& direction, double width) {
  VKMListPtrVKMGeometry cells;
  for (VKMCldCell* cell : target.GetCells(VKMCldCell::kType)) cells.Append(cell);
  VKMCldProjectionOper projector;
  // Targets that fail to load give no polylines, which `CreateBodyResult` turns into null.
  if (!projector.LoadTargets(cells, true)) return {};
  if (mode == kDirectionalMode) {
    projector.SetProjectionMode(VKMCldProjectionOper::kAlongLine);
    projector.SetProjectionDirection(direction);
  }
  const auto foot = [&](const VKMMathPoint& point) -> std::optional<VKMMathPoint> {
    VKMMathPoint found;
    // A failed run and a run without projection count alike as a point without image, which ends
    // the current polyline.
    if (!projector.Run(point) || projector.GetResult(found, VKMCldProjectionOper::kOnMesh) ==
                                     VKMCldProjectionOper::kNoProjection) {
      return std::nullopt;
    }
    return found;
  };
  Polylines results;
  for (const Polyline& curve : curves) {
    Polylines images = vkm::ImagesBySurface(curve, foot, width);
    // The empty polyline keeps a place for the curve. Of three curves, where the first splits in
    // two and the second misses, four polylines result: two, an empty one and one more.
    if (images.empty()) images.emplace_back();
    for (Polyline& image : images) results.push_back(std::move(image));
  }
  return results;
}

/// Appends the stretches of the edge that project.
void ProjectOnMesh(const VKMEdge& edge, VKMCloudProjDirCrvOnPolygon& projector,
                   Polylines& results) {
  // `Run` takes the limits by a pointer to non-const, hence the copy. It also discards the
  // polylines of the curve before, so they must be fetched before the projector goes on to the
  // next edge.
  VKMCrvLimits limits = edge.GetLimits();
  projector.Run(edge.GetFirstCurve(), &limits);
  // An empty polyline can only mean the end, since the tracer gives none of fewer than two points.
  for (Polyline stretch = vkm::NextPolylineInDouble(projector); !stretch.empty();
       stretch = vkm::NextPolylineInDouble(projector)) {
    results.push_back(std::move(stretch));
  }
}

VKMCldBody* CreateBodyResult(VKMGeoFactory& factory, const Polylines& polylines) {
  // In double precision, which keeps the points that a part far from the origin projects.
  vkm::ScopedGeometry body(&factory, polylines.empty()
                                         ? nullptr
                                         : factory.CreateCldBody(factory.CreateCldSetOfPointsD()));
  if (!body) return nullptr;
  // A single polyline goes into the body as a scan of its own; two or more go into one set, which
  // is added once it is filled.
  VKMCldSetOfScans* set = polylines.size() > 1 ? factory.CreateCldSetOfScans(body.Get()) : nullptr;
  for (auto polyline = polylines.rbegin(); polyline != polylines.rend(); ++polyline) {
    VKMCldScan* scan = factory.CreateCldScan(body.Get());
    scan->AddPoints(*polyline);
    set ? set->AddScan(scan) : body->AddCell(scan);
  }
  if (set) body->AddCell(set);
  return body.Keep();
}

/// One strip for each curve, which reaches past the box on both sides wherever the curve lies.
vkm::IndexedMesh Ribbon(const Polylines& curves, const VKMMathVector& direction,
                        const VKMMathBox& box) {
  const VKMMathVector unit = direction.Normalized();
  const double reach = kRibbonReach * box.GetDiagonal().Norm();
  vkm::IndexedMesh ribbon;
  for (const Polyline& curve : curves) {
    for (const VKMMathPoint& point : curve) {
      // No point of the box is farther from the curve's point than its distance to the box plus
      // one diagonal. With a diagonal of 10 and a distance of 5 that is 15, and the half-length of
      // 5 + 11 = 16 passes it.
      const VKMMathVector half = (box.DistanceTo(point) + reach) * unit;
      const int back = static_cast<int>(ribbon.points.size());
      ribbon.points.push_back(point - half);
      ribbon.points.push_back(point + half);
      // The first point has no predecessor to join, so strips of different curves stay apart. The
      // test compares addresses, as a closed curve may end on a point equal to its first.
      if (&point == &curve.front()) continue;
      // Each point adds a back and a front vertex. At the second point of the first curve `back`
      // is 2, and the triangles {0, 1, 2} and {1, 3, 2} fill the quadrilateral between the two
      // pairs.
      ribbon.triangles.push_back({back - 2, back - 1, back});
      ribbon.triangles.push_back({back - 1, back + 1, back});
    }
  }
  return ribbon;
}

VKMCldBody* RunWithIntersection(VKMGeoFactory& factory, const VKMCldBody& target,
                                const VKMMathVector& direction, const Polylines& curves) {
  // In doubles: the ends of the strips lie far out, where floats would shift them sideways.
  const vkm::ScopedGeometry ribbon(&factory,
                                   factory.CreateCldPolygon(factory.CreateCldSetOfPointsD()));
  if (!ribbon) return nullptr;
  ribbon->AddArrays(Ribbon(curves, direction, target.GetBoundingBox()));

  vkm::ScopedGeometry<VKMCldBody> answer;
  for (VKMCldPolygon* mesh : target.GetMeshes()) {
    VKMCldSegmentsOper intersector(&factory);
    // A failure on one mesh gives up the whole answer, including the lines already found on other
    // meshes.
    if (FAILED(intersector.Run(ribbon.Get(), mesh))) return nullptr;
    vkm::ScopedGeometry lines(&factory, intersector.GetResult());
    // The first mesh with a result provides the body, and the scans of later ones join it. A mesh
    // without a result leaves `answer` as it was, and without any the function returns null.
    if (!answer) {
      answer = std::move(lines);
    } else if (lines) {
      for (VKMCldScan* scan : lines->GetScans()) answer->AddCell(scan);
    }
  }
  return answer.Keep();
}

}  // namespace

VKMCldBody* VKMCldTopProjectionOper::Run(int mode, double tolerance, unsigned char onMeshes,
                                         unsigned char byIntersection, VKMCldBody* target,
                                         const VKMMathVector& direction,
                                         const VKMListPtrVKMCldCell& curves) {
  // Written as a negated comparison, the test refuses a NaN tolerance too. The direction is
  // required in each mode here, even where the projection does not use it.
  if (!_factory || !target || !(tolerance > 0) || !IsDirection(direction)) return nullptr;
  const Polylines polylines = PointsOf(curves);
  if (polylines.empty()) return nullptr;
  if (onMeshes && byIntersection && mode == kDirectionalMode) {
    return RunWithIntersection(*_factory, *target, direction, polylines);
  }
  if (onMeshes) {
    return CreateBodyResult(*_factory,
                            ProjectOnCells(polylines, *target, mode, direction, tolerance));
  }
  // Bare points have no surface to drop a perpendicular on, so without meshes this overload takes
  // the directional mode alone. The tolerance then serves as the half-width of the search.
  if (mode != kDirectionalMode) return nullptr;

  Polylines results;
  CloudProjector projector(*target, direction, tolerance);
  for (const Polyline& curve : polylines) projector.Project(curve, results);
  return CreateBodyResult(*_factory, results);
}

VKMCldBody* VKMCldTopProjectionOper::Run(int mode, double chordalError, double halfWidth,
                                         unsigned char onMeshes, unsigned char byIntersection,
                                         VKMCldBody* target, const VKMMathVector& direction,
                                         const VKMListPtrVKMCell& edges) {
  // Only an orthogonal projection on meshes can do without a direction. On bare points this
  // overload projects along the direction whatever the mode.
  const bool isOrthogonal = onMeshes && mode == kOrthogonalMode;
  if (!_factory || !target || !(chordalError > 0)) return nullptr;
  if (!isOrthogonal && !IsDirection(direction)) return nullptr;
  const std::vector<const VKMEdge*> curves = EdgesWithCurve(edges);
  if (onMeshes && byIntersection && mode == kDirectionalMode) {
    Polylines polylines;
    for (const VKMEdge* edge : curves) {
      polylines.push_back(Discretised(*edge, chordalError, kMinPointsOfRibbon));
    }
    return RunWithIntersection(*_factory, *target, direction, polylines);
  }
  // The ribbon route above does not use the half-width, so the check waits until that route has
  // been taken or passed by.
  if (!(halfWidth > 0)) return nullptr;

  Polylines results;
  try {
    if (onMeshes) {
      VKMMathVector along = direction;
      // Each mesh is projected on by itself, so an edge that lies over two meshes gives polylines
      // on both; the nearer one is not singled out.
      for (VKMCldPolygon* mesh : target->GetMeshes()) {
        VKMCloudProjDirCrvOnPolygon projector(mesh, isOrthogonal ? nullptr : &along, chordalError);
        for (const VKMEdge* edge : curves) ProjectOnMesh(*edge, projector, results);
      }
    } else {
      CloudProjector projector(*target, direction, halfWidth);
      for (const VKMEdge* edge : curves) {
        projector.Project(Discretised(*edge, chordalError, kMinPointsOnCloud), results);
      }
    }
  } catch (const VKMError&) {
    // The polylines made before the error are the answer.
  }
  return CreateBodyResult(*_factory, results);
}
