/*
 * Projects points and curves on a triangle mesh, either along a fixed direction or to the nearest
 * point. The constructor settles the mode and, for a direction, sorts the triangles into a grid of
 * pixels seen along it, so that a point is tested against few of them. `Run` hands the tracer a
 * function that projects single points and stores the polylines it gives, which `GetResult` and
 * `NextPolylineInDouble` then hand out one by one from a shared position. The calls for single
 * points go through the same `Project`, so they agree with the traced curves.
 */
#include "VKMCloudProjDirCrvOnPolygon.h"

#include <algorithm>
#include <array>
#include <limits>
#include <numeric>

#include "foundation/MemoryGuard.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/math/Predicates.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMTolerance.h"
#include "toolbox/projection/curves/CurveProjectionInDouble.h"
#include "toolbox/projection/curves/CurveTracer.h"

namespace {

// `Proj_Dire_Point_Tri` returns these values to its callers. `kOutside` still comes with a
// crossing and weights, those of the point where the line meets the triangle's plane;
// `kNoCrossing` comes with neither.
constexpr int kHit = 0;
constexpr int kOutside = -1;
constexpr int kNoCrossing = 1;

using Triangle = std::array<VKMMathPoint, 3>;

/// Where the line meets the plane of a triangle, if it does at one point.
std::optional<VKMMathPoint> MeetingWithPlane(const VKMMathPoint& point,
                                             const VKMMathVector& direction,
                                             const Triangle& triangle) {
  VKMMathPlane plane;
  // Corners that define no plane, as on a degenerate triangle, count as no meeting.
  if (FAILED(plane.Set(triangle[0], triangle[1], triangle[2]))) return std::nullopt;
  const VKMMathLine line(point, direction);
  const auto parameter = plane.Intersect(line, VKMGetDefaultTolerance().GetNumericalEpsilon());
  return parameter ? std::optional(line.EvalPoint(*parameter)) : std::nullopt;
}

int CrossTriangle(const VKMMathPoint& point, const VKMMathVector& direction,
                  const Triangle& triangle, VKMMathPoint& crossing, double* weights) {
  const auto& [a, b, c] = triangle;
  const auto meeting =
      direction.IsZero() ? std::nullopt : MeetingWithPlane(point, direction, triangle);
  if (!meeting) return kNoCrossing;
  crossing = *meeting;

  const VKMMathVector toB = b - a;
  const VKMMathVector toC = c - a;
  // Solves crossing - a = u * toB + v * toC by its products with both sides. The determinant is
  // the square of the norm of their cross product, so it is zero only for corners on one line. For
  // a = (0, 0, 0), b = (4, 0, 0), c = (0, 2, 0) and a crossing at (1, 1, 0), the products are 4
  // and 2, the skew 0 and the determinant 64, which gives u = 0.25 and v = 0.5.
  const double alongB = Dot(crossing - a, toB);
  const double alongC = Dot(crossing - a, toC);
  const double skew = Dot(toB, toC);
  const double determinant = toB.SquareNorm() * toC.SquareNorm() - skew * skew;
  // The weights belong to b, c and a in that order, not to a, b and c.
  weights[0] = (alongB * toC.SquareNorm() - alongC * skew) / determinant;
  weights[1] = (alongC * toB.SquareNorm() - alongB * skew) / determinant;
  weights[2] = 1 - weights[0] - weights[1];
  // The border counts as a hit, since zero weights and a sum of 1 pass.
  return weights[0] >= 0 && weights[1] >= 0 && weights[0] + weights[1] <= 1 ? kHit : kOutside;
}

/// Whether the line through `point` and `along` meets the triangle, its border included. The signs
/// are exact, so that a line through a side of two triangles meets one of them, or both, however
/// the coordinates round: none lets it slip through between them.
bool IsMetByLine(const VKMMathPoint& point, const VKMMathPoint& along, const Triangle& triangle) {
  int sense = 0;
  for (int corner = 0; corner < 3; ++corner) {
    const int side =
        vkm::Orientation(point, along, triangle[corner], triangle[vkm::NextCorner(corner)]);
    // A zero means that the line and the side lie in one plane, which decides nothing by itself.
    // Signs of +, 0, + meet the triangle on a side, while 0, +, - pass it on the extension of that
    // side.
    if (side == 0) continue;
    if (sense != 0 && side != sense) return false;
    sense = side;
  }
  // Three zeros leave no sense: the line runs within the triangle's plane and has no single
  // crossing, so it is not counted.
  return sense != 0;
}

// The index of the smallest value, or none on a tie: {1, 2, 2} gives 0, while {2, 1, 1} gives
// nothing.
std::optional<int> StrictlySmallest(const std::array<double, 3>& values) {
  const auto smallest = std::ranges::min_element(values);
  if (std::ranges::count(values, *smallest) != 1) return std::nullopt;
  return static_cast<int>(smallest - values.begin());
}

}  // namespace

/// The triangles of a mesh as seen along a direction, each listed in the pixels that it spans.
class VKMCloudProjDirCrvOnPolygon::PixelGrid {
public:
  // The grid keeps triangle numbers but no corners, so it fits the mesh only as long as the
  // triangles and points stay as they were here.
  PixelGrid(const VKMCldPolygon& mesh, const VKMMathVector& direction) {
    const VKMMathPoint origin = mesh.GetBoundingBox().GetCenter();
    _center = origin;
    _diagonal = mesh.GetBoundingBox().GetDiagonal().Norm();
    // Both axes of the view lie across the direction, so every point of a line along it has the
    // same two abscissas, up to rounding, and one look-up serves the whole line.
    const VKMMathPlane view(origin, direction);
    // This aims at about as many pixels as triangles: 10,000 triangles give 100 by 100 pixels, 10
    // give the minimum of 5 by 5, and 1,000,000 the maximum of 150 by 150.
    _side = std::clamp(static_cast<int>(std::sqrt(mesh.GetTriangleCount())), kMinSide, kMaxSide);
    _columns = Axis(mesh, origin, view.GetFirstDirection(), _side);
    _rows = Axis(mesh, origin, view.GetSecondDirection(), _side);

    // Counted first and filled from the back, so that each pixel lists its triangles rising.
    const std::vector<int> triangles = mesh.GetValidTriangles();
    // The extra slot gets no count, so that after the sums it holds the total and closes the list
    // of the last pixel.
    _starts.resize(_side * _side + 1);
    for (const int triangle : triangles) {
      ForEachPixel(mesh, triangle, [&](int pixel) { ++_starts[pixel]; });
    }
    // After the sums each slot holds the end of its pixel's list, and filling moves it down to the
    // start. Counts of {2, 0, 1} with the extra 0 become {2, 2, 3, 3}, and after the filling {0,
    // 2, 2, 3}. Both passes must visit the same pixels, or the slots would run into each other.
    std::partial_sum(_starts.begin(), _starts.end(), _starts.begin());
    _triangles.resize(_starts.back());
    for (auto triangle = triangles.rbegin(); triangle != triangles.rend(); ++triangle) {
      ForEachPixel(mesh, *triangle, [&](int pixel) { _triangles[--_starts[pixel]] = *triangle; });
    }
  }

  /// Of the mesh's box.
  double Diagonal() const { return _diagonal; }

  /// Calls `visit` with the triangles of the point's pixel, or of the nearest one, and of the
  /// pixel next to it where the point lies within rounding of their border: a point on a side of
  /// two triangles along a border may fall on the other side of it than their corners.
  template <class Visitor>
  void ForEachTriangleAt(const VKMMathPoint& point, const Visitor& visit) const {
    // The slack grows with the size of the numbers: for a point 1000 from the centre of a box with
    // a diagonal of 500 it is 1.5e-11.
    const double slack = kRoundingSlack * ((point - _center).Norm() + _diagonal);
    const auto [firstColumn, lastColumn] = _columns.IndicesAround(point, slack);
    const auto [firstRow, lastRow] = _rows.IndicesAround(point, slack);
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int column = firstColumn; column <= lastColumn; ++column) {
        const int pixel = row * _side + column;
        // A triangle that spans several of these pixels is visited once for each of them, so the
        // visitor must bear repeats.
        for (std::size_t i = _starts[pixel]; i < _starts[pixel + 1]; ++i) visit(_triangles[i]);
      }
    }
  }

private:
  static constexpr int kMinSide = 5;
  static constexpr int kMaxSide = 150;
  static constexpr double kMargin = 0.005;
  /// Bounds, relative to the distance from the box's centre, what rounding does to an abscissa.
  static constexpr double kRoundingSlack = 1e-14;

  // Cuts the extent of the mesh along one direction into equal intervals and tells in which one a
  // point falls.
  class Axis {
  public:
    Axis() = default;
    Axis(const VKMCldPolygon& mesh, const VKMMathPoint& origin, const VKMMathVector& direction,
         int count)
        : _origin(origin), _direction(direction), _count(count) {
      // `_low` starts at the largest double and `high` at its negative, so the first vertex
      // replaces both.
      double high = -_low;
      for (const int vertex : mesh.GetPositions()) {
        const double abscissa = AbscissaOf(mesh.GetPointAt(vertex));
        _low = std::min(_low, abscissa);
        high = std::max(high, abscissa);
      }
      // The margin keeps the outermost vertices off the border of the grid. For abscissas from 0
      // to 100 and 10 intervals it is 0.5, so the grid starts at -0.5 with a width of 10.1, and
      // 100 falls at 9.95, in the last interval. `_low` has to move first, for the width covers
      // both margins.
      const double margin = (high - _low) * kMargin;
      _low -= margin;
      _width = (high + margin - _low) / count;
    }

    int IndexOf(const VKMMathPoint& point) const { return IndexAt(AbscissaOf(point)); }

    /// The lowest and the highest index within `slack` of the point's abscissa.
    std::pair<int, int> IndicesAround(const VKMMathPoint& point, double slack) const {
      const double abscissa = AbscissaOf(point);
      return {IndexAt(abscissa - slack), IndexAt(abscissa + slack)};
    }

    /// The lowest and the highest index of the corners.
    std::pair<int, int> SpanOf(const Triangle& triangle) const {
      const auto index = [&](int corner) { return IndexOf(triangle[corner]); };
      return std::minmax({index(0), index(1), index(2)});
    }

  private:
    double AbscissaOf(const VKMMathPoint& point) const { return Dot(point - _origin, _direction); }

    int IndexAt(double abscissa) const {
      // The width is zero when the mesh has no extent along this axis, and everything then falls
      // into interval 0.
      const double index = _width != 0 ? (abscissa - _low) / _width : 0;
      // Points beyond the grid go to the interval at its border. The limit is applied before the
      // cast, because converting a double too large for an int is undefined. A NaN fails the
      // comparison and gives 0.
      return index > 0 ? static_cast<int>(std::min(index, _count - 1.0)) : 0;
    }

    VKMMathPoint _origin;
    VKMMathVector _direction;
    int _count = 0;
    double _low = std::numeric_limits<double>::max();
    double _width = 0;
  };

  // Visits the whole rectangle of pixels around the triangle, including some that it may not
  // touch. That costs a few needless tests later, but no pixel that it covers is left out.
  template <class Visitor>
  void ForEachPixel(const VKMCldPolygon& mesh, int triangle, const Visitor& visit) const {
    const Triangle corners = mesh.GetCornerPoints(triangle);
    const auto [firstColumn, lastColumn] = _columns.SpanOf(corners);
    const auto [firstRow, lastRow] = _rows.SpanOf(corners);
    for (int row = firstRow; row <= lastRow; ++row) {
      for (int column = firstColumn; column <= lastColumn; ++column) visit(row * _side + column);
    }
  }

  VKMMathPoint _center;
  double _diagonal = 0;
  int _side = 0;
  Axis _columns;
  Axis _rows;
  // The triangles of pixel p stand in `_triangles` from `_starts[p]` up to, but not including,
  // `_starts[p + 1]`.
  std::vector<std::size_t> _starts;
  std::vector<int> _triangles;
};

// A null direction selects the nearest-point mode. A cell that is no polygon leaves `_mesh` null,
// and a direction that is zero or not finite, like an empty box, leaves the projector without a
// grid. In these cases nothing throws here, and the projections that depend on them find no hit.
VKMCloudProjDirCrvOnPolygon::VKMCloudProjDirCrvOnPolygon(VKMCldCell* mesh, VKMMathVector* direction,
                                                         double tolerance)
    : _mesh(dynamic_cast<VKMCldPolygon*>(mesh)), _tolerance(tolerance), _isOrthogonal(!direction) {
  if (!_mesh) return;
  _mesh->Load(VKMCldData::Neighbours);
  if (!direction) {
    _mesh->Load(VKMCldData::Projection);
  } else if (direction->IsFinite() && !direction->IsZero() && !_mesh->GetBoundingBox().IsEmpty()) {
    _direction = direction->Normalized();
    _grid = vkm::WithMemoryGuard([&] { return std::make_shared<PixelGrid>(*_mesh, _direction); });
  }
}

VKMCloudProjDirCrvOnPolygon::~VKMCloudProjDirCrvOnPolygon() {
  if (!_isOrthogonal || !_mesh) return;
  _mesh->Unload(VKMCldData::Neighbours);
  _mesh->Unload(VKMCldData::Projection);
}

void VKMCloudProjDirCrvOnPolygon::Run(VKMCurve* curve, VKMCrvLimits* limits) {
  // Clearing comes before the check for a null curve, so that such a call leaves no results
  // instead of those of the previous curve.
  _polylines.clear();
  _nextPolyline = 0;
  if (!curve) return;
  const auto image = [&](double parameter) {
    const auto hit = Project(curve->EvalPoint(parameter), _isOrthogonal);
    return hit ? std::optional(hit->point) : std::nullopt;
  };
  const auto anywhere = [&](const VKMMathPoint& point) {
    const auto hit = Project(point, _isOrthogonal);
    return hit ? std::optional(hit->point) : std::nullopt;
  };
  // Without limits the curve's own range is traced. `TraceImage` gives nothing for a range that is
  // not finite.
  const VKMCrvLimits range = limits ? *limits : curve->GetLimits();
  vkm::WithMemoryGuard(
      [&] { _polylines = vkm::TraceImage(image, anywhere, range, _tolerance, _isOrthogonal); });
}

namespace vkm {

// Reaches the projector's members for both ways of fetching results. They advance the same
// position, so a polyline fetched in doubles is not given again in floats.
struct CurveProjectionAccess {
  static std::vector<VKMMathPoint> Next(VKMCloudProjDirCrvOnPolygon& projector) {
    // Past the last polyline the position stays put, and each further call gives an empty one
    // until `Run` starts over.
    if (projector._nextPolyline == projector._polylines.size()) return {};
    return projector._polylines[projector._nextPolyline++];
  }
};

std::vector<VKMMathPoint> NextPolylineInDouble(VKMCloudProjDirCrvOnPolygon& projector) {
  return CurveProjectionAccess::Next(projector);
}

}  // namespace vkm

// Gives x, y and z in turn, so a polyline of 4 points fills 12 floats and sets `count` to 4. The
// array belongs to the projector and the next call overwrites or moves it, so a caller must copy
// what it keeps. Null with a count of 0 marks the end.
float* VKMCloudProjDirCrvOnPolygon::GetResult(int& count) {
  const std::vector<VKMMathPoint> polyline = vkm::CurveProjectionAccess::Next(*this);
  count = static_cast<int>(polyline.size());
  if (polyline.empty()) return nullptr;
  _floats.resize(3 * polyline.size());
  for (std::size_t i = 0; i < polyline.size(); ++i) polyline[i].CopyTo(&_floats[3 * i]);
  return _floats.data();
}

auto VKMCloudProjDirCrvOnPolygon::Project(const float* point, bool isOrthogonal) const
    -> std::optional<Hit> {
  if (!point) return std::nullopt;
  return Project(VKMMathPoint(point), isOrthogonal);
}

auto VKMCloudProjDirCrvOnPolygon::Project(const VKMMathPoint& point, bool isOrthogonal) const
    -> std::optional<Hit> {
  // Coordinates that are not finite would have no meaningful pixel or distance, so they are turned
  // away for both modes.
  if (!_mesh || !point.IsFinite()) return std::nullopt;
  if (!isOrthogonal) return ProjectAlongDirection(point);
  const auto location = _mesh->GetNearestLocation(point);
  if (!location) return std::nullopt;
  return Hit{location->point, location->triangle};
}

auto VKMCloudProjDirCrvOnPolygon::ProjectAlongDirection(const VKMMathPoint& origin) const
    -> std::optional<Hit> {
  // The line runs both ways from the point, so a crossing behind it counts as well: one at 3
  // against the direction wins over one at 5 along it.
  std::optional<Hit> nearest;
  if (!_grid) return nearest;
  // A second point of the line, so far along it that rounding leaves its direction alone.
  const VKMMathPoint along = origin + (_grid->Diagonal() + origin.AsVector().Norm()) * _direction;
  _grid->ForEachTriangleAt(origin, [&](int triangle) {
    const Triangle corners = _mesh->GetCornerPoints(triangle);
    // The exact test alone decides whether the triangle is met. The crossing computed afterwards
    // is rounded and may come out slightly past a side, so it must not be tested against the
    // triangle again, or lines through shared sides could be lost.
    if (!IsMetByLine(origin, along, corners)) return;
    const auto crossing = MeetingWithPlane(origin, _direction, corners);
    if (!crossing) return;
    const Hit hit{*crossing, triangle};
    const double distance = origin.SquareDistanceTo(hit.point);
    // The 0 only fills the variable while there is no hit yet; the test below accepts the first
    // hit before it compares distances.
    const double nearestDistance = nearest ? origin.SquareDistanceTo(nearest->point) : 0;
    // On a tie the lowest triangle wins, whichever pixel listed it first.
    if (!nearest || distance < nearestDistance ||
        (distance == nearestDistance && triangle < nearest->triangle)) {
      nearest = hit;
    }
  });
  return nearest;
}

void VKMCloudProjDirCrvOnPolygon::Write(const std::optional<Hit>& hit, float* projection,
                                        int& status, int& triangle) {
  // A miss writes the values of a default `Hit`, so a caller has to look at `status` before it
  // uses the point or the triangle.
  const Hit written = hit.value_or(Hit());
  if (projection) written.point.CopyTo(projection);
  status = hit ? 1 : 0;
  triangle = written.triangle;
}

void VKMCloudProjDirCrvOnPolygon::Proj_Dire_Proj_Pnt(float* point, float* projection, int& status,
                                                     int& triangle) {
  // Projects along the direction whatever mode the projector was made for. One made without a
  // direction has no grid and reports a miss.
  Write(Project(point, false), projection, status, triangle);
}

void VKMCloudProjDirCrvOnPolygon::Proj_Orth_Proj_Pnt(float* point, float* projection, int& status,
                                                     int& triangle) {
  Write(Project(point, true), projection, status, triangle);
}

void VKMCloudProjDirCrvOnPolygon::Proj_Pnt_Polygon(float* point, float* projection, int& status,
                                                   int& triangle) {
  Write(Project(point, _isOrthogonal), projection, status, triangle);
}

void VKMCloudProjDirCrvOnPolygon::Proj_Pnt_Polygon(float* point, float* projection, int& status,
                                                   int& triangle, int& vertex, int& edgeStart,
                                                   int& edgeEnd) {
  const std::optional<Hit> hit = Project(point, _isOrthogonal);
  // `Write` has to come first, since the triangle number that it sets is used below to fetch the
  // corners.
  Write(hit, projection, status, triangle);
  // These zeros remain on a miss, and also where a tie below leaves no choice.
  vertex = edgeStart = edgeEnd = 0;
  if (!hit) return;

  const vkm::TriangleCorners vertices = _mesh->GetCorners(triangle);
  const Triangle corners = _mesh->GetCornerPoints(triangle);
  std::array<double, 3> toCorner{};
  std::array<double, 3> toSide{};
  for (int corner = 0; corner < 3; ++corner) {
    const VKMMathVector offset = hit->point - corners[corner];
    toCorner[corner] = offset.SquareNorm();
    // Entry i stands for the side from corner i to the next one, so entry 2 is the side from the
    // third corner back to the first.
    toSide[corner] = offset.Across(corners[vkm::NextCorner(corner)] - corners[corner]).SquareNorm();
  }
  if (const auto corner = StrictlySmallest(toCorner)) {
    vertex = vertices[*corner];
  } else if (toCorner[2] < toCorner[0]) {
    vertex = vertices[2];
  }
  // A hit that is equally near to two sides, as on the corner between them, names no side; the
  // vertex found above then tells where it lies.
  if (const auto side = StrictlySmallest(toSide)) {
    edgeStart = vertices[*side];
    edgeEnd = vertices[vkm::NextCorner(*side)];
  }
}

int VKMCloudProjDirCrvOnPolygon::Proj_Dire_Point_Tri(float* point, VKMMathVector* direction,
                                                     float* a, float* b, float* c, float* crossing,
                                                     double* weights) {
  // This call uses neither the mesh nor the grid, just the triangle it is given. A null argument
  // gets the same answer as a line without a crossing.
  if (!point || !direction || !a || !b || !c || !crossing || !weights) return kNoCrossing;
  VKMMathPoint exact;
  const Triangle triangle{VKMMathPoint(a), VKMMathPoint(b), VKMMathPoint(c)};
  const int answer = CrossTriangle(VKMMathPoint(point), *direction, triangle, exact, weights);
  // The crossing is computed in doubles and rounded once, here. Without one the caller's array
  // keeps its former contents.
  if (answer != kNoCrossing) exact.CopyTo(crossing);
  return answer;
}

int VKMCloudProjDirCrvOnPolygon::Proj_Dire_Point_Tri(VKMMathPoint* point, VKMMathVector* direction,
                                                     VKMMathPoint* a, VKMMathPoint* b,
                                                     VKMMathPoint* c, VKMMathPoint& crossing,
                                                     double* weights) {
  // The crossing is a reference here, so it is missing from the null checks. It is written in full
  // double precision, for `kOutside` too.
  if (!point || !direction || !a || !b || !c || !weights) return kNoCrossing;
  return CrossTriangle(*point, *direction, {*a, *b, *c}, crossing, weights);
}
