/*
 * Spreads at most a requested number of points over a rectangle, the surface of a box, a sphere or
 * the side of a cylinder, lined up with the world axes. The type and the dimensions have to be set
 * before Run, and GetResult then copies the points out as floats. Run hands its list to one
 * creator, which derives from the count how many points go in each direction. A creator that
 * cannot make a proper grid appends nothing, so an empty result stands for a refusal.
 */
#include "VKMZqCloudPrimitivesOper.h"

#include <algorithm>
#include <cmath>

namespace {

using Points = std::vector<VKMMathPointf>;

/// Whether a computed number of points, not yet truncated, lies from `least` to `most`.
bool IsCount(double value, int least, int most) { return value >= least && value < most + 1.0; }

/// The points of a grid along one world axis.
struct Row {
  int axis;
  int count;
  float step;

  // Both ends are points, so there are count - 1 gaps and count has to be 2 or more: 5 points over
  // 8 lie 2 apart.
  static Row Over(int axis, int count, float extent) {
    return {axis, count, extent / static_cast<float>(count - 1)};
  }
  // The step stays as it was, so the caller has to move the origin in by one step. A row of 2
  // becomes empty.
  Row WithoutEnds() const { return {axis, count - 2, step}; }
};

void CreatePlane(Points& out, const VKMMathPointf& origin, const Row& inner, const Row& outer) {
  for (int j = 0; j < outer.count; ++j) {
    for (int i = 0; i < inner.count; ++i) {
      VKMMathPointf& point = out.emplace_back(origin);
      point[inner.axis] += static_cast<float>(i) * inner.step;
      point[outer.axis] += static_cast<float>(j) * outer.step;
    }
  }
}

// 50 points over 4 by 2 give a root of 5, hence 5 rows of 10. The bounds on the root keep rows and
// columns at 2 or more, and a NaN from a negative depth fails them too.
void CreateGrid(Points& out, int count, const VKMMathPointf& origin, float width, float depth) {
  const double root = std::sqrt(double{static_cast<float>(count) * depth / width});
  if (!IsCount(root, 2, count / 2)) return;
  const int rows = static_cast<int>(root);
  CreatePlane(out, origin, Row::Over(0, count / rows, width), Row::Over(1, rows, depth));
}

void CreateParall(Points& out, int count, const VKMMathPointf& origin,
                  const VKMMathVectorf& edges) {
  // With k points along x and the other edges in proportion, the surface has
  // 2 k^2 products - 4 k sum + 8 points.
  const float depth = edges.y / edges.x;
  const float height = edges.z / edges.x;
  const float sum = depth + 1 + height;
  const float products = depth * height + depth + height;
  // Belongs to the larger root of that formula set equal to `count`. For a cube and 56 points, sum
  // and products are 3, the discriminant is 81 and k is 4.
  const float discriminant = sum * sum - (4 - static_cast<float>(count) * 0.5F) * products;
  if (discriminant < 0) return out.push_back(origin);
  const float k = (static_cast<float>(std::sqrt(double{discriminant})) + sum) / products;
  if (!IsCount(k, 2, count) || !IsCount(k * depth, 2, count) || !IsCount(k * height, 2, count)) {
    return;
  }

  const Row x = Row::Over(0, static_cast<int>(k), edges.x);
  const Row y = Row::Over(1, static_cast<int>(k * depth), edges.y);
  const Row z = Row::Over(2, static_cast<int>(k * height), edges.z);
  const auto from = [&](float dx, float dy, float dz) {
    return origin + VKMMathVectorf(dx, dy, dz);
  };
  // The two z faces keep their borders, the x faces drop the rows at both ends of z, and the y
  // faces also those of x, so no edge point comes twice: 32 + 16 + 8 = 56 for 4 points an edge.
  CreatePlane(out, origin, x, y);
  CreatePlane(out, from(0, 0, edges.z), x, y);
  CreatePlane(out, from(0, 0, z.step), y, z.WithoutEnds());
  CreatePlane(out, from(edges.x, 0, z.step), y, z.WithoutEnds());
  CreatePlane(out, from(x.step, 0, z.step), x.WithoutEnds(), z.WithoutEnds());
  CreatePlane(out, from(x.step, edges.y, z.step), x.WithoutEnds(), z.WithoutEnds());
}

void CreateSphere(Points& out, int count, const VKMMathPointf& centre, float radius) {
  // Latitude and longitude share one step: q rings of 2 q + 2 points, and the poles.
  const double root = std::sqrt(std::max(8.0 * count - 12, 0.0));
  // Solves 2 q^2 + 2 q + 2 = count for q: 26 points give a root of 14, hence 3 rings of 8 and the
  // poles.
  const int rings = std::max((static_cast<int>(root) - 2) / 4, 0);
  const double step = VKMPI / (rings + 1);
  out.push_back(centre - VKMMathVectorf(0, 0, radius));
  for (int j = 1; j <= rings; ++j) {
    const double latitude = -VKMPIBY2 + j * step;
    const double ringRadius = std::cos(latitude) * radius;
    for (int i = 0; i < 2 * rings + 2; ++i) {
      out.emplace_back(centre.x + std::cos(i * step) * ringRadius,
                       centre.y + std::sin(i * step) * ringRadius,
                       centre.z + std::sin(latitude) * radius);
    }
  }
  out.push_back(centre + VKMMathVectorf(0, 0, radius));
}

void CreateCircle(Points& out, int count, const VKMMathPointf& centre, float radius) {
  const double step = VKM2PI / count;
  for (int i = 0; i < count; ++i) {
    out.push_back(centre + VKMMathVectorf(std::cos(i * step), std::sin(i * step), 0) * radius);
  }
}

void CreateCylinder(Points& out, int count, const VKMMathPointf& origin, float radius,
                    float height) {
  if (height < 0 || !IsCount(height + 1, 1, count)) return;
  const int circles = static_cast<int>(height + 1);
  const float rise = height / static_cast<float>(circles);
  for (int c = 0; c < circles; ++c) {
    const VKMMathPointf centre = origin + VKMMathVectorf(0, 0, static_cast<float>(c) * rise);
    CreateCircle(out, count / circles, centre, radius);
  }
}

}  // namespace

VKMZqCloudPrimitivesOper::VKMZqCloudPrimitivesOper(int count, const float* origin) : _count(count) {
  if (origin) _origin = VKMMathPointf(origin);
}

void VKMZqCloudPrimitivesOper::SetDimensions(float first, float second, float third) {
  _dimensions = {first, second, third};
}

void VKMZqCloudPrimitivesOper::Run() {
  _result.clear();
  // Written so that a NaN is refused as well. Only the first dimension is checked here; the
  // creators judge the others.
  if (_count < 1 || !(_dimensions.x > 0)) return;
  _result.reserve(_count);
  switch (_type) {
    case Plane:
      CreateGrid(_result, _count, _origin, _dimensions.x, _dimensions.y);
      break;
    case Box:
      CreateParall(_result, _count, _origin, _dimensions);
      break;
    case Sphere:
      CreateSphere(_result, _count, _origin, _dimensions.x);
      break;
    case Cylinder:
      CreateCylinder(_result, _count, _origin, _dimensions.x, _dimensions.y);
      break;
  }
  // A sphere of one point loses its north pole here, and a huge box what rounding added.
  if (std::ssize(_result) > _count) _result.resize(_count);
  if (!std::ranges::all_of(_result, &VKMMathPointf::IsFinite)) _result.clear();
}

void VKMZqCloudPrimitivesOper::GetResult(float*& points, int& count) const {
  count = static_cast<int>(_result.size());
  if (count == 0) return;
  // An array made here is the caller's to delete[]. One passed in needs room for three floats a
  // point; three times the requested count is enough.
  if (!points) points = new float[3 * _result.size()];
  for (std::size_t i = 0; i < _result.size(); ++i) _result[i].CopyTo(points + 3 * i);
}
