/*
 * Turns knot vectors into the forms and quadrature nodes that least-squares fits are built from. A
 * basis finds the arc of a parameter in its flat knots and lists the degree + 1 poles acting there
 * with their factors; a tensor form multiplies two such lists.
 */
#include "platform/modeler/splines/core/SplineBasis.h"

#include <algorithm>
#include <array>
#include <math.hxx>
#include <math_Vector.hxx>

#include "platform/geometry/internal/BasisRecurrence.h"
#include "platform/geometry/internal/Require.h"

namespace vkm {
namespace {

constexpr int kMaxGaussNodes = 32;

/// The rule on [-1, 1], by rising place.
const std::vector<QuadratureNode>& GaussRule(int count) {
  // The rules for all 32 sizes are built together on the first call, so the returned reference
  // stays valid for later callers.
  static const auto rules = [] {
    std::array<std::vector<QuadratureNode>, kMaxGaussNodes> all;
    for (int size = 1; size <= kMaxGaussNodes; ++size) {
      math_Vector places(1, size), weights(1, size);
      math::OrderedGaussPointsAndWeights(size, places, weights);
      for (int i = 1; i <= size; ++i) all[size - 1].push_back({places(i), weights(i)});
    }
    return all;
  }();
  CheckIndex(count, kMaxGaussNodes);
  return rules[count - 1];
}

}  // namespace

VKMMathVector Apply(const PoleForm& form, std::span<const VKMMathPoint> poles) {
  VKMMathVector sum;
  for (const PoleTerm& term : form) sum += term.factor * poles[term.pole].AsVector();
  return sum;
}

std::vector<QuadratureNode> GaussNodes(std::span<const double> bounds, int count) {
  const auto& rule = GaussRule(count);
  std::vector<QuadratureNode> nodes;
  nodes.reserve(bounds.size() * rule.size());
  for (size_t i = 1; i < bounds.size(); ++i) {
    // Moves the rule from [-1, 1] to the interval: between 2 and 6 half is 2, so a node at 0 lands
    // on 4 with its weight doubled.
    const double half = (bounds[i] - bounds[i - 1]) / 2;
    for (const QuadratureNode& node : rule)
      nodes.push_back({bounds[i - 1] + half * (1 + node.at), half * node.weight});
  }
  return nodes;
}

VKMKnotVector ClampedKnots(int degree, std::vector<double> knots, int continuity) {
  Require(knots.size() >= 2, "A knot vector needs two knots");
  // An inner knot of multiplicity m leaves continuity degree - m. With continuity 2, degree 5
  // gives multiplicity 3, but degree 2 gives 1 and so only C1.
  std::vector<int> multiplicities(knots.size(), std::max(1, degree - std::max(0, continuity)));
  multiplicities.front() = multiplicities.back() = degree + 1;
  return {degree, false, std::move(knots), std::move(multiplicities)};
}

SplineBasis::SplineBasis(VKMKnotVector knots)
    : _knots(std::move(knots)), _flat(_knots.GetFlatKnots()) {
  Require(!_knots.IsPeriodic(), "A fit needs knots that are not periodic");
}

PoleForm SplineBasis::Form(double t, int order) const {
  PoleForm form;
  Form(t, order, form);
  return form;
}

void SplineBasis::Form(double t, int order, PoleForm& form) const {
  const int degree = GetDegree();
  // Searching only the inner knots sends parameters outside the range to an end arc. For degree 2
  // and flat knots 0 0 0 1 2 2 2, t = 1 passes the knot 1, so `above` has index 4 and the first
  // pole is 4 - 1 - 2 = 1.
  const double* const above =
      std::upper_bound(_flat.data() + degree + 1, _flat.data() + GetPoleCount(), t);
  const int firstPole = static_cast<int>(above - _flat.data()) - 1 - degree;

  std::array<double, VKMKnotVector::kMaxDegree + 1> values;
  vkm::EvalBasisFunctions(above, degree, t, order, values);

  form.resize(degree + 1);
  for (int i = 0; i <= degree; ++i) form[i] = {firstPole + i, values[i]};
}

TensorBasis::TensorBasis(VKMKnotVector knotsU, VKMKnotVector knotsV)
    : _u(std::move(knotsU)), _v(std::move(knotsV)) {}

PoleForm TensorBasis::Form(const VKMSurParam& at, int orderU, int orderV) const {
  const PoleForm alongU = _u.Form(at[0], orderU), alongV = _v.Form(at[1], orderV);
  const int rowLength = _v.GetPoleCount();
  PoleForm form;
  form.reserve(alongU.size() * alongV.size());
  for (const PoleTerm& u : alongU)
    for (const PoleTerm& v : alongV)
      form.push_back({u.pole * rowLength + v.pole, u.factor * v.factor});
  return form;
}

}  // namespace vkm
