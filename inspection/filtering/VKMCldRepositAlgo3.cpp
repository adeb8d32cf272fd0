#include "VKMCldRepositAlgo3.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

#include "platform/cloud/VKMCldBody.h"
#include "platform/math/VKMMathPlane.h"

namespace {

constexpr int kFewestPixelsPerSide = 10;
constexpr int kMostPixelsPerSide = 100;
constexpr double kRangeMargin = 0.005;

/// The widened range of the points' coordinate `axis`, cut into `count` equal parts.
std::pair<double, double> BinsOf(const std::vector<VKMMathPoint2D>& points, int axis, int count) {
  const auto [least, most] =
      std::ranges::minmax(points, {}, [&](const VKMMathPoint2D& p) { return p[axis]; });
  const double margin = kRangeMargin * (most[axis] - least[axis]);
  const double low = least[axis] - margin;
  return {low, (most[axis] + margin - low) / count};
}

/// For each point, which of the parts of `bins` it lies in.
std::vector<int> BinOfEach(const std::vector<VKMMathPoint2D>& points, int axis, double low,
                           double width, int count) {
  std::vector<int> found;
  for (const VKMMathPoint2D& p : points) {
    found.push_back(width > 0 ? std::min(static_cast<int>((p[axis] - low) / width), count - 1) : 0);
  }
  return found;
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
  _projected.clear();
  for (const VKMMathPointf& point : _points) _projected.push_back(plane.Project(point));

  _side = std::clamp(static_cast<int>(std::sqrt(_points.size())), kFewestPixelsPerSide,
                     kMostPixelsPerSide);
  for (int axis = 0; axis < 2; ++axis) {
    std::tie(_bins[axis].low, _bins[axis].width) = BinsOf(_projected, axis, _side);
  }
  const std::vector<int> columns = BinOfEach(_projected, 0, _bins[0].low, _bins[0].width, _side);
  const std::vector<int> rows = BinOfEach(_projected, 1, _bins[1].low, _bins[1].width, _side);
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

double VKMCldRepositAlgo3::ClearanceOfRing(int position, int ring) const {
  const int pixel = _pixelOfPoint[position];
  const int place[2] = {pixel % _side, pixel / _side};
  double clearance = std::numeric_limits<double>::infinity();
  for (int axis = 0; axis < 2; ++axis) {
    const double along = _projected[position][axis];
    const Bins& bins = _bins[axis];
    // All points share a coordinate of no width; none lies beyond the outer pixels.
    if (!(bins.width > 0)) continue;
    if (place[axis] - ring > 0) {
      clearance = std::min(clearance, along - (bins.low + (place[axis] - ring) * bins.width));
    }
    if (place[axis] + ring < _side - 1) {
      clearance = std::min(clearance, bins.low + (place[axis] + ring + 1) * bins.width - along);
    }
  }
  return clearance;
}

int VKMCldRepositAlgo3::RingReaching(double distance) const {
  // The point lies in the middle pixel, so the square's inner sides are at least `ring` pixels
  // away from it.
  double ring = 0;
  for (const Bins& bins : _bins) {
    if (bins.width > 0) ring = std::max(ring, std::ceil(distance / bins.width));
  }
  return static_cast<int>(std::min(ring, static_cast<double>(_side)));
}

bool VKMCldRepositAlgo3::GetNeighbours(int point, int& count, int*& neighbours) const {
  const auto entry = _positions.find(point);
  if (_pixels.empty() || entry == _positions.end() || count < 0) return false;
  const int position = entry->second;
  count = std::min(count, static_cast<int>(_points.size()));

  // A point outside the square of pixels lies farther from the point, across the direction alone,
  // than the square's nearest inner side: once the nearest candidates lie within that, they are
  // the nearest of all, however the pixels fall about the point.
  std::vector<int> candidates;
  std::vector<std::pair<float, int>> ranked;  // a tie goes to the candidate met first
  for (int ring = 0;;) {
    candidates = PositionsInRing(_pixelOfPoint[position], ring);
    if (std::ssize(candidates) < count) {
      ++ring;
      continue;
    }
    ranked.clear();
    for (int k = 0; k < std::ssize(candidates); ++k) {
      ranked.emplace_back(_points[position].SquareDistanceTo(_points[candidates[k]]), k);
    }
    std::ranges::partial_sort(ranked, ranked.begin() + count);
    const double farthest = count > 0 ? std::sqrt(ranked[count - 1].first) : 0;
    if (!(farthest > ClearanceOfRing(position, ring))) break;
    ring = std::max(ring + 1, RingReaching(farthest));
  }

  delete[] std::exchange(neighbours, new int[count]);
  for (int k = 0; k < count; ++k) neighbours[k] = _numbers[candidates[ranked[k].second]];
  return true;
}
