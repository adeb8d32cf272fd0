#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/base/VKMString.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathVector.h"

// What a scene is made of. The integer members are the host's drawing codes: they are stored as
// they are given, and a primitive always holds its own copy of its points.

/// A polyline.
struct VKM3DLineGP {
  std::vector<VKMMathPointf> points;
  int storage = 0;
  int lineType = 0;
};

/// A symbol at each of the points.
struct VKM3DMarkerGP {
  std::vector<VKMMathPointf> points;
  int symbol = 0;
  int storage = 0;
};

/// A text that faces the screen.
struct VKM3DAnnotationTextGP {
  VKMMathPointf position;
  VKMUnicodeString text;
  std::array<int, 4> style{};
};

/// An arc. The angles are in radians, about the normal and from the first direction.
struct VKM3DArcCircleGP {
  VKMMathPointf center;
  VKMMathVectorf normal;
  float radius = 0.0f;
  VKMMathVectorf firstDirection;
  float startAngle = 0.0f;
  float endAngle = 0.0f;
  int style = 0;
};

using VKMGraphicPrimitive =
    std::variant<VKM3DLineGP, VKM3DMarkerGP, VKM3DAnnotationTextGP, VKM3DArcCircleGP>;

/// How a primitive looks, packed in two words. The high byte of the first is the palette index.
struct VKMGraphicAttributeSet {
  std::uint32_t first = 0xfd040400;
  std::uint32_t second = 255;

  std::uint8_t GetColor() const { return static_cast<std::uint8_t>(first >> kColorShift); }

  void SetColor(std::uint8_t paletteIndex) {
    first = (first & ((1u << kColorShift) - 1)) | (std::uint32_t{paletteIndex} << kColorShift);
  }

  static constexpr int kColorShift = 24;
};
