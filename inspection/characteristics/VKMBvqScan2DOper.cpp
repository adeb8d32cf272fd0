/*
 * Cuts a run of scanned points at given breaks and recognizes a line, circle or ellipse in each
 * piece. ComputeMedianPlane has to come before Run, because the fits and the comparison of circles
 * use the stored plane. Run passes each piece through a Recognizer, which fits shapes and picks
 * one, and keeps the outcome in _pieces. GetLine, GetCircle and GetEllipse then combine the fitted
 * geometry with the piece's raw points to find its ends or angles.
 */
#include "VKMBvqScan2DOper.h"

#include <algorithm>

#include "VKMCldConicOper.h"
#include "inspection/characteristics/Feature.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathCircle.h"
#include "platform/math/VKMMathSetOfPointsND.h"

namespace {

using Points = std::span<const VKMMathPoint>;

enum PlaneStatus { kFlat = 0, kNotFlat = 1, kNoPlane = 2 };

constexpr double kErrorOfNoFit = 10000;
constexpr std::size_t kFewestArcPoints = 3;
constexpr int kRecognizedBefore = 1;
constexpr int kRecognizedAfter = 10;

std::vector<double> Flattened(Points points) {
  std::vector<double> xyz(3 * points.size());
  for (std::size_t i = 0; i < points.size(); ++i) points[i].CopyTo(&xyz[3 * i]);
  return xyz;
}

/// The angles that an arc of an ellipse about the plane's origin covers, judged by its first,
/// middle and last points. `ratio` is the major radius over the minor.
void AngularRange(Points arc, const VKMMathPlane& plane, double ratio, double closingAngle,
                  double& start, double& end, int& orientation) {
  const auto angleOf = [&](const VKMMathPoint& point) {
    const VKMMathPoint2D flat = plane.Project(point);
    // Scaling y by the ratio gives the parameter t of x = a cos t, y = b sin t, not the angle seen
    // from the centre. With radii 2 and 1, t = 45° lies at (1.41, 0.71): the scaled form returns
    // 45°, the plain one 26.6°.
    const double angle = std::atan2(ratio * flat.y, flat.x);
    return angle < 0 ? angle + VKM2PI : angle;
  };
  const double first = angleOf(arc.front());
  const double middle = angleOf(arc[arc.size() / 2]);
  const double last = angleOf(arc.back());

  orientation = 1;
  const VKMMathPoint& centre = plane.GetOrigin();
  // Ends that nearly meet count as a full turn. Without this test, ends at 10° and 10.1° with the
  // middle at 190° would give 10.1° to 370° and leave a gap.
  if ((arc.front() - centre).GetAngleTo(arc.back() - centre) < closingAngle) {
    start = first;
    end = first + VKM2PI;
  } else if (first != last) {
    const auto [low, high] = std::minmax(first, last);
    // The middle point tells which way round the arc runs. For 350°, 10°, 30° it lies below the
    // low end, so the range is 350° to 390°; the same points reversed give the same range with
    // orientation -1.
    const bool crossesZero = middle < low || middle > high;
    start = crossesZero ? high : low;
    end = crossesZero ? low + VKM2PI : high;
    if (start != first) orientation = -1;
  }
}

}  // namespace

/// The three fits of one piece, and the choice between them.
class VKMBvqScan2DOper::Recognizer {
public:
  Recognizer(const Piece& piece, Points points, const VKMMathPlane& plane)
      : _blank(piece),
        _fitter(static_cast<int>(points.size()), Flattened(points).data(), plane.GetOrigin(),
                plane.GetFirstDirection(), plane.GetSecondDirection(), plane.GetNormal()) {}

  // A request for one shape takes it or nothing, and a value outside the known requests gives the
  // blank piece, which has just its breaks set.
  Piece BestGeometry(int request, double tolerance) {
    if (request == kAskAny) return BestOfAll(tolerance);
    if (request < kAskLine || request > kAskEllipse) return _blank;
    const Fit fit = request == kAskLine ? Line() : request == kAskCircle ? Circle() : Ellipse();
    return fit.maximum <= tolerance ? fit.piece : _blank;
  }

private:
  struct Fit {
    Piece piece;
    double maximum = kErrorOfNoFit;
    double rms = kErrorOfNoFit;
  };

  // The rms error ranks the shapes, but the maximum error decides acceptance. With tolerance 0.1,
  // a line of rms 0.3 loses to a circle of rms 0.2; if that circle's maximum is 0.4, an ellipse of
  // rms 0.03 and maximum 0.08 is returned. A tie goes to the line.
  Piece BestOfAll(double tolerance) {
    const Fit line = Line();
    const Fit circle = Circle();
    const Fit& simple = line.rms <= circle.rms ? line : circle;
    if (simple.maximum < tolerance) return simple.piece;
    const Fit ellipse = Ellipse();
    return ellipse.rms < simple.rms && ellipse.maximum < tolerance ? ellipse.piece : _blank;
  }

  // GetErrors is not told which shape to measure, so this has to follow the matching Best call
  // before another fit is made. After a failed fit the errors keep their large starting values.
  Fit Measured(bool isFitted, PieceType type) const {
    Fit fit{_blank};
    double mean = 0, deviation = 0;
    if (isFitted && _fitter.GetErrors(fit.maximum, mean, fit.rms, deviation)) fit.piece.type = type;
    return fit;
  }

  Fit Line() {
    Fit fit = Measured(_fitter.BestLine(), kLine);
    _fitter.GetLine(fit.piece.point, fit.piece.direction);
    return fit;
  }

  Fit Circle() {
    Fit fit = Measured(_fitter.BestCircle(), kCircle);
    _fitter.GetCircle(fit.piece.point, fit.piece.radius);
    return fit;
  }

  Fit Ellipse() {
    Fit fit = Measured(_fitter.BestEllipse(), kEllipse);
    Piece& p = fit.piece;
    double angle = 0;
    _fitter.GetEllipse(p.point, p.radius, p.minorRadius, angle, p.direction, p.minorAxis);
    // GetEllipse measures angles from `direction` and divides by the minor radius, so the axes are
    // swapped together with their radii to keep the major one first.
    if (p.radius <= p.minorRadius) {
      std::swap(p.radius, p.minorRadius);
      std::swap(p.direction, p.minorAxis);
    }
    return fit;
  }

  Piece _blank;
  VKMCldConicOper _fitter;
};

// One value starts both tolerances, but SetTolerance changes just the one for fits; closeness and
// flatness stay judged by the value given here.
VKMBvqScan2DOper::VKMBvqScan2DOper(double tolerance)
    : _closeTolerance(tolerance), _fitTolerance(tolerance) {}

VKMBvqScan2DOper::~VKMBvqScan2DOper() = default;

// Points are accepted once: the breaks kept in _pieces are positions in them and would no longer
// match another set.
bool VKMBvqScan2DOper::SetPoints(const VKMMathSetOfPointsND& points) {
  if (_points) return false;
  _points = points.GetPoints();
  return true;
}

bool VKMBvqScan2DOper::SetTolerance(double tolerance) {
  _fitTolerance = tolerance;
  return true;
}

// The plane is stored before its flatness is judged, so kNotFlat still leaves a new plane to fit
// in, while kNoPlane leaves the previous one.
int VKMBvqScan2DOper::ComputeMedianPlane() {
  if (!_points) return kNoPlane;
  const vkm::PrincipalAxes frame = vkm::FindPrincipalAxes(vkm::EachPointOnce(*_points));
  if (!frame.isValid) return kNoPlane;
  _plane = frame.Plane();
  return frame.spreads[2] <= _closeTolerance ? kFlat : kNotFlat;
}

bool VKMBvqScan2DOper::GetMedianPlane(VKMMathPlane& plane) const {
  plane = _plane;
  return true;
}

// Breaks are read from index 1 and hold 0-based point positions. Neighbouring pieces share a
// point: breaks 0, 10, 25 give 0 to 10 and 10 to 25. Requests count only if there is one per
// piece; otherwise any shape may be chosen.
int VKMBvqScan2DOper::Run(const VKMRawCollint& breaks, const VKMRawCollint& requests) {
  _pieces.clear();
  const int count = breaks.Size() - 1;
  if (count < 1) return 1;

  for (int i = 1; i <= count; ++i) {
    Piece piece;
    piece.first = breaks[i];
    piece.last = breaks[i + 1];
    const int request = requests.Size() == count ? requests[i] : kAskAny;
    piece = Recognizer(piece, vkm::EachPointOnce(PointsOf(piece)), _plane)
                .BestGeometry(request, _fitTolerance);
    // The inherited centre and radius are stored with the piece, so a chain of matching arcs is
    // compared with its first circle and does not drift.
    if (i > 1 && SamePrimitive(piece, _pieces.back())) {
      piece.point = _pieces.back().point;
      piece.radius = _pieces.back().radius;
      piece.isSame = true;
    }
    _pieces.push_back(piece);
  }
  return 0;
}

bool VKMBvqScan2DOper::SamePrimitive(const Piece& piece, const Piece& reference) const {
  if (piece.type != kCircle || reference.type != kCircle) return false;
  const VKMMathCircle circle(reference.point, _plane.GetFirstDirection(),
                             _plane.GetSecondDirection(), reference.radius);
  return std::ranges::all_of(PointsOf(piece), [&](const VKMMathPoint& point) {
    return circle.DistanceTo(point) <= _fitTolerance;
  });
}

/// Empty for breaks that fall or lie outside the points.
Points VKMBvqScan2DOper::PointsOf(const Piece& piece) const {
  if (!_points || piece.first < 0 || piece.last < piece.first ||
      piece.last >= std::ssize(*_points)) {
    return {};
  }
  return Points(*_points).subspan(piece.first, piece.last - piece.first + 1);
}

const VKMBvqScan2DOper::Piece* VKMBvqScan2DOper::Find(int piece) const {
  return piece >= 0 && piece < GetNumberOfCurves() ? &_pieces[piece] : nullptr;
}

const VKMBvqScan2DOper::Piece* VKMBvqScan2DOper::FindWithPoints(int piece) const {
  return Find(piece) && !PointsOf(_pieces[piece]).empty() ? &_pieces[piece] : nullptr;
}

int VKMBvqScan2DOper::GetType(int piece) const {
  return Find(piece) ? _pieces[piece].type : kUnrecognized;
}

int VKMBvqScan2DOper::IsSame(int piece) const { return Find(piece) && _pieces[piece].isSame; }

// The two flags add up to 0, 1, 10 or 11, and -1 means no such piece. The first and last pieces
// need no special case, since GetType reports a neighbour out of range as unrecognized.
int VKMBvqScan2DOper::GetAround(int piece) const {
  if (!Find(piece)) return -1;
  return (GetType(piece - 1) != kUnrecognized ? kRecognizedBefore : 0) +
         (GetType(piece + 1) != kUnrecognized ? kRecognizedAfter : 0);
}

bool VKMBvqScan2DOper::GetLine(int piece, double* start, double* end) const {
  const Piece* line = FindWithPoints(piece);
  if (!line || !start || !end) return false;
  const Points points = PointsOf(*line);
  const auto along = [&](const VKMMathPoint& p) { return Dot(p - line->point, line->direction); };
  double from = along(points.front());
  double to = along(points.back());
  // A scan that goes out and back ends where it began, so the extent is taken over all its points.
  // Starting from the end nearer the lower corner makes the result independent of the fitted
  // direction's sign: for x from 0 to 10 and direction -x, the swap still gives 0 to 10.
  if (points.front().DistanceTo(points.back()) < _closeTolerance) {
    VKMMathPoint lowerCorner = points.front();
    for (const VKMMathPoint& point : points) {
      lowerCorner = ComponentMin(lowerCorner, point);
      from = std::min(from, along(point));
      to = std::max(to, along(point));
    }
    if (along(lowerCorner) > (from + to) / 2) std::swap(from, to);
  }
  (line->point + from * line->direction).CopyTo(start);
  (line->point + to * line->direction).CopyTo(end);
  return true;
}

bool VKMBvqScan2DOper::GetCircle(int piece, double& radius, VKMMathPlane& plane, double& startAngle,
                                 double& endAngle, int& orientation) const {
  const Piece* circle = FindWithPoints(piece);
  if (!circle) return false;
  radius = circle->radius;
  plane = _plane;
  plane.SetOrigin(circle->point);
  const Points arc = PointsOf(*circle);
  if (arc.size() < kFewestArcPoints) return false;
  // An arc length divided by the radius is an angle: a tolerance of 0.01 at radius 5 closes the
  // circle below 0.002 radians.
  AngularRange(arc, plane, 1, _closeTolerance / radius, startAngle, endAngle, orientation);
  return true;
}

bool VKMBvqScan2DOper::GetEllipse(int piece, double& majorRadius, double& minorRadius,
                                  VKMMathPlane& plane, double& startAngle, double& endAngle,
                                  int& orientation) const {
  const Piece* ellipse = FindWithPoints(piece);
  if (!ellipse) return false;
  majorRadius = ellipse->radius;
  minorRadius = ellipse->minorRadius;
  // Parallel axes span no plane. The radii have already been written by then, so the outputs count
  // only when the result is true.
  if (ellipse->direction.IsParallel(ellipse->minorAxis)) return false;
  plane.Set(ellipse->point, ellipse->direction, ellipse->minorAxis);
  const Points arc = PointsOf(*ellipse);
  if (arc.size() < kFewestArcPoints) return false;
  AngularRange(arc, plane, majorRadius / minorRadius, _closeTolerance / majorRadius, startAngle,
               endAngle, orientation);
  return true;
}
