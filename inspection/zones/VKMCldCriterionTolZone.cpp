/*
 * Stores one criterion text, which can be set at construction, replaced through the setter or
 * exchanged by move assignment.
 */
#include "VKMCldCriterionTolZone.h"

#include <utility>

VKMCldCriterionTolZone::VKMCldCriterionTolZone(VKMUnicodeString criterion)
    : _criterion(std::move(criterion)) {}

// The swap hands the old text to `other` instead of dropping it.
VKMCldCriterionTolZone& VKMCldCriterionTolZone::operator=(VKMCldCriterionTolZone&& other) noexcept {
  std::swap(_criterion, other._criterion);
  return *this;
}

HRESULT VKMCldCriterionTolZone::SetCriterion(const VKMUnicodeString& criterion) {
  _criterion = criterion;
  return S_OK;
}
