#pragma once

#include <vector>

#include "VKMCldEnumReposit.h"
#include "platform/base/VKMList.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMMathTransformation.h"
#include "platform/math/VKMTolerance.h"

class VKMCSGeometry;
class VKMCurve;
class VKMGeoFactory;
class VKMSoftwareConfiguration;
class VKMSurParam;
class VKMSurface;

/// Repositions a rigid part by making points, lines and planes of it (side 1) coincide with those
/// of a reference (side 2), exactly or through springs.
///
/// Every array holds three coordinates, and null stands for zeros. A plane's direction is its
/// normal; that of a point is not read.
class VKM_EXPORT VKMCldCSSolver {
public:
  using Code = VKMCldEnumReposit::Code;
  using CTRGeomType = VKMCldEnumReposit::CTRGeomType;

  /// Results are judged by the factory's resolution and angular tolerance.
  explicit VKMCldCSSolver(VKMGeoFactory* factory);
  virtual ~VKMCldCSSolver();

  /// Adds a constraint. A positive weight is a spring's stiffness; any other makes it fixed. The
  /// types are `CTRGeomType` values. Always S_OK: a bad side shows when solving.
  HRESULT SetConstraint(const double& weight, const int& type1, const double* origin1,
                        const double* direction1, const int& type2, const double* origin2,
                        const double* direction2);

  /// To the development trace: 0 nothing, 2 also every constraint, any other the checks.
  void SetDetailedDebugMessage(const int& level) { _debugLevel = level; }

  /// Solves and checks. With a negative code the result is the best motion found.
  Code Run(const VKMCldEnumReposit::CTRSolverOption& option);

  /// One solve, without the check. `alignments` has a `VKMCAlignment` for each constraint, or is
  /// empty for the same sense everywhere. With `orientLinePairs`, the reference's line of a pair of
  /// lines is reversed where the two point apart once the part is moved by a first solve that takes
  /// every pair of lines in either sense: a part given half round is oriented as one given near.
  Code RunBase(const VKMRawCollint& alignments, const unsigned char& orientLinePairs);

  /// Judges the result by the gaps of `ComputeGap`; the angle is in degrees.
  ///
  /// Every angle, and the distance of every fixed constraint, must be within tolerance. **Springs
  /// are judged leniently**: they also pass when each gap is under 1 % of the distance at which its
  /// two origins were given, and one whose origins were given together always passes.
  Code CheckResult(unsigned char& isAngleUsed, double& maxAngle, unsigned char& isDistanceUsed,
                   double& maxDistance) const;
  Code CheckResult() const;

  /// The motion of side 1.
  VKMMathTransformation GetResult() const { return _result; }

  /// The gap of one constraint after side 1 is moved. The angle is in degrees, from 0 to 90, and a
  /// value within the resolution or the angular epsilon is 0. **A plane has a distance to a line or
  /// a plane only when they are parallel within that epsilon.** E_FAIL for a type that is no point,
  /// line or plane.
  static HRESULT ComputeGap(const CTRGeomType& type1, const double* origin1,
                            const double* direction1, const CTRGeomType& type2,
                            const double* origin2, const double* direction2,
                            const VKMMathTransformation& motion, unsigned char& isDistanceUsed,
                            double& distance, unsigned char& isAngleUsed, double& angle,
                            const VKMTolerance& tolerance);

  /// True for the codes that come with a result.
  static bool CheckErrorCode(const Code& code);
  /// Between the two lines, so at most a right angle.
  static double ComputeAngle(const VKMMathVector& a, const VKMMathVector& b,
                             const unsigned char& inRadians);
  static VKMMathLine CreateMathLine(const double* origin, const double* direction);
  static VKMMathPlane CreateMathPlane(const double* origin, const double* first,
                                      const double* second);
  /// A new point, line or plane: free it with `delete`. Null for another type or a zero direction.
  static VKMCSGeometry* GetGeometryLeaf(const CTRGeomType& type, const double* origin,
                                        const double* direction, const unsigned char& invert);
  /// Writes the one combination that there is: the two types, an axis counting as a line.
  static HRESULT GetConstraintCombinationFromInput(const CTRGeomType& type1,
                                                   const CTRGeomType& type2, int& count,
                                                   CTRGeomType* types1, CTRGeomType* types2);
  static bool IsPairOfLines(const int& type1, const int& type2);
  static bool IsPairOfPlanes(const int& type1, const int& type2);

  /// A new line, circle or ellipse in the factory within `tolerance` of the curve, or null.
  static VKMCurve* SearchCanonicCurve(VKMGeoFactory* factory, VKMCurve* curve, double tolerance);
  /// The same for a plane. With one, `middle` receives the middle of its limits.
  static VKMSurface* SearchPlane(VKMGeoFactory* factory, VKMSoftwareConfiguration* configuration,
                                 VKMSurface* surface, double tolerance, VKMSurParam& middle);

private:
  struct Side {
    CTRGeomType type;
    VKMMathPoint origin;
    VKMMathVector direction;
  };
  struct Constraint {
    bool IsSpring() const { return weight > 0; }

    double weight;
    Side part;
    Side reference;
  };
  /// The best motion of a combinatorial search so far, with its largest gaps.
  struct Candidate {
    Code code;
    VKMMathTransformation motion;
    unsigned char isAngleUsed = false;
    double angle = 0;
    unsigned char isDistanceUsed = false;
    double distance = 0;
  };

  Candidate Judged(Code solveCode) const;
  Code RunCombinations();
  Code ObtainBestTrsf(Code solveCode, Candidate& best) const;

  int _debugLevel = 0;
  std::vector<Constraint> _constraints;
  VKMMathTransformation _result;
  VKMTolerance _tolerance;
  double _distanceTolerance;
  double _angleToleranceDeg;
};
