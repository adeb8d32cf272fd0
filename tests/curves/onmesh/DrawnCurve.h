#pragma once

#include <cstdlib>
#include <vector>

#include "VKMCldCurveOnMesh.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {

using Points = std::vector<VKMMathPoint>;

/// Takes over an array that a curve has handed out.
inline Points Taken(double* xyz, int count) {
  Points points = PointsOf(xyz, count);
  std::free(xyz);
  return points;
}

/// A curve on a mesh, with values in place of arrays.
class DrawnCurve : public VKMCldCurveOnMesh {
public:
  DrawnCurve(VKMCldPolygon* mesh, const Points& points, const VKMMathVector& view,
             VKMCldCurvePointContinuity inner = kTangent)
      : _view(view) {
    SetMesh(mesh);
    for (const VKMMathPoint& point : points)
      AddPoint(point.ToArray().data(), view.ToArray().data());
    for (int i = 2; i < GetNbPoints(); ++i) SetContinuity(i, inner);
  }

  void RestoreViews() {
    for (int i = 1; i <= GetNbPoints(); ++i) SetViewDir(i, _view.ToArray().data());
  }
  VKMMathPoint Point(int index, bool isOnMesh = true) {
    return Read<VKMMathPoint>([&](double* xyz) { return GetCoords(index, xyz, isOnMesh); });
  }
  VKMMathVector View(int index) {
    return Read<VKMMathVector>([&](double* xyz) { return GetViewDir(index, xyz); });
  }
  VKMMathVector After(int index) {
    return Read<VKMMathVector>([&](double* xyz) { return GetTangenteAfter(index, xyz); });
  }
  VKMMathVector Before(int index) {
    return Read<VKMMathVector>([&](double* xyz) { return GetTangenteBefore(index, xyz); });
  }
  Points Stroke(int first, int last) {
    double* xyz = nullptr;
    const int count = GetPointsOnMesh(first, last, &xyz);
    return Taken(xyz, count);
  }
  Points Samples(int first, int last) {
    double* xyz = nullptr;
    const int count = GetPointsOnCubic(first, last, &xyz);
    return Taken(xyz, count);
  }
  Points RunAndSample() {
    Run();
    return Samples(1, GetNbPoints());
  }

private:
  template <class Value>
  static Value Read(const auto& query) {
    double xyz[3] = {};
    EXPECT_TRUE(query(xyz));
    return Value(xyz);
  }

  VKMMathVector _view;
};

/// A tilted sphere with edges of about 1, and five points 30 degrees apart on a great circle.
class SphereScene : public testing::Test {
protected:
  static constexpr double kRadius = 50;

  /// The circle's plane holds the view, and follows no line of the mesh.
  static VKMMathPoint OnCircle(double degrees, double aside = 0) {
    const double angle = degrees / VKMRadianToDegree;
    const VKMMathVector local(kRadius * std::sin(angle), aside, kRadius * std::cos(angle));
    return VKMMathPoint(kSkewMotion * local);
  }
  static Points FivePoints() {
    return {OnCircle(-60), OnCircle(-30), OnCircle(0), OnCircle(30), OnCircle(60)};
  }

  const ScopedFactory factory;
  VKMCldPolygon* const mesh = MakeMesh(factory, IcosphereMesh(kRadius, 6));
  const VKMMathVector view = kSkewMotion * VKMMathVector(0, 0, -1);
};

/// A grid of 20 by 20 unit cells in the plane z = 0, seen from above.
class GridScene : public testing::Test {
protected:
  const ScopedFactory factory;
  VKMCldPolygon* const mesh = MakeMesh(factory, GridMesh(20, 20));
  const VKMMathVector down{0, 0, -1};
  const Points zigzag{{2.3, 2.6, 0}, {6.4, 8.1, 0}, {10.7, 3.2, 0}, {14.2, 9.6, 0}, {17.8, 5.1, 0}};
};

}  // namespace vkm::test
