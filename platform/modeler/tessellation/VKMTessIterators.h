#pragma once

#include <array>
#include <span>
#include <vector>

namespace vkm {

/// The tessellation of one face. Indices count its points from 0.
///
/// Triangles are wound by the surface normal, whatever the face's sense. Each comes once.
struct TessFaceData {
  using Run = std::vector<int>;

  std::vector<float> xyz;  ///< Three for each point.
  std::vector<float> uv;   ///< Two for each point. A point on a seam has those of one side.
  /// (a, b, c, d, e) stands for (a, b, c), (c, b, d), (c, d, e).
  std::vector<Run> strips;
  /// (a, b, c, d) stands for (a, b, c), (a, c, d).
  std::vector<Run> fans;
  std::vector<Run> polygons;  ///< The tessellator gives none.
  std::vector<std::array<int, 3>> triangles;
};

/// Walks one list of a face's data, which must outlive it. It is empty until initialised.
template <class Indices, std::vector<Indices> TessFaceData::*kList>
class TessIndexIter {
public:
  explicit TessIndexIter(const TessFaceData* data = nullptr) { Init(data); }

  /// Goes to the first item.
  void Init(const TessFaceData* data) {
    _rest = data ? std::span<const Indices>(data->*kList) : std::span<const Indices>();
  }
  bool IsExhausted() const { return _rest.empty(); }
  void operator++() {
    if (!IsExhausted()) _rest = _rest.subspan(1);
  }
  /// The point indices of the current item; none when exhausted.
  std::span<const int> GetIndices() const {
    return IsExhausted() ? std::span<const int>() : std::span<const int>(_rest.front());
  }

private:
  std::span<const Indices> _rest;
};

}  // namespace vkm

using VKMTessStripeIter = vkm::TessIndexIter<vkm::TessFaceData::Run, &vkm::TessFaceData::strips>;
using VKMTessFanIter = vkm::TessIndexIter<vkm::TessFaceData::Run, &vkm::TessFaceData::fans>;
using VKMTessPolyIter = vkm::TessIndexIter<vkm::TessFaceData::Run, &vkm::TessFaceData::polygons>;
using VKMTessTrianIter = vkm::TessIndexIter<std::array<int, 3>, &vkm::TessFaceData::triangles>;

/// Reads the points of a face's data, which must outlive it. It is empty until initialised.
class VKMTessPointIter {
public:
  explicit VKMTessPointIter(const vkm::TessFaceData* data = nullptr) : _data(data) {}

  void Init(const vkm::TessFaceData* data) { _data = data; }
  const vkm::TessFaceData* GetFaceData() const { return _data; }

  int GetNbPoint() const { return _data ? static_cast<int>(_data->xyz.size() / 3) : 0; }
  /// Three floats for each point.
  std::vector<float> GetPointXyzAll() const { return _data ? _data->xyz : std::vector<float>(); }
  /// Two floats for each point.
  std::vector<float> GetPointUvAll() const { return _data ? _data->uv : std::vector<float>(); }

private:
  const vkm::TessFaceData* _data;
};
