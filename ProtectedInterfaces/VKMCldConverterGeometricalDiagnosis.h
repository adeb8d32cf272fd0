#pragma once

#include "VKMCldConverterRootDiagnosis.h"
#include "platform/poly/VKMPolyBodyDiagnosis.h"

/// Counts the findings of the platform's geometric check of polyhedral bodies.
class VKM_EXPORT VKMCldConverterGeometricalDiagnosis : public VKMCldConverterRootDiagnosis {
public:
  /// Counts the code under every known defect whose bits it holds.
  void Add(VKMPolyBodyGeoDiagnosis::Error code);
  VKMUnicodeString BuildMessage() const override;
};
