#pragma once

#include <array>
#include <map>
#include <utility>

#include "platform/base/VKMExport.h"

/// Maps values to colours, from blue through green to red.
///
/// The lowest and the highest 2% are clipped, unless that leaves no range. A constant field is
/// green, and so is a value that is missing or not finite.
class VKM_EXPORT VKMPolyScalarColorizer {
public:
  explicit VKMPolyScalarColorizer(std::map<int, double> values) : _values(std::move(values)) {}

  /// Finds the range.
  void Run();

  /// Red, green and blue, from 0 to 1.
  std::array<double, 3> GetColor(int key) const;

private:
  std::map<int, double> _values;
  double _low = 0;
  double _high = 0;
};
