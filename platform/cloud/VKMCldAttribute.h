#pragma once

#include "platform/base/VKMExport.h"

/// A light record in the slot of a position or of a triangle, created with `new`.
///
/// The cell owns what its slots hold: it deletes each chain when the element or the cell goes.
class VKM_EXPORT VKMCldAttribute {
public:
  virtual ~VKMCldAttribute();

  /// The next record of the chain, which this one does not delete.
  virtual VKMCldAttribute* GetNextRecord() const { return nullptr; }

  static void DeleteChain(VKMCldAttribute* head);

protected:
  VKMCldAttribute() = default;
  VKMCldAttribute(const VKMCldAttribute&) = default;
  VKMCldAttribute& operator=(const VKMCldAttribute&) = default;
};
