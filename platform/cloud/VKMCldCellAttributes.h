#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/base/VKMString.h"
#include "platform/model/VKMHWBAttribute.h"

class VKMCldCell;

/// The colour and the name of a whole cell, both absent at first.
class VKM_EXPORT VKMCldCellAttributes final : public VKMHWBAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  /// Red, green and blue.
  using Color = std::array<std::uint8_t, 3>;

  /// The cell's attributes, which `create` attaches when it has none; else null.
  static VKMCldCellAttributes* GetCellAttributes(VKMCldCell* cell, bool create);
  /// Gives `target` the colour and name of `source`. Does nothing for null, for the same cell twice
  /// and for a source without attributes.
  static void DuplicateCellAttributes(const VKMCldCell* source, VKMCldCell* target);

  const std::optional<Color>& GetCellColor() const { return _color; }
  void SetCellColor(const std::optional<Color>& color) { _color = color; }
  const std::optional<VKMUnicodeString>& GetCellName() const { return _name; }
  void SetCellName(const std::optional<VKMUnicodeString>& name) { _name = name; }

private:
  std::optional<Color> _color;
  std::optional<VKMUnicodeString> _name;
};
