/*
 * Answers two questions about points and planes in exact rational arithmetic: finite doubles
 * convert to rationals without loss, so nothing is rounded until a result leaves.
 */
#include "platform/meshops/cgal/ExactPlanes.h"

#include <CGAL/Gmpq.h>

namespace vkm {
namespace {

using Rational = CGAL::Gmpq;
using Vector = std::array<Rational, 3>;

// Converts before subtracting, since a difference taken in doubles could already be rounded.
Vector Difference(const std::array<double, 3>& a, const std::array<double, 3>& b) {
  return {Rational(a[0]) - Rational(b[0]), Rational(a[1]) - Rational(b[1]),
          Rational(a[2]) - Rational(b[2])};
}

Rational Dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

int ExactPlaneSide(const std::array<double, 3>& point, const std::array<double, 3>& origin,
                   const std::array<double, 3>& normal) {
  return Dot(Difference(point, origin), {normal[0], normal[1], normal[2]}).sign();
}

double ExactCrossingRatio(const std::array<double, 3>& from, const std::array<double, 3>& to,
                          const std::array<std::array<double, 3>, 3>& triangle) {
  const Vector first = Difference(triangle[1], triangle[0]);
  const Vector second = Difference(triangle[2], triangle[0]);
  const Vector normal = {first[1] * second[2] - first[2] * second[1],
                         first[2] * second[0] - first[0] * second[2],
                         first[0] * second[1] - first[1] * second[0]};
  // The normal's length cancels in the quotient: for the plane z = 1 and a segment from z = 0 to z
  // = 4 it is 1/4. Ends on opposite sides keep the divisor from being zero.
  return (Dot(Difference(triangle[0], from), normal) / Dot(Difference(to, from), normal))
      .to_double();
}

}  // namespace vkm
