#pragma once

#include <unordered_map>
#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/math/VKMMathPoint2D.h"

class VKMCldBody;

/// Nearest neighbours among the points of a cloud body, found through pixels across a direction.
///
/// The points are binned into 10 x 10 to 100 x 100 pixels across the direction. A query takes the
/// smallest square of pixels round its point that holds enough points, and widens it until the
/// nearest of those in space lie no farther than the square's nearest inner side: no point outside
/// is nearer, so the answer is the same whatever the direction and however the pixels fall.
class VKM_EXPORT VKMCldRepositAlgo3 {
public:
  /// Copies the body's points as floats about the first of them, so that a part far from the origin
  /// keeps single precision; null stands for none.
  explicit VKMCldRepositAlgo3(const VKMCldBody* body);
  VKMCldRepositAlgo3(const VKMCldRepositAlgo3&) = default;
  VKMCldRepositAlgo3& operator=(const VKMCldRepositAlgo3&) = default;
  virtual ~VKMCldRepositAlgo3();

  /// False without points, or with one that is not finite.
  bool CloudPixelisation(const VKMMathDirectionf& direction);

  /// The point numbers of the `count` points nearest to the one of number `point`, itself included,
  /// by rising distance. `count` is lowered to the number of points.
  ///
  /// `neighbours` is null or the array of an earlier call, which is freed. It receives a new array:
  /// free it with `delete[]`. False, with both untouched, before `CloudPixelisation`, for a number
  /// that the body does not list and for a negative count.
  bool GetNeighbours(int point, int& count, int*& neighbours) const;

private:
  /// The positions of the points within `ring` pixels of one, pixel by pixel.
  std::vector<int> PositionsInRing(int pixel, int ring) const;
  /// How far, across the direction, the point at `position` lies within the square of pixels
  /// `ring` round its own; infinite where the square reaches the outer pixels on every side.
  double ClearanceOfRing(int position, int ring) const;
  /// The least ring of pixels round a point whose square holds every point within `distance` of
  /// it across the direction.
  int RingReaching(double distance) const;

  /// The low end of a coordinate's range across the direction, and the width of a pixel along it.
  struct Bins {
    double low = 0;
    double width = 0;
  };

  std::vector<int> _numbers;
  std::unordered_map<int, int> _positions;  // by point number
  std::vector<VKMMathPointf> _points;       // offsets from the first point
  int _side = 0;
  std::vector<int> _pixelOfPoint;          // row by row, from 0
  std::vector<std::vector<int>> _pixels;   // the positions in each
  std::vector<VKMMathPoint2D> _projected;  // across the direction
  Bins _bins[2];                           // of the columns and of the rows
};
