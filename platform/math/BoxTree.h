#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/Simplex.h"

namespace vkm {

/// Says by its number whether a search may take an element; the default takes all. It only refers
/// to its predicate, so it is meant for arguments, not for keeping.
class ElementFilter {
public:
  ElementFilter() = default;
  template <std::predicate<int> Predicate>
  ElementFilter(const Predicate& predicate)
      : _predicate(&predicate), _call([](const void* called, int number) -> bool {
          return (*static_cast<const Predicate*>(called))(number);
        }) {}

  bool Takes(int number) const { return !_call || _call(_predicate, number); }

private:
  const void* _predicate = nullptr;
  bool (*_call)(const void*, int) = nullptr;
};

/// A point on a numbered element.
struct ElementHit : SimplexPoint {
  int number = 0;
};

/// Search tree over numbered triangles, segments and points, degenerate ones too.
///
/// The tree keeps its own coordinates, in doubles. Numbers are 0 or more and should be dense: they
/// index an array. Ties go to the lowest number, and lists of numbers come in increasing order. A
/// query that is not finite finds nothing. Queries change nothing and may run concurrently.
class VKM_EXPORT BoxTree {
public:
  /// An element of a tree built at once. Its corners index the points from 0; a segment uses the
  /// first two and a point the first.
  struct Element {
    int number;
    std::array<int, 3> corners;
    int cornerCount = 3;
  };

  static constexpr double kNoLimit = std::numeric_limits<double>::infinity();

  BoxTree();
  /// Builds the tree at once, much faster than by `Add`. It leaves out an element with a negative
  /// or repeated number, or with a corner that is out of range or not finite.
  BoxTree(std::vector<VKMMathPoint> points, std::span<const Element> elements);
  /// A tree that was moved from can only be assigned to or destroyed.
  BoxTree(BoxTree&&) noexcept;
  BoxTree& operator=(BoxTree&&) noexcept;
  ~BoxTree();

  int Size() const;
  bool Contains(int number) const;
  /// The bytes that the tree holds.
  std::size_t MemoryUse() const;

  /// Adds an element, in place of any that has its number, in logarithmic time. Answers false, and
  /// leaves the number unused, when it is negative or a corner is not finite.
  bool Add(int number, const Simplex& simplex);
  /// Answers false when no element has the number.
  bool Remove(int number);
  /// Frees `count` numbers from `first` on, by raising every number that is `first` or more.
  void InsertNumbers(int first, int count);

  /// The nearest point of any element, at most `maxDistance` away.
  std::optional<ElementHit> Nearest(const VKMMathPoint& point, double maxDistance = kNoLimit,
                                    ElementFilter filter = {}) const;

  /// The hit nearest to the line's origin, on either side of it. The line must meet a triangle; it
  /// hits the segments and points that it passes within `radius`.
  std::optional<ElementHit> NearestOnLine(const LineProbe& line, double radius = 0.0,
                                          ElementFilter filter = {}) const;

  /// The elements whose boxes meet or touch the box from `low` to `high`, which may be infinite.
  std::vector<int> InBox(const VKMMathPoint& low, const VKMMathPoint& high) const;

  /// The elements whose boxes come within `margin` of the plane. The normal has any length.
  std::vector<int> NearPlane(const VKMMathPoint& origin, const VKMMathVector& normal,
                             double margin = 0.0) const;

  /// The elements whose boxes come within about `margin` of the simplex itself, not of its box:
  /// all that are within `margin` of it and few others, however long and oblique it is.
  std::vector<int> NearSimplex(const Simplex& simplex, double margin = 0.0) const;

private:
  class Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace vkm
