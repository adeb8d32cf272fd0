#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPlane.h"

class VKMMathSetOfPointsND;

/// Recognises the pieces of a planar section as lines, circles and ellipses.
///
/// Call `SetPoints`, `ComputeMedianPlane` and `Run`, in that order. Points and pieces count from 0.
class VKM_EXPORT VKMBvqScan2DOper {
public:
  /// What `Run` is asked to look for. **These are not the values of `PieceType`.**
  enum Request { kAskLine = 0, kAskCircle = 1, kAskEllipse = 2, kAskNothing = 3, kAskAny = 4 };
  /// The answers of `GetType`.
  enum PieceType { kUnrecognized = 0, kLine = 1, kCircle = 2, kEllipse = 3 };

  /// `tolerance` bounds how far from flat the points may be and how far apart the ends of a closed
  /// piece, and at first also the error of a fit.
  explicit VKMBvqScan2DOper(double tolerance);
  VKMBvqScan2DOper(const VKMBvqScan2DOper&) = default;
  VKMBvqScan2DOper& operator=(const VKMBvqScan2DOper&) = default;
  virtual ~VKMBvqScan2DOper();

  /// Copies the ordered points. False, with no change, the second time.
  bool SetPoints(const VKMMathSetOfPointsND& points);
  /// The largest distance of a point from the curve that it is recognised on. Always true.
  bool SetTolerance(double tolerance);

  /// 0 when the points are flat, by their root-mean-square distance from the plane; 1 when they are
  /// not; 2 when there is no plane. A last point that repeats the first is taken once.
  int ComputeMedianPlane();
  /// Always true.
  bool GetMedianPlane(VKMMathPlane& plane) const;

  /// Each piece runs from one point index of `breaks` to the next, both included. Unless `requests`
  /// has one `Request` for each, all are `kAskAny`: the better of line and circle, or else an
  /// ellipse. A piece that ends on its first point again is fitted on each of its points once, so
  /// that where a closed loop starts changes nothing. Answers 1 for fewer than two breaks, else 0,
  /// whatever was recognised.
  int Run(const VKMRawCollint& breaks, const VKMRawCollint& requests);

  int GetNumberOfCurves() const { return static_cast<int>(_pieces.size()); }
  int GetType(int piece) const;
  /// 1 when the piece took over the circle of the one before it, else 0.
  int IsSame(int piece) const;
  /// 1 for a recognised piece before, plus 10 for one after; -1 for no such piece.
  int GetAround(int piece) const;

  // **Ask `GetType` first**: these three give zeros for a piece of another type. They are false for
  // no such piece and for one whose breaks are no points.

  /// The ends, three coordinates each. For a closed piece they are its extremes along the line.
  bool GetLine(int piece, double* start, double* end) const;

  /// `plane` has the centre as its origin. The angles, in radians from its first direction, always
  /// rise; `orientation` is -1 when the points run the other way. False below three points.
  bool GetCircle(int piece, double& radius, VKMMathPlane& plane, double& startAngle,
                 double& endAngle, int& orientation) const;

  /// The same, with the major axis first and the angles t of (major cos t, minor sin t).
  bool GetEllipse(int piece, double& majorRadius, double& minorRadius, VKMMathPlane& plane,
                  double& startAngle, double& endAngle, int& orientation) const;

private:
  struct Piece {
    int first = 0;
    int last = 0;
    PieceType type = kUnrecognized;
    bool isSame = false;
    VKMMathPoint point;       // of a line; the centre
    VKMMathVector direction;  // of a line; the major axis
    VKMMathVector minorAxis;
    double radius = 0;  // the major one
    double minorRadius = 0;
  };
  class Recognizer;

  const Piece* Find(int piece) const;
  /// Null also when its breaks are no points.
  const Piece* FindWithPoints(int piece) const;
  std::span<const VKMMathPoint> PointsOf(const Piece& piece) const;
  bool SamePrimitive(const Piece& piece, const Piece& reference) const;

  VKMMathPlane _plane;
  std::optional<std::vector<VKMMathPoint>> _points;
  double _closeTolerance;
  double _fitTolerance;
  std::vector<Piece> _pieces;
};
