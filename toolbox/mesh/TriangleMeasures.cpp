// Elementary measures on points, segments and single triangles.

#include <algorithm>
#include <cmath>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace {

constexpr double kWeightMargin = 0.001;

/// Pulls a weight within the margin into [0, 1], and tells whether it now lies there.
bool SnapWeight(double& weight) {
  // The limits themselves are refused: -0.001 fails, while -0.0005 becomes 0. A refused weight is
  // left as it was. NaN would slip through both comparisons, so callers must rule it out first.
  if (weight <= -kWeightMargin || weight >= 1.0 + kWeightMargin) return false;
  weight = std::clamp(weight, 0.0, 1.0);
  return true;
}

VKMMathVector FloatDifference(const float to[3], const float from[3]) {
  return VKMMathPointf(to) - VKMMathPointf(from);
}

}  // namespace

// The square of twice the area, not twice its square: legs of 3 and 4 at a right angle give 12
// squared, 144.
double VKMCldPolygonServices::DoubleSquareArea(const double a[3], const double b[3],
                                               const double c[3]) {
  return TriangleCross(VKMMathPoint(a), VKMMathPoint(b), VKMMathPoint(c)).SquareNorm();
}

double VKMCldPolygonServices::SquareDistance(const float a[3], const float b[3]) {
  return FloatDifference(b, a).SquareNorm();
}

double VKMCldPolygonServices::SquareDistance(const double a[3], const double b[3]) {
  return VKMMathPoint(a).SquareDistanceTo(VKMMathPoint(b));
}

// The weights are written whatever the answer, which tells whether the point lies in the triangle
// within the margin. A point off the plane is judged by its projection, since the products with
// the normal drop its offset.
bool VKMCldPolygonServices::GetBarycentricCoordinates(const double point[3], const double a[3],
                                                      const double b[3], const double c[3],
                                                      double weights[3]) {
  const VKMMathPoint origin(a);
  const VKMMathVector toB = VKMMathPoint(b) - origin;
  const VKMMathVector toC = VKMMathPoint(c) - origin;
  const VKMMathVector toPoint = VKMMathPoint(point) - origin;
  // Cross products solve the normal equations without their cancellation on a sliver.
  const VKMMathVector normal = Cross(toB, toC);
  const double determinant = normal.SquareNorm();
  // A triangle without area makes this 0 / 0, which the finite test below catches.
  double weightB = TripleProduct(normal, toPoint, toC) / determinant;
  double weightC = TripleProduct(normal, toB, toPoint) / determinant;

  // What a degenerate triangle leaves behind: all the weight on the first corner.
  weights[0] = 1.0;
  weights[1] = weights[2] = 0.0;
  if (!std::isfinite(weightB + weightC)) return false;

  // Each snap runs in its own statement, because a chain of && would leave later weights unsnapped
  // after the first failure.
  const bool holdsB = SnapWeight(weightB);
  const bool holdsC = SnapWeight(weightC);
  double sum = weightB + weightC;
  // Testing the sum tests the first weight, which is 1 less the sum: a sum of 1.0005 snaps to 1
  // and gives 0 instead of -0.0005.
  const bool holdsA = SnapWeight(sum);
  weights[0] = 1.0 - sum;
  weights[1] = weightB;
  weights[2] = weightC;
  return holdsA && holdsB && holdsC;
}

// Projects the point on the line through a and b, without clamping. With a at 0, b at 4 and the
// point at 1, the weight of b is 4 / 16, so the weights are 0.75 and 0.25.
bool VKMCldPolygonServices::GetBarycentricCoordinates(const double point[3], const double a[3],
                                                      const double b[3], double weights[2]) {
  const VKMMathPoint start(a);
  const double weightB =
      Dot(VKMMathPoint(point) - start, VKMMathPoint(b) - start) / SquareDistance(a, b);
  // Coinciding ends give NaN, replaced here by the weights 1 and 0; the comparisons below still
  // see the NaN and answer false.
  weights[1] = std::isfinite(weightB) ? weightB : 0.0;
  weights[0] = 1.0 - weights[1];
  return weightB >= 0.0 && weightB <= 1.0;
}

// Returns the weight of b alone, which lies outside [0, 1] when the point projects beyond an end.
double VKMCldPolygonServices::GetBarycentricCoordinates(const float point[3], const float a[3],
                                                        const float b[3]) {
  const double squareLength = SquareDistance(a, b);
  if (squareLength == 0.0) return 0.0;
  return Dot(FloatDifference(point, a), FloatDifference(b, a)) / squareLength;
}

bool VKMCldPolygonServices::GetTriCoords(VKMCldPolygon* mesh, int triangle, double a[3],
                                         double b[3], double c[3]) {
  if (!mesh || !mesh->IsTriangleActive(triangle)) return false;
  const auto corners = mesh->GetCornerPoints(triangle);
  corners[0].CopyTo(a);
  corners[1].CopyTo(b);
  corners[2].CopyTo(c);
  return true;
}

bool VKMCldPolygonServices::PointOnTri(VKMCldPolygon* mesh, int triangle, float point[3]) {
  double a[3], b[3], c[3], weights[3];
  // The order matters: the corners are filled by the first call, and only when it succeeds does
  // the second read them.
  return GetTriCoords(mesh, triangle, a, b, c) &&
         GetBarycentricCoordinates(VKMMathPoint(point).ToArray().data(), a, b, c, weights);
}
