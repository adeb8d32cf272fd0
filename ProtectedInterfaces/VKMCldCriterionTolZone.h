#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMStatus.h"
#include "platform/base/VKMString.h"

/// The criterion by which a circular or cylindrical zone is built.
///
/// Any text is stored; the services that read it know only the two below.
class VKM_EXPORT VKMCldCriterionTolZone {
public:
  static constexpr const char* kMaximumInscribed = "Inscrit";
  static constexpr const char* kMinimumCircumscribed = "Circonscrit";

  explicit VKMCldCriterionTolZone(VKMUnicodeString criterion);
  VKMCldCriterionTolZone(const VKMCldCriterionTolZone&) = default;
  VKMCldCriterionTolZone(VKMCldCriterionTolZone&&) = default;
  VKMCldCriterionTolZone& operator=(const VKMCldCriterionTolZone&) = default;
  /// Exchanges the two criteria.
  VKMCldCriterionTolZone& operator=(VKMCldCriterionTolZone&& other) noexcept;

  VKMUnicodeString GetCriterion() const { return _criterion; }
  /// Always S_OK.
  HRESULT SetCriterion(const VKMUnicodeString& criterion);

private:
  VKMUnicodeString _criterion;
};
