#pragma once

#include <map>

#include "platform/meshops/recognition/VKMPolyGeometricForm.h"

/// One form for each subset of a `VKMPolyIntegerSetPartition`, under the subset's number.
class VKMPolySegmentLayer {
public:
  void SetForm(int subset, const VKMPolyGeometricForm& form) { _forms[subset] = form; }

  /// Of kind 0 for a subset that was given none.
  VKMPolyGeometricForm GetForm(int subset) const {
    const auto found = _forms.find(subset);
    return found == _forms.end() ? VKMPolyGeometricForm() : found->second;
  }

private:
  std::map<int, VKMPolyGeometricForm> _forms;
};
