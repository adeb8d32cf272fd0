#pragma once

#include "VKMCldConverterRootDiagnosis.h"
#include "platform/poly/VKMPolyBodyDiagnosis.h"

/// Counts the findings of the platform's topological check of polyhedral bodies.
class VKM_EXPORT VKMCldConverterTopologicalDiagnosis : public VKMCldConverterRootDiagnosis {
public:
  /// Counts the code under every known defect whose bits it holds.
  void Add(VKMPolyBodyDiagnosis::Error code);
  VKMUnicodeString BuildMessage() const override;
};
