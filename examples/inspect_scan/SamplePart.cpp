/*
 * Makes a bored, flanged part as a mesh and a simulated scan of it. Nominal turns a closed half
 * section about the z axis into rings of points joined by triangles. Scan starts from that mesh,
 * removes the triangles around two spots, then shifts each point by the form errors and after that
 * by noise. The random generator is default-seeded, so each call gives the same scan.
 */
#include "SamplePart.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/math/VKMMathPoint2D.h"

namespace sample {
namespace {

constexpr int kPointsPerCircle = 160;
constexpr double kCircleSpacing = 1.0;
constexpr double kHoleRadius = 3.5;

/// More than any error of the part, and less than the spacing of its points.
constexpr double kFaceMargin = 0.2;

double RadiusOf(const VKMMathPoint& point) { return std::hypot(point.x, point.y); }

/// Half of the section, as (radius, z) counter-clockwise, with a point for each circle of the mesh.
std::vector<VKMMathPoint2D> Profile() {
  const std::vector<VKMMathPoint2D> corners = {
      {kBoreDiameter / 2, 0},
      {kFlangeDiameter / 2, 0},
      {kFlangeDiameter / 2, kFlangeHeight},
      {kBossDiameter / 2, kFlangeHeight},
      {kBossDiameter / 2, kHeight},
      {kBoreDiameter / 2, kHeight},
  };
  std::vector<VKMMathPoint2D> profile;
  for (std::size_t corner = 0; corner < corners.size(); ++corner) {
    const VKMMathPoint2D& from = corners[corner];
    const VKMMathPoint2D& to = corners[(corner + 1) % corners.size()];
    // Rounding up keeps the spacing at or below kCircleSpacing: an edge 7.5 long gets 8 steps of
    // 0.9375. The end of an edge is left to the next edge as its start, so no corner comes twice.
    const double steps = std::ceil((to - from).Norm() / kCircleSpacing);
    for (int step = 0; step < steps; ++step) profile.push_back(Lerp(from, to, step / steps));
  }
  return profile;
}

/// Both form errors have two lobes, which leave the mean diameter and the mean plane as drawn.
VKMMathPoint AsMachined(VKMMathPoint point) {
  // Runs from 1 at 0 and 180 degrees to -1 at 90 and 270, and averages zero around a circle.
  const double lobe = std::cos(2 * std::atan2(point.y, point.x));
  if (IsOnBase(point)) {
    // Grows with the square of the radius, so the full kBaseFlatness, half up and half down, is
    // reached only at the flange's rim.
    point.z += kBaseFlatness / 2 * lobe * vkm::Square(RadiusOf(point) / (kFlangeDiameter / 2));
  }
  if (IsOnBore(point)) {
    point += kBoreCircularity / 2 * lobe * VKMMathVector(point.x, point.y, 0).Normalized();
  }
  return point;
}

/// Up and outwards at once, so that flat and round faces alike are off by up to `kNoise`.
VKMMathPoint AsMeasured(const VKMMathPoint& point, std::mt19937& random) {
  // Maps the generator's range onto -kNoise to kNoise; the factor 2.0 also makes the division one
  // of doubles.
  const double error = kNoise * (2.0 * random() / std::mt19937::max() - 1.0);
  const VKMMathVector outwards = VKMMathVector(point.x, point.y, 0).Normalized();
  return point + error * (outwards + VKMMathVector(0, 0, 1));
}

bool IsMissed(const VKMMathPoint& point) {
  // A quarter of the summed diameters is the mean of the two radii: 80 and 40 would give 30,
  // midway across the flange's ring.
  const VKMMathPoint onFlange((kFlangeDiameter + kBossDiameter) / 4, 0, kFlangeHeight);
  const VKMMathPoint onBoss(0, kBossDiameter / 2, (kFlangeHeight + kHeight) / 2);
  return std::min(point.DistanceTo(onFlange), point.DistanceTo(onBoss)) < kHoleRadius;
}

}  // namespace

vkm::IndexedMesh Nominal() {
  const std::vector<VKMMathPoint2D> profile = Profile();
  const int circles = static_cast<int>(profile.size());
  const auto indexOf = [&](int circle, int turn) {
    // The remainders close the mesh both ways: turn 160 is turn 0 again, and the circle after the
    // last is the first.
    return circle % circles * kPointsPerCircle + turn % kPointsPerCircle;
  };

  vkm::IndexedMesh mesh;
  for (int circle = 0; circle < circles; ++circle) {
    const auto [radius, z] = profile[circle].ToArray();
    for (int turn = 0; turn < kPointsPerCircle; ++turn) {
      const double angle = VKM2PI * turn / kPointsPerCircle;
      mesh.points.emplace_back(radius * std::cos(angle), radius * std::sin(angle), z);
      const int here = indexOf(circle, turn);
      const int opposite = indexOf(circle + 1, turn + 1);
      // With the profile counter-clockwise, this corner order makes the triangles face out of the
      // material.
      mesh.triangles.push_back({here, indexOf(circle, turn + 1), opposite});
      mesh.triangles.push_back({here, opposite, indexOf(circle + 1, turn)});
    }
  }
  return mesh;
}

vkm::IndexedMesh Scan() {
  vkm::IndexedMesh mesh = Nominal();
  // Tested on the nominal points, before any are moved, so errors and noise do not change which
  // triangles are missing.
  std::erase_if(mesh.triangles, [&](const std::array<int, 3>& corners) {
    return std::ranges::any_of(corners, [&](int index) { return IsMissed(mesh.points[index]); });
  });
  std::mt19937 random;
  for (VKMMathPoint& point : mesh.points) point = AsMeasured(AsMachined(point), random);
  return vkm::OnUsedPoints(mesh.points, mesh.triangles);
}

bool IsOnBase(const VKMMathPoint& point) { return point.z < kFaceMargin; }

bool IsOnBore(const VKMMathPoint& point) {
  return RadiusOf(point) < kBoreDiameter / 2 + kFaceMargin;
}

}  // namespace sample
