/*
 * Sums the distances from the queries to a triangle mesh with Embree's point query. Embree calls
 * back for triangles within the query's radius; the callback measures the distance and shrinks the
 * radius whenever it finds a nearer one. The radius that remains is the distance. Coordinates and
 * distances are floats, and only the sum is a double.
 */
#include <embree3/rtcore.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <limits>
#include <memory>

#include "benchmarks/peers/NearestPoints.h"

namespace vkm::bench {
namespace {

using Vector = Eigen::Vector3f;

// What the callback needs to look up a triangle. It owns neither array: the points lie in Embree's
// vertex buffer, the triangles with the caller.
struct Mesh {
  const Vector* points;
  Triangles triangles;
};

/// Embree only walks its tree and leaves the distance to a triangle to its caller. This one is in
/// floats and has no care for degenerate triangles, to give the peer its best time.
float SquareDistance(const Vector& query, const std::array<Vector, 3>& corners) {
  const Vector normal = (corners[1] - corners[0]).cross(corners[2] - corners[0]);
  const Vector offset = query - corners[0];
  constexpr float kNone = std::numeric_limits<float>::infinity();
  float toEdges = kNone;
  for (int side = 0; side < 3; ++side) {
    const Vector edge = corners[(side + 1) % 3] - corners[side];
    const Vector fromStart = query - corners[side];
    // Positive means that the query lies on the inner side of this edge, which then cannot be
    // nearest. For corners (0,0), (1,0), (0,1) and the query (0.5,-1), only the first edge is
    // measured, and the answer is 1.
    if (edge.cross(fromStart).dot(normal) > 0.0f) continue;
    const float ratio = std::clamp(fromStart.dot(edge) / edge.squaredNorm(), 0.0f, 1.0f);
    toEdges = std::min(toEdges, (fromStart - ratio * edge).squaredNorm());
  }
  // No edge was measured, so the query projects into the triangle and its height counts. The
  // normal is not of unit length, hence the division by its square.
  const float height = offset.dot(normal);
  return toEdges < kNone ? toEdges : height * height / normal.squaredNorm();
}

// Answers true only if it changed the radius, which tells Embree to narrow its search.
bool ShrinkRadius(RTCPointQueryFunctionArguments* arguments) {
  const Mesh& mesh = *static_cast<const Mesh*>(arguments->userPtr);
  RTCPointQuery& query = *arguments->query;
  const auto& [a, b, c] = mesh.triangles[arguments->primID];
  const float square =
      SquareDistance({query.x, query.y, query.z}, {mesh.points[a], mesh.points[b], mesh.points[c]});
  // Negated so that a NaN, as from a triangle shrunk to a point, is turned down too.
  if (!(square < query.radius * query.radius)) return false;
  query.radius = std::sqrt(square);
  return true;
}

}  // namespace

double EmbreeDistanceSum(Triples points, Triangles triangles, Triples queries) {
  // Made on the first call and kept for later ones, while scene and geometry are made in each
  // call.
  static const std::unique_ptr<RTCDeviceTy, decltype(&rtcReleaseDevice)> device(
      rtcNewDevice("threads=1"), rtcReleaseDevice);
  const std::unique_ptr<RTCSceneTy, decltype(&rtcReleaseScene)> scene(rtcNewScene(device.get()),
                                                                      rtcReleaseScene);
  const std::unique_ptr<RTCGeometryTy, decltype(&rtcReleaseGeometry)> geometry(
      rtcNewGeometry(device.get(), RTC_GEOMETRY_TYPE_TRIANGLE), rtcReleaseGeometry);
  const auto toVector = [](const std::array<double, 3>& xyz) -> Vector {
    return Eigen::Vector3d(xyz.data()).cast<float>();
  };

  auto* const vertices = static_cast<Vector*>(rtcSetNewGeometryBuffer(
      geometry.get(), RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, sizeof(Vector), points.size()));
  std::ranges::transform(points, vertices, toVector);
  // Embree reads the caller's triangles in place, so they must outlive the scene.
  rtcSetSharedGeometryBuffer(geometry.get(), RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                             triangles.data(), 0, sizeof(triangles[0]), triangles.size());
  // The geometry must be committed before the scene, whose commit builds the tree.
  rtcCommitGeometry(geometry.get());
  rtcAttachGeometry(scene.get(), geometry.get());
  rtcCommitScene(scene.get());

  Mesh mesh{vertices, triangles};
  double sum = 0.0;
  for (const auto& xyz : queries) {
    const Vector point = toVector(xyz);
    // The infinite radius lets the first triangle count however far it is. It also stays infinite
    // if there are no triangles.
    RTCPointQuery query{point.x(), point.y(), point.z(), 0.0f,
                        std::numeric_limits<float>::infinity()};
    RTCPointQueryContext context;
    rtcInitPointQueryContext(&context);
    rtcPointQuery(scene.get(), &query, &context, ShrinkRadius, &mesh);
    sum += query.radius;
  }
  return sum;
}

}  // namespace vkm::bench
