#include "platform/modeler/building/BodyOperator.h"

namespace vkm {

int BodyOperator::Run() {
  _result = nullptr;  // A run that raises leaves no result.
  _result = Build();
  ApplyFreezeMode(_result);
  return _result ? 0 : 1;
}

}  // namespace vkm
