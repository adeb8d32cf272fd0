#pragma once

#include "platform/model/VKMHWBStreamAttribute.h"

/// An attribute of a uni-cell with one value for each position, from 1.
///
/// The cell keeps it in step through these hooks, which answer true when done. Attaching calls
/// none of them, so the attribute of a cell that has points is sized by whoever attaches it.
class VKM_EXPORT VKMCldPointAttributes : public VKMHWBStreamAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  /// A new, empty and unattached attribute of the same class.
  virtual VKMCldPointAttributes* CreateOfSameType() const = 0;
  /// Appends the default value.
  virtual bool AddAttribute() = 0;
  /// Puts the default value at a position; the count stays.
  virtual bool RemoveAttribute(int position) = 0;
  virtual bool MoveAttribute(int from, int to) = 0;
  virtual bool SwapAttributes(int first, int second) = 0;
  virtual bool SetNbAttributes(int count) = 0;
  /// Takes the value that `source` has at `sourcePosition`, growing to hold `position`.
  virtual bool CopyAttribute(const VKMCldPointAttributes* source, int sourcePosition,
                             int position) = 0;
};
