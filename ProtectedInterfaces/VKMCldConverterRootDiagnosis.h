#pragma once

#include <cstdint>
#include <map>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMString.h"

namespace vkm {
struct DefectFamily;
}

/// How often each defect of one family occurred.
///
/// A defect is known by its *pattern*, a code whose bits are laid out as
/// platform/poly/VKMPolyBodyDiagnosis.h tells. A code matches the patterns whose bits it holds.
class VKM_EXPORT VKMCldConverterRootDiagnosis {
public:
  using Counts = std::map<unsigned int, int>;

  VKMCldConverterRootDiagnosis() = default;
  VKMCldConverterRootDiagnosis(const VKMCldConverterRootDiagnosis&) = default;
  VKMCldConverterRootDiagnosis& operator=(const VKMCldConverterRootDiagnosis&) = default;
  virtual ~VKMCldConverterRootDiagnosis() = default;

  /// The count of each pattern that occurred.
  Counts& Diagnosis() { return _counts; }
  const Counts& Diagnosis() const { return _counts; }
  /// The number of different patterns.
  std::uint64_t GetNbDiagnosis() const { return _counts.size(); }
  void Clear() { _counts.clear(); }

  /// Empty here, and without a defect. A family gives a header, then a line for each pattern in
  /// rising order, in the words of the catalog "VKMCldConverterDiagnosis".
  virtual VKMUnicodeString BuildMessage() const { return {}; }

protected:
  static bool _IsMatching(unsigned int code, unsigned int pattern) {
    return (code & pattern) == pattern;
  }
  /// The pattern 0 counts the code under itself.
  void _AddIfMatching(unsigned int code, unsigned int pattern);
  /// The catalog's texts of the three keys, with nothing between them.
  VKMUnicodeString _BuildMessage(const VKMString& severityKey, const VKMString& levelKey,
                                 const char* errorKey) const;

  /// `Add` and `BuildMessage` of a family.
  void _Add(unsigned int code, const vkm::DefectFamily& family);
  VKMUnicodeString _BuildMessage(const vkm::DefectFamily& family) const;

private:
  Counts _counts;
};
