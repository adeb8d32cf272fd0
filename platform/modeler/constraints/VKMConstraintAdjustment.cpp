/*
 * Moves the one free rigid set so that its geometries meet those of the fixed sets. Every link is
 * checked and turned into a pair of moving and fixed flats, the pose search works on all pairs
 * together, and the resulting motion is handed to the free set. Bad input is refused before
 * anything moves.
 */
#include "platform/modeler/constraints/VKMConstraintAdjustment.h"

#include <algorithm>

#include "platform/modeler/constraints/internal/PoseSearch.h"

namespace {

using vkm::Flat;

/// None for null, for an unknown kind and for values that describe nothing.
std::optional<Flat> Read(const VKMCSGeometry* geometry) {
  Flat::Kind kind = Flat::Kind::Point;
  VKMMathPoint origin;
  VKMMathVector direction;
  if (const auto* point = dynamic_cast<const VKMCSPoint*>(geometry)) {
    point->GetCoord(origin.x, origin.y, origin.z);
    // A point has no direction; a placeholder axis lets it pass the zero test below.
    direction = VKMMathVector::Axis(0);
  } else if (const auto* line = dynamic_cast<const VKMCSLine*>(geometry)) {
    kind = Flat::Kind::Line;
    line->GetOrigin(origin.x, origin.y, origin.z);
    line->GetDirection(direction.x, direction.y, direction.z);
  } else if (const auto* plane = dynamic_cast<const VKMCSPlane*>(geometry)) {
    kind = Flat::Kind::Plane;
    plane->GetOrigin(origin.x, origin.y, origin.z);
    plane->GetNormal(direction.x, direction.y, direction.z);
  }
  // The negated comparison also refuses coordinates that are not numbers.
  if (!(origin.AsVector().Norm() < VKMMathInfinite) || !direction.IsFinite() ||
      direction.IsZero()) {
    return std::nullopt;
  }
  return Flat{kind, origin, direction.Normalized()};
}

void Apply(const VKMMathTransformation& motion, VKMCSRigidSet& set) {
  double rotation[3][3];
  // The matrix counts its rows from 1.
  for (int row = 0; row < 3; ++row) motion.GetMatrix().GetRow(row + 1).CopyTo(rotation[row]);
  set.ApplyTransformation(rotation, motion.GetVector().ToArray().data());
}

}  // namespace

int VKMConstraintAdjustment::Run() {
  const auto isFree = [](const auto& entry) { return !entry.second; };
  if (_links.empty() || std::ranges::count_if(_isFixed, isFree) != 1) return kBadInput;
  VKMCSRigidSet* freeSet = std::ranges::find_if(_isFixed, isFree)->first;
  if (!freeSet) return kBadInput;

  const auto isKnown = [&](const VKMCSGeometry* geometry) {
    return _sets.contains(geometry) && _isFixed.contains(_sets.at(geometry));
  };
  std::vector<vkm::Coincidence> coincidences;
  for (const auto& [coincidence, firstGeometry, secondGeometry, stiffness] : _links) {
    const std::optional<Flat> first = Read(firstGeometry);
    const std::optional<Flat> second = Read(secondGeometry);
    if (!coincidence || !first || !second || !isKnown(firstGeometry) || !isKnown(secondGeometry) ||
        (stiffness && !(*stiffness > 0 && std::isfinite(*stiffness)))) {
      return kBadInput;
    }
    const bool firstMoves = _sets.at(firstGeometry) == freeSet;
    // Exactly one side must move: a link within the free set, or between fixed sets, could not be
    // influenced by the motion.
    if (firstMoves == (_sets.at(secondGeometry) == freeSet)) return kBadInput;
    const bool isFirstSimpler = first->kind <= second->kind;
    coincidences.push_back({firstMoves ? *first : *second, firstMoves ? *second : *first,
                            isFirstSimpler == firstMoves, coincidence->GetAlignment(), stiffness});
  }

  const vkm::PoseResult pose = vkm::SearchPose(coincidences);
  // The motion is applied even when the gaps are too large, so `kNotSolved` does not mean that the
  // set stayed in place.
  Apply(pose.motion, *freeSet);
  const bool areMet = pose.distanceGap <= _distanceTolerance && pose.angleGap <= _angleTolerance;
  return pose.hasSettled && areMet ? kSolved : kNotSolved;
}
