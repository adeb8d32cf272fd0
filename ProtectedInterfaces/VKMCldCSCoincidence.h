/*
 * Keeps the alignment chosen at construction, for callers that query the constraint through its
 * base class.
 */
#pragma once

#include "platform/modeler/constraints/ConstraintElements.h"

/// A coincidence for the constraint solver.
class VKM_EXPORT VKMCldCSCoincidence : public VKMCSCoincidence {
public:
  // Without an argument, neither sense is imposed.
  explicit VKMCldCSCoincidence(const VKMCAlignment& alignment = VKMCEitherSense)
      : _alignment(alignment) {}

  VKMCAlignment GetAlignment() const override;

private:
  VKMCAlignment _alignment;
};
