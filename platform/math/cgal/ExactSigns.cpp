/*
 * Evaluates two geometric signs in CGAL's multiple precision, where differences and products of
 * finite doubles are not rounded, and returns only the sign.
 */
#include "platform/math/cgal/ExactSigns.h"

#include <CGAL/Mpzf.h>
#include <CGAL/determinant.h>

namespace vkm {
namespace {

using Exact = CGAL::Mpzf;

template <class Point>
Exact Step(const Point& from, const Point& to, int axis) {
  // Converts before subtracting, because the difference of two doubles may round: 1e20 - 1 gives
  // 1e20.
  return Exact(to[axis]) - Exact(from[axis]);
}

}  // namespace

int ExactCrossSign(const std::array<double, 2>& a, const std::array<double, 2>& b,
                   const std::array<double, 2>& c, const std::array<double, 2>& d) {
  // Comparing the two products of the cross product gives its sign without subtracting them.
  return CGAL::compare(Step(a, b, 0) * Step(c, d, 1), Step(a, b, 1) * Step(c, d, 0));
}

int ExactVolumeSign(const std::array<double, 3>& a, const std::array<double, 3>& b,
                    const std::array<double, 3>& c, const std::array<double, 3>& d) {
  return CGAL::sign(CGAL::determinant(Step(a, b, 0), Step(a, b, 1), Step(a, b, 2),  //
                                      Step(a, c, 0), Step(a, c, 1), Step(a, c, 2),  //
                                      Step(a, d, 0), Step(a, d, 1), Step(a, d, 2)));
}

}  // namespace vkm
