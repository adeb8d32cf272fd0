#pragma once

#include "platform/topology/operators/VKMTopOperator.h"

namespace vkm {

/// Base of the operators that make one body.
///
/// Their creators answer null for a null required input; the topological data may be null, and its
/// journal is never written. The caller calls `Release` on the operator, or deletes it. The result
/// lives in the factory and outlives the operator.
class VKM_EXPORT BodyOperator : public VKMTopOperator {
public:
  /// Makes a new result. Answers 0 when there is one, else 1.
  int Run() final;

  /// Null until a run has made one.
  VKMBody* GetResult() const { return _result; }

protected:
  using VKMTopOperator::VKMTopOperator;

  virtual VKMBody* Build() = 0;

private:
  VKMBody* _result = nullptr;
};

}  // namespace vkm
