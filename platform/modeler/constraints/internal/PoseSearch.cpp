#include "platform/modeler/constraints/internal/PoseSearch.h"

#include <Eigen/Eigenvalues>
#include <Eigen/Geometry>
#include <algorithm>
#include <array>
#include <vector>

// The three goals are least-squares problems in strict order of priority. Each takes damped
// Gauss-Newton steps within the freedom that the earlier ones leave, and restores those after every
// step. Several start rotations guard against the saddles and local minima of large turns.

namespace vkm {
namespace {

using Vector6 = Eigen::Matrix<double, 6, 1>;
using Matrix6 = Eigen::Matrix<double, 6, 6>;

enum Goal { kFixed, kSprings, kLeastMotion, kGoalCount };

constexpr int kMaxSteps = 200;
/// A gap or a step below this, relative to the size of the problem, is none.
constexpr double kNegligibleLength = 1e-13;
/// Two poses whose gaps differ by less than this, relative to that size, are as good as each other.
constexpr double kEqualGap = 1e-10;
/// The same for the relative difference of two costs.
constexpr double kEqualCost = 1e-9;
constexpr double kCostRounding = 1e-15;
/// An eigenvalue of the normal matrix this far below its trace leaves its direction free.
constexpr double kFreeEigenvalue = 1e-14;
constexpr double kLeastDamping = 1e-6;
constexpr double kDampingFactor = 4;
constexpr double kLeastGain = 0.25;

/// A turn about the pivot, then a shift.
struct Pose {
  VKMMathVector Turn() const {
    Eigen::Matrix3d matrix;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) matrix(i, j) = rotation.GetCoef(i + 1, j + 1);
    }
    const Eigen::AngleAxisd turn(matrix);
    return turn.angle() * VKMMathVector(turn.axis().data());
  }

  VKMMath3x3Matrix rotation;
  VKMMathVector shift;
};

/// A sum of squared gaps with its Gauss-Newton model, in the unknowns (spread x turn, shift).
struct Model {
  void Add(double weight, double gap, const VKMMathVector& byTurn, const VKMMathVector& byShift) {
    const Vector6 row(byTurn.x, byTurn.y, byTurn.z, byShift.x, byShift.y, byShift.z);
    cost += weight * gap * gap;
    gradient += weight * gap * row;
    normal += weight * row * row.transpose();
  }

  double cost = 0;
  Vector6 gradient = Vector6::Zero();
  Matrix6 normal = Matrix6::Zero();
};

/// The eigenpairs of a model's normal matrix, seen through the projector on the free directions.
class Restriction {
public:
  Restriction(const Model& model, const Matrix6& freedom)
      : _eigen(freedom * model.normal * freedom), _least(kFreeEigenvalue * model.normal.trace()) {}

  Vector6 Step(const Vector6& gradient, double damping) const {
    Vector6 step = Vector6::Zero();
    ForEachHeldDirection([&](const Vector6& direction, double stiffness) {
      step -= direction * direction.dot(gradient) / (stiffness + damping);
    });
    return step;
  }

  /// The projector on the directions that the model holds.
  Matrix6 Held() const {
    Matrix6 held = Matrix6::Zero();
    ForEachHeldDirection(
        [&](const Vector6& direction, double) { held += direction * direction.transpose(); });
    return held;
  }

private:
  template <class Visit>
  void ForEachHeldDirection(Visit visit) const {
    for (int k = 0; k < 6; ++k) {
      if (_eigen.eigenvalues()[k] > _least)
        visit(_eigen.eigenvectors().col(k), _eigen.eigenvalues()[k]);
    }
  }

  Eigen::SelfAdjointEigenSolver<Matrix6> _eigen;
  double _least;
};

/// The 24 rotations of a cube, the identity first. The cube is tilted, so that only the identity
/// can start exactly on a saddle of axis-aligned geometry.
std::vector<VKMMath3x3Matrix> StartRotations() {
  const VKMMath3x3Matrix tilt = VKMMath3x3Matrix::Rotation(1, {1, 2, 3});
  const auto axis = [](int k) { return VKMMathVector::Axis(k % 3) * (k < 3 ? 1 : -1); };
  std::vector<VKMMath3x3Matrix> rotations;
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      if (i % 3 == j % 3) continue;
      const auto turn = VKMMath3x3Matrix::FromColumns(axis(i), axis(j), Cross(axis(i), axis(j)));
      rotations.push_back(rotations.empty() ? turn : tilt * turn * tilt.Transposed());
    }
  }
  return rotations;
}

class Search {
public:
  explicit Search(std::span<const Coincidence> coincidences) : _coincidences(coincidences) {
    const double count = static_cast<double>(coincidences.size());
    for (const Coincidence& c : coincidences) {
      _pivot += c.moving.origin.AsVector() / count;
      _stiffest = std::max(_stiffest, c.stiffness.value_or(0));
    }
    double variance = 0;
    for (const Coincidence& c : coincidences) {
      variance += c.moving.origin.SquareDistanceTo(_pivot) / count;
      _size = std::max(_size, c.fixed.origin.DistanceTo(_pivot));
    }
    _spread = std::max(std::sqrt(variance), 1.0);
    _size = std::max(_size, _spread);
  }

  PoseResult Run() const {
    std::optional<Pose> best;
    bool hasSettled = false;
    for (const VKMMath3x3Matrix& rotation : StartRotations()) {
      Pose pose{rotation, {}};
      Pursue(kFixed, pose);  // the gaps tell how that went
      const bool isSettled = Pursue(kSprings, pose);
      // No step towards the least motion can make up for a worse fit.
      if (best && Compare(pose, *best, kLeastMotion) > 0) continue;
      Pursue(kLeastMotion, pose);
      if (best && Compare(pose, *best, kGoalCount) >= 0) continue;
      best = pose;
      hasSettled = isSettled;
    }
    return Result(*best, hasSettled);
  }

private:
  void AddDistance(const Coincidence& c, const Pose& pose, double weight, Model& model) const {
    const VKMMathVector moving = pose.rotation * (c.moving.origin - _pivot) + pose.shift;
    const VKMMathVector fixed = c.fixed.origin - _pivot;
    const VKMMathVector lever = ((c.isMeasuredFromMoving ? moving : fixed) - pose.shift) / _spread;
    const auto addAlong = [&](const VKMMathVector& unit) {
      model.Add(weight, Dot(unit, moving - fixed), Cross(lever, unit), unit);
    };

    const Flat::Kind kind = c.isMeasuredFromMoving ? c.fixed.kind : c.moving.kind;
    const VKMMathVector direction =
        c.isMeasuredFromMoving ? c.fixed.direction : pose.rotation * c.moving.direction;
    if (kind == Flat::Kind::Plane) {
      addAlong(direction);
    } else if (kind == Flat::Kind::Line) {
      const VKMMathVector across = direction.AnyPerpendicular();
      addAlong(across);
      addAlong(Cross(direction, across));
    } else {
      for (int k = 0; k < 3; ++k) addAlong(VKMMathVector::Axis(k));
    }
  }

  void AddMisalignment(const Coincidence& c, const Pose& pose, double weight, Model& model) const {
    if (c.moving.kind == Flat::Kind::Point || c.fixed.kind == Flat::Kind::Point) return;
    const VKMMathVector moving = pose.rotation * c.moving.direction;
    const VKMMathVector& fixed = c.fixed.direction;
    if (c.moving.kind != c.fixed.kind) {
      return model.Add(weight, _spread * Dot(moving, fixed), Cross(moving, fixed), {});
    }
    const bool isOpposite = c.alignment == VKMCOppositeSense ||
                            (c.alignment != VKMCSameSense && Dot(moving, fixed) < 0);
    const VKMMathVector gap = _spread * (isOpposite ? moving + fixed : moving - fixed);
    for (int k = 0; k < 3; ++k)
      model.Add(weight, gap[k], Cross(moving, VKMMathVector::Axis(k)), {});
  }

  Model ModelOf(int goal, const Pose& pose) const {
    Model model;
    if (goal == kLeastMotion) {
      const VKMMathVector turn = _spread * pose.Turn();
      for (int k = 0; k < 3; ++k) {
        model.Add(1, turn[k], VKMMathVector::Axis(k), {});
        model.Add(1, pose.shift[k], {}, VKMMathVector::Axis(k));
      }
      return model;
    }
    for (const Coincidence& c : _coincidences) {
      if (c.stiffness.has_value() != (goal == kSprings)) continue;
      const double weight = c.stiffness ? *c.stiffness / _stiffest : 1;
      AddDistance(c, pose, weight, model);
      AddMisalignment(c, pose, weight, model);
    }
    return model;
  }

  /// Negative when `a` is the better pose by the first `goalCount` goals, and 0 when neither is.
  int Compare(const Pose& a, const Pose& b, int goalCount) const {
    for (int goal = 0; goal < goalCount; ++goal) {
      const double costOfA = ModelOf(goal, a).cost;
      const double costOfB = ModelOf(goal, b).cost;
      const double slack = kEqualCost * costOfB + Square(kEqualGap * _size);
      if (!(std::abs(costOfA - costOfB) <= slack)) return costOfA < costOfB ? -1 : 1;
    }
    return 0;
  }

  Pose Stepped(const Pose& pose, const Vector6& step) const {
    const VKMMathVector turn = VKMMathVector(step.data()) / _spread;
    return {VKMMath3x3Matrix::Rotation(turn.Norm(), turn) * pose.rotation,
            pose.shift + VKMMathVector(step.data() + 3)};
  }

  /// The projector on the directions that the goals before `goal` leave free.
  Matrix6 Freedom(int goal, const Pose& pose) const {
    Matrix6 freedom = Matrix6::Identity();
    for (int earlier = 0; earlier < goal; ++earlier) {
      freedom -= Restriction(ModelOf(earlier, pose), freedom).Held();
    }
    return freedom;
  }

  /// Improves a pose that has reached the earlier goals. False when the steps run out first.
  bool Pursue(int goal, Pose& pose) const {
    double damping = 0;
    for (int i = 0; i < kMaxSteps; ++i) {
      const Model model = ModelOf(goal, pose);
      const Vector6 step = Restriction(model, Freedom(goal, pose)).Step(model.gradient, damping);
      const double expectedGain = -step.dot(2 * model.gradient + model.normal * step);
      if (!(step.norm() > kNegligibleLength * _size && expectedGain > kCostRounding * model.cost)) {
        return true;
      }

      Pose trial = Stepped(pose, step);
      for (int earlier = 0; earlier < goal; ++earlier) Pursue(earlier, trial);
      const double gain = model.cost - ModelOf(goal, trial).cost;
      if (gain >= kLeastGain * expectedGain && Compare(trial, pose, goal) <= 0) {
        pose = trial;
        damping /= kDampingFactor;
      } else {
        damping = std::max(damping * kDampingFactor, kLeastDamping * model.normal.trace());
      }
    }
    return false;
  }

  PoseResult Result(const Pose& pose, bool hasSettled) const {
    const VKMMathVector pivot = _pivot.AsVector();
    PoseResult result{
        {pose.rotation, pivot + pose.shift - pose.rotation * pivot}, hasSettled, 0, 0};
    for (const Coincidence& c : _coincidences) {
      if (c.stiffness) continue;
      Model distance, misalignment;
      AddDistance(c, pose, 1, distance);
      AddMisalignment(c, pose, 1, misalignment);
      result.distanceGap = std::max(result.distanceGap, std::sqrt(distance.cost));
      result.angleGap = std::max(result.angleGap, std::sqrt(misalignment.cost) / _spread);
    }
    return result;
  }

  std::span<const Coincidence> _coincidences;
  VKMMathPoint _pivot;  // the centroid of the moving origins
  double _spread = 1;
  double _size = 0;
  double _stiffest = 0;
};

}  // namespace

PoseResult SearchPose(std::span<const Coincidence> coincidences) {
  return Search(coincidences).Run();
}

}  // namespace vkm
