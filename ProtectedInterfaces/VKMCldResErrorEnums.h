#pragma once

#include <cstdint>

/// The status codes that the operators on supports share.
class VKMCldResErrorEnums {
public:
  enum ErrorCode : std::int32_t {
    NoError = 0,
    /// The computation has not completed, or has failed.
    Failed = 1,
    NullInput = 2,
    /// There is no curve to work on.
    NoCurve = 4,
    /// An edge or a vertex is missing.
    MissingCell = 5,
    /// The result cannot be written to a journal.
    JournalFailed = 12,
    /// A resource that the operator needs cannot be had.
    NotInitialized = 13,
  };
};
