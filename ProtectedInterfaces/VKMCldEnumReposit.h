#pragma once

/// The enumerations of `VKMCldCSSolver`. Callers exchange their values.
class VKMCldEnumReposit {
public:
  enum Code : int {
    kDone = 0,  ///< The motion meets the tolerances.
    kBadInput = 5,
    kFixedConstraintViolated = -101,
    kOutOfTolerance = -102,
  };

  enum CTRGeomType : int {
    kUnknown = -1,
    kPoint = 0,
    kLine = 1,
    kPlane = 2,
    kAxis = 3,  ///< Stands for a line in `GetConstraintCombinationFromInput`, and nowhere else.
  };

  enum CTRSolverOption : int {
    kSingleSolve = 0,   ///< Lines and planes keep the senses given.
    kOrientLines = 1,   ///< Each pair of lines takes the sense that is nearer where the part lands.
    kCombinatorial = 2  ///< The same, then other senses of lines and planes until one fits.
  };
};
