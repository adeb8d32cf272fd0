#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"
#include "platform/math/VKMMathLists.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMMathSetOfPointsND;

/// Finds fillets on a mesh, and prepares scans for their conversion into curves.
///
/// Sections are read in double precision, by the plane through `point` with the normal `normal`. A
/// zero normal, or one that is not finite, cuts nothing.
class VKM_EXPORT VKMCldCurveOnSupportAlgos {
public:
  // The median line of a fillet

  /// Replaces `line` by points along the middle of the fillet at `point`, 10 units apart: at most
  /// 51 one way and 76 the other. The trace starts from two sections that cross the fillet at half
  /// a right angle each way, in the fillet's own frame at `point`, taken from the triangles within
  /// `halfWidth` of it: its direction, along which their normals change least, pointing to the
  /// side where more of them lie, and their mean normal, turned away from them. So the line and its
  /// sense follow the geometry, not the winding, the numbering or the pose. The sense depends on
  /// the side of the middle that `point` lies on; pick it a little off the middle, since the two
  /// sections must meet the middle at least 0.1 apart. Each point is a `ComputeMedianLinePoint`,
  /// the start that of the section square to the line; the two crossing sections only give its
  /// direction, and their windows need not reach the faces. `point` moves to that start, which is
  /// not in the line; each of up to three failed starts shifts it by 0.15 along the fillet, 0.1
  /// across and 0.05 along the normal. The step, the smoothing's 0.1 and the shifts are lengths in
  /// the model's units. Answers whether the line has a point. `direction` has no effect.
  static bool ComputeFilletMedianLine(VKMCldBody* body, VKMCldPolygon* mesh, VKMMathPoint& point,
                                      VKMMathVector& direction, const double& halfWidth,
                                      VKMListValVKMMathPoint& line);

  /// The point of the body's section that lies farthest from its chord, within `halfWidth` of
  /// `point`, along the polyline of the section that passes nearest to `point` (round it when it
  /// is closed) up to where that is `halfWidth` away; then again within `halfWidth` of the point
  /// found, until it stays, since a window that reaches farther on one side of the middle moves the
  /// point towards that side. The window is smoothed through points at equal steps along it, so
  /// that the answer follows the section's shape and not where its points fall. So a point costs
  /// one section and one smoothing, and up to eight more to centre it. A closed polyline that lies
  /// within `halfWidth` of `point` gives none. After a failure `result` is no median point.
  /// `halfWidth` must reach past the fillet onto both faces: a window that lies on the round alone
  /// bulges in its own middle. So the centred window fails where its ends are not on faces: where
  /// the round through the bulge that touches the lines along the window's end segments leaves
  /// either line less than the square root of twice its radius times the 0.1 before the window's
  /// end, the length within which a face and that round stay within the smoothing's tolerance.
  /// Where those lines meet behind both ends, on a window turning by a half round or more, each end
  /// is judged alike by the round through the bulge that touches its own line. Where they meet
  /// ahead of one end and behind the other, as on an S, nothing is told.
  static bool ComputeMedianLinePoint(VKMCldBody* body, VKMCldPolygon* mesh, VKMMathPoint& point,
                                     VKMMathVector& normal, double halfWidth, VKMMathPoint& result);

  /// Smooths the points `first` to `last`, counted from 0, within 0.1, and finds which of 52
  /// samples of the curve lies farthest from their chord, with its number from 1; the location is
  /// the curve's bulge itself, where it runs parallel to the chord between that sample's
  /// neighbours, or the sample where it does not turn there. Fails with the number 0 when they are
  /// straight, which it notes on the error stream unless they are exactly so.
  static bool FindMaxCurveLocation(VKMCldPolygon* mesh, float* points, int first, int last,
                                   VKMMathPoint& location, int& number);

  // The flanks of a fillet. Both walk each way along the nearest polyline of the section, round it
  // when it is closed, and take the point at a distance on the first segment that reaches it.
  // Forwards is the sense in which the polyline, closed by its chord when it is open, turns
  // positively about `normal`, whatever the winding or the numbering; a polyline that encloses no
  // area, a straight one, keeps the sense in which the section comes. What is not found is
  // `point`; a radius below the resolution finds `point` itself. No point of a section repeats the
  // one before it to rounding; but where the plane holds edges of the mesh, its points along them
  // fall where rounding puts them, so that two copies of a mesh may list other points of the same
  // polyline between the same ends.

  /// The points at `radius` from `point`, backwards (1) and forwards (2).
  static void ComputeFilletPoints(VKMCldPolygon* mesh, const VKMMathPoint& point,
                                  VKMMathVector& normal, double radius, unsigned char& found1,
                                  VKMMathPoint& point1, unsigned char& found2,
                                  VKMMathPoint& point2);

  /// Backwards the points at `radius1` (1) and `factor` times as far (3); forwards the same for
  /// `radius2` (2 and 4). Each list is replaced by its two points and the section between them.
  /// Only a `radius2` below the resolution ends the search; `radius1` then counts as found if it is
  /// as small.
  static void ComputeFictivePoints(VKMCldPolygon* mesh, const VKMMathPoint& point,
                                   VKMMathVector& normal, double radius1, double radius2,
                                   unsigned char& found1, VKMMathPoint& point1,
                                   unsigned char& found2, VKMMathPoint& point2, double factor,
                                   unsigned char& found3, VKMMathPoint& point3,
                                   unsigned char& found4, VKMMathPoint& point4,
                                   VKMListValVKMMathPoint& backward,
                                   VKMListValVKMMathPoint& forward);

  // Scans. Indices count from 1, and the mesh only lends its factory.

  /// Replaces `corners` by the two ends of the polyline and the corners between them.
  static void PrepareScanToCurveConversion(VKMCldPolygon* mesh, VKMListValVKMMathPoint& points,
                                           VKMListValVKMMathPoint& corners);

  /// Adds break points to the three lists that hold them in step, then calls `calculTangente`.
  /// - Mode 2 starts a curve: it appends both ends, and the position of the first to `curveStarts`.
  /// - Mode 6 or more inserts the point `index`, unless no break lies beyond it. The first and last
  ///   break vectors then take the values of their neighbours.
  /// - Any other mode, or the index -1, inserts the point that `SearchMaxAngle` finds farthest from
  ///   the chord between two breaks; E_FAIL when there is none, or when none lies farther from its
  ///   chord than the resolution of the mesh's factory (0.001 without a mesh), as on straight runs.
  ///
  /// E_FAIL too, with nothing changed, for fewer than two points, without one vector for each, and
  /// for indices that name no point or no break. The arguments without a name have no effect.
  static HRESULT PrepareScanToCurvesConversion(
      VKMCldPolygon* mesh, VKMListValVKMMathPoint& points, VKMListValVKMMathVector& vectors,
      VKMListValVKMMathPoint& breakPoints, VKMRawCollint& breakIndices,
      VKMListValVKMMathVector& breakVectors, VKMListValVKMMathVector& tangents,
      VKMRawCollint& curveStarts, unsigned char, double, int mode, int& index);

  /// The index of the point farthest from the line through the ends, leaving out a fifth of the
  /// points, and five at least, at each end. -1 when there is none off the line; for fewer than six
  /// points `distance` is untouched.
  static int SearchMaxAngle(VKMListValVKMMathPoint& points, double& distance);

  /// **Appends** a tangent for each break: zero at the inner ones, and at each end the sum of the
  /// unit chords over a third of its span. While CLD_TANGENTE_SMOOTH is defined, a span of more
  /// than 10 points takes `TangenteFromSmoothing` instead.
  static void calculTangente(VKMCldPolygon* mesh, VKMRawCollint breakIndices,
                             VKMListValVKMMathVector& tangents, VKMListValVKMMathPoint& points);

  /// The unit tangent, at the first point, of the points smoothed in three arcs, in the sense of
  /// the points; reversed when `sense` is 1. Without a smoothing, the direction to the second
  /// point. Zero for null or for fewer than two points.
  static VKMMathVector TangenteFromSmoothing(VKMCldPolygon* mesh, VKMMathSetOfPointsND* points,
                                             int sense);
};
