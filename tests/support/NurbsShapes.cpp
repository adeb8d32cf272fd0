/*
 * Writes poles, weights and knots straight into plain curve and surface data; the circle and the
 * sphere share one eight-point control square, which the sphere uses in both directions.
 */
#include "tests/support/NurbsShapes.h"

#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// The control square of the unit circle.
constexpr double kRing[][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                               {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// Corners of the square have odd indices and weigh cos 45 degrees, as a quarter circle needs.
double RingWeight(int index) { return index % 2 == 0 ? 1 : std::sqrt(0.5); }

}  // namespace

NurbsCurveData NurbsCircle(const VKMMathPlane& frame, double radius) {
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  // Nine poles, as the last repeats the first to close a curve whose knots are not periodic.
  for (int i = 0; i <= 8; ++i) {
    poles.push_back(frame.EvalPoint(radius * kRing[i % 8][0], radius * kRing[i % 8][1]));
    weights.push_back(RingWeight(i));
  }
  return {VKMKnotVector(2, false, {0, 1, 2, 3, 4}, {3, 2, 2, 2, 3}), poles, weights};
}

NurbsSurfaceData NurbsSphere(const VKMMathPlane& frame, double radius) {
  std::vector<VKMMathPoint> poles;
  std::vector<double> weights;
  for (int i = 0; i < 8; ++i) {
    // Half the ring, from (0, -1) through (1, 0) to (0, 1). At both ends `out` is 0, so the eight
    // poles of that row coincide.
    for (const int j : {6, 7, 0, 1, 2}) {
      const double out = radius * kRing[j][0];
      poles.push_back(frame.EvalPoint(out * kRing[i][0], out * kRing[i][1]) +
                      radius * kRing[j][1] * frame.GetNormal());
      weights.push_back(RingWeight(i) * RingWeight(j));
    }
  }
  return {VKMKnotVector(2, true, {0, 1, 2, 3, 4}, {2, 2, 2, 2, 2}),
          VKMKnotVector(2, false, {0, 1, 2}, {3, 2, 3}), poles, weights};
}

NurbsSurfaceData WavySheet(const VKMMathPlane& frame, double size, double height, int arcs) {
  const VKMKnotVector knots(3, false, arcs, VKMCrvLimits(0, 1));
  std::vector<VKMMathPoint> poles;
  for (int i = 1; i <= knots.GetNumberOfControlPoints(); ++i) {
    for (int j = 1; j <= knots.GetNumberOfControlPoints(); ++j) {
      const double u = knots.ParameterAssociatedToVertexRank(i);
      const double v = knots.ParameterAssociatedToVertexRank(j);
      // A spline surface stays within the hull of its poles, so bounding their offsets by `height`
      // bounds the waves.
      poles.push_back(frame.EvalPoint(size * u, size * v) +
                      height * std::sin(9 * u) * std::cos(7 * v) * frame.GetNormal());
    }
  }
  return {knots, knots, poles};
}

}  // namespace vkm::test
