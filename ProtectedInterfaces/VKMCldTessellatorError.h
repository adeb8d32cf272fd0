#pragma once

#include "platform/base/VKMError.h"

/// A failure of the library's own tessellator: "NotEnoughMemory" of the catalog
/// "VKMCldTessellator".
class VKM_EXPORT VKMCldTessellatorError : public VKMError {
public:
  VKMCldTessellatorError(std::string key, std::string catalog);
  ~VKMCldTessellatorError() override;

  static const VKMMetaObject* MetaObject();
  const VKMMetaObject* GetMetaObject() const override { return MetaObject(); }
};
