#pragma once

#include <span>
#include <vector>

#include "platform/meshops/recognition/FormFit.h"

/// Finds planes, cylinders, spheres, cones and tori in an unordered cloud.
///
/// Sampling consensus proposes connected sets of points. Each takes the simplest form that fits it,
/// grows over its neighbours and is fitted again by least squares. The consensus may take the sides
/// of a prism of few sides for a cylinder, or the points along a crease for a thin cylinder, cone
/// or torus, and may propose one face in parts. So a round form gives way to flat pieces of its
/// points where the pieces, each of at least the least number of points and fitted by its plane as
/// closely as by a form of the round kind, hold three quarters of them and fit them more closely
/// than the round form does. Once every proposal is claimed, a round form is dropped when fewer of
/// its points than the least number lie beyond the tolerance of the forms beside it, unless it
/// stands apart from them as told below; two forms of one kind side by side are joined where one
/// form fits all their points nearly as closely as each fitted its own, and the forms grow again
/// over the points left free. A fillet of a few tolerances' radius lies within the tolerance of its
/// faces, which take it first: so where the points of a plane lie off it on one side together with
/// their neighbours, in bands of at least the least number of points, the bands that join it to
/// another form are offered again, and a round form that takes them keeps them. A round form beside
/// others is kept only where its points lie nearest to two of them or more, it fits its points more
/// closely than they do, as a richer kind must, and its points bend away from them in such bands.
/// A bend within one face, beside nothing else, is that face's own: a face that waves within the
/// tolerance stays one plane. Such a cylinder also takes the points of its faces nearest it, and
/// they the ends of its arc, which the noise does not tell apart: its radius, fitted to the points
/// it holds, may be a tenth too wide; where the noise hides the bending, as on a fillet of 4 to 6
/// tolerances whose noise reaches a fifth of the tolerance, the fillet may still come as flat
/// faces, its middle as a strip of its own. The same input gives the same result, and so does a
/// copy of it in another order, turned or moved: the sampling runs on the points in their own frame
/// (`FindOwnFrame`), tilted off its axes by a fixed turn, in the order of their places there. Where
/// the points spread alike along two or three of their principal axes, as on a cube or a prism of
/// regular section, rounding picks those axes and a copy may be sampled otherwise; after the steps
/// above, such a copy of a noisy cube or prism still gives each face whole, and differs only by
/// points within the noise of an edge. A plane's normal and the axis of a cylinder or a torus point
/// from the centroid of the cloud towards that of the form's points, so that the plane of a face of
/// a solid faces out; where the two lie level, as for a form through the centroid or a cloud of one
/// form, towards the side to which the cloud leans (the sign of its third moment along the
/// direction). Where nothing in the points tells the sense (one exact plane, a cloud that reaches
/// alike both ways), the fitted sense is kept, and a turned copy may have the other. Primitives and
/// points count from 1, and an unknown primitive gives nothing or zeros.
class VKM_EXPORT VKMPolyDetectPrimitivesInCloud {
public:
  /// Copies the points; `xyz` holds three coordinates for each.
  VKMPolyDetectPrimitivesInCloud(int count, const double* xyz);

  // A value that is not positive stands for the default.

  /// How far a point may lie from its primitive. By default it follows the noise.
  void SetToleranceOnVertices(double tolerance) { _tolerance = tolerance; }
  /// By default 1% of the cloud. Never fewer than 10.
  void SetMinPrimitiveNbrPoints(int count) { _leastPointCount = count; }
  /// A form outside the range is not reported. It bounds the radius of a cylinder or a sphere, a
  /// cone's larger one and a torus's minor one. By default it runs from the tolerance to ten times
  /// the cloud's diagonal.
  void SetMinRadius(double radius) { _minRadius = radius; }
  void SetMaxRadius(double radius) { _maxRadius = radius; }
  /// Has no effect: all five kinds are searched.
  void SetSearchMode(int /*mode*/) {}

  /// Answers 0 when done, even if nothing is found, and 1 for a cloud without points.
  int Run();

  /// They come by falling number of points.
  int GetNbPrimitives() const { return static_cast<int>(_primitives.size()); }
  /// In increasing order. The contents are disjoint, and with the unaffected points, among which
  /// are those that are not finite, they cover the cloud.
  std::span<const int> GetPrimitiveContent(int primitive) const { return At(primitive).content; }
  std::span<const int> GetUnaffectedPoints() const { return _unaffected; }
  VKMPolyGeometricForm GetGeometricForm(int primitive) const { return At(primitive).fit.form; }
  void GetMaxMeanDistance(int primitive, double& largest, double& mean, double& rms) const;

  /// Point number n is at index n - 1.
  std::span<const VKMMathPoint> GetPoints() const { return _points; }

private:
  struct Primitive {
    vkm::FormFit fit;
    std::vector<int> content;
  };

  const Primitive& At(int primitive) const;

  std::vector<VKMMathPoint> _points;
  double _tolerance = 0;
  int _leastPointCount = 0;
  double _minRadius = 0;
  double _maxRadius = 0;
  std::vector<Primitive> _primitives;
  std::vector<int> _unaffected;
};
