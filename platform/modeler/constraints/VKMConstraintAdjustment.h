#pragma once

#include <map>
#include <optional>
#include <vector>

#include "platform/math/VKMTolerance.h"
#include "platform/modeler/constraints/ConstraintElements.h"

/// Gathers rigid sets, their geometries and the coincidences between those. It owns none of them,
/// and reads them only during `Run`.
class VKM_EXPORT VKMConstraintSolver {
public:
  /// The answers of `Run`.
  enum Status { kSolved = 0, kNotSolved = 1, kBadInput = 4 };

  virtual ~VKMConstraintSolver() = default;

  /// A length and an angle in radians. They only judge whether the fixed constraints are met.
  void SetTolerances(double distance, double angle) {
    _distanceTolerance = distance;
    _angleTolerance = angle;
  }

  void AddRigidSet(VKMCSRigidSet* set) { _isFixed.try_emplace(set, false); }
  void FixRigidSet(VKMCSRigidSet* set) { _isFixed[set] = true; }
  void AddGeometry(const VKMCSGeometry* geometry, VKMCSRigidSet* set) { _sets[geometry] = set; }

  /// A coincidence to be met exactly.
  void AddConstraint(const VKMCSCoincidence* coincidence, const VKMCSGeometry* first,
                     const VKMCSGeometry* second) {
    _links.push_back({coincidence, first, second, std::nullopt});
  }
  /// One whose squared gap costs `stiffness`, which is positive.
  void AddSpring(const VKMCSCoincidence* coincidence, const VKMCSGeometry* first,
                 const VKMCSGeometry* second, double stiffness) {
    _links.push_back({coincidence, first, second, stiffness});
  }

  virtual int Run() = 0;

protected:
  struct Link {
    const VKMCSCoincidence* coincidence;
    const VKMCSGeometry* first;
    const VKMCSGeometry* second;
    std::optional<double> stiffness;
  };

  double _distanceTolerance = VKMGetDefaultTolerance().GetResolution();
  double _angleTolerance = VKMGetDefaultTolerance().GetAngularEpsilon();
  std::map<VKMCSRigidSet*, bool> _isFixed;
  std::map<const VKMCSGeometry*, VKMCSRigidSet*> _sets;
  std::vector<Link> _links;
};

/// Moves one free rigid set against fixed geometry.
///
/// The fixed constraints come first. In the freedom that they leave, the springs take their least
/// energy; in the freedom still left, the set moves least.
///
/// A gap is the distance from the origin of the simpler geometry, the first of two alike, to the
/// other. Between lines and planes it also holds their misalignment, times the spread of the free
/// set's origins, or 1 if that is more.
class VKM_EXPORT VKMConstraintAdjustment : public VKMConstraintSolver {
public:
  /// `kNotSolved` when the fixed constraints conflict or the search does not settle: the best
  /// motion is applied all the same. `kBadInput`, with nothing applied, unless there is exactly one
  /// free set and every coincidence joins sound geometry of it with sound geometry of a fixed set.
  int Run() override;
};
