#pragma once

#include "VKMCldConverterGeometricalDiagnosis.h"
#include "VKMCldConverterMiscellaneousDiagnosis.h"
#include "VKMCldConverterTopologicalDiagnosis.h"

/// The report that `VKMCldConverters` adds to: the defects of three families, and a text for
/// people.
class VKM_EXPORT VKMCldConverterDiagnosis {
public:
  VKMCldConverterGeometricalDiagnosis& GeometricalDiagnosis() { return _geometrical; }
  const VKMCldConverterGeometricalDiagnosis& GeometricalDiagnosis() const { return _geometrical; }
  VKMCldConverterTopologicalDiagnosis& TopologicalDiagnosis() { return _topological; }
  const VKMCldConverterTopologicalDiagnosis& TopologicalDiagnosis() const { return _topological; }
  VKMCldConverterMiscellaneousDiagnosis& MiscellaneousDiagnosis() { return _miscellaneous; }
  const VKMCldConverterMiscellaneousDiagnosis& MiscellaneousDiagnosis() const {
    return _miscellaneous;
  }

  /// The number of different **kinds** of defect, however often each occurred.
  std::uint64_t GetNbErrors() const;
  void Clear();

  /// The message of each family that has a defect, each followed by a line break, then an advice.
  VKMUnicodeString BuildMessage() const;

protected:
  /// The catalog's text of a key.
  VKMUnicodeString _BuildMessage(const char* key) const;

private:
  VKMCldConverterGeometricalDiagnosis _geometrical;
  VKMCldConverterTopologicalDiagnosis _topological;
  VKMCldConverterMiscellaneousDiagnosis _miscellaneous;
};
