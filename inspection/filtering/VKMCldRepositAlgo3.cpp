#include "VKMCldRepositAlgo3.h"

#include <algorithm>
#include <utility>

#include "platform/cloud/VKMCldBody.h"
#include "platform/math/VKMMathPlane.h"

namespace {

constexpr int kFewestPixelsPerSide = 10;
constexpr int kMostPixelsPerSide = 100;
constexpr double kRangeMargin = 0.005;

/// For each point, which of `count` equal parts of the points' widened range it lies in.
std::vector<int> Bins(const std::vector<VKMMathPoint2D>& points, int axis, int count) {
  const auto [least, most] =
      std::ranges::minmax(points, {}, [&](const VKMMathPoint2D& p) { return p[axis]; });
  const double margin = kRangeMargin * (most[axis] - least[axis]);
  const double low = least[axis] - margin;
  const double width = (most[axis] + margin - low) / count;
  std::vector<int> bins;
  for (const VKMMathPoint2D& p : points) {
    bins.push_back(width > 0 ? std::min(static_cast<int>((p[axis] - low) / width), count - 1) : 0);
  }
  return bins;
}

}  // namespace

VKMCldRepositAlgo3::VKMCldRepositAlgo3(const VKMCldBody* body) {
  if (!body) return;
  _numbers = body->GetPointNumbers();
  if (_numbers.empty()) return;
  // Only differences of points count, and floats keep theirs about a point of the cloud.
  const VKMMathPoint reference = body->GetPointByNumber(_numbers.front());
  const VKMMathPoint origin = reference.IsFinite() ? reference : VKMMathPoint();
  for (const int number : _numbers) {
    _positions.emplace(number, static_cast<int>(_points.size()));
    _points.emplace_back(VKMMathPoint() + (body->GetPointByNumber(number) - origin));
  }
}

VKMCldRepositAlgo3::~VKMCldRepositAlgo3() = default;

bool VKMCldRepositAlgo3::CloudPixelisation(const VKMMathDirectionf& direction) {
  if (_points.empty() || !std::ranges::all_of(_points, &VKMMathPointf::IsFinite)) return false;
  // The pixels follow the range of the projections, so any origin near the points serves.
  const VKMMathPlane plane(_points.front(), direction.ToDouble());
  std::vector<VKMMathPoint2D> projected;
  for (const VKMMathPointf& point : _points) projected.push_back(plane.Project(point));

  _side = std::clamp(static_cast<int>(std::sqrt(_points.size())), kFewestPixelsPerSide,
                     kMostPixelsPerSide);
  const std::vector<int> columns = Bins(projected, 0, _side);
  const std::vector<int> rows = Bins(projected, 1, _side);
  _pixelOfPoint.clear();
  _pixels.assign(_side * _side, {});
  for (int position = 0; position < std::ssize(_points); ++position) {
    _pixelOfPoint.push_back(rows[position] * _side + columns[position]);
    _pixels[_pixelOfPoint.back()].push_back(position);
  }
  return true;
}

std::vector<int> VKMCldRepositAlgo3::PositionsInRing(int pixel, int ring) const {
  const auto around = [&](int middle) {
    return std::pair{std::max(middle - ring, 0), std::min(middle + ring, _side - 1)};
  };
  const auto [firstRow, lastRow] = around(pixel / _side);
  const auto [firstColumn, lastColumn] = around(pixel % _side);
  std::vector<int> positions;
  for (int row = firstRow; row <= lastRow; ++row) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      const std::vector<int>& inPixel = _pixels[row * _side + column];
      positions.insert(positions.end(), inPixel.begin(), inPixel.end());
    }
  }
  return positions;
}

bool VKMCldRepositAlgo3::GetNeighbours(int point, int& count, int*& neighbours) const {
  const auto entry = _positions.find(point);
  if (_pixels.empty() || entry == _positions.end() || count < 0) return false;
  const int position = entry->second;
  count = std::min(count, static_cast<int>(_points.size()));

  std::vector<int> candidates;
  for (int ring = 0; std::ssize(candidates) < count; ++ring) {
    candidates = PositionsInRing(_pixelOfPoint[position], ring);
  }
  std::vector<std::pair<float, int>> ranked;  // a tie goes to the candidate met first
  for (int k = 0; k < std::ssize(candidates); ++k) {
    ranked.emplace_back(_points[position].SquareDistanceTo(_points[candidates[k]]), k);
  }
  std::ranges::partial_sort(ranked, ranked.begin() + count);

  delete[] std::exchange(neighbours, new int[count]);
  for (int k = 0; k < count; ++k) neighbours[k] = _numbers[candidates[ranked[k].second]];
  return true;
}
