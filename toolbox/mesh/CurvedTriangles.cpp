// G. M. Nielson, "A transfinite, visually continuous, triangular interpolant", 1987, with the three
// side-vertex patches blended by their plain mean.

#include <array>
#include <optional>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/math/VKMMathLine.h"

namespace {

using Floats = std::array<float, 3>;

// Parameters closer than this to an end, or beyond it, give the end itself, so the corners of a
// triangle stay exactly in place.
constexpr double kStartParameter = 1e-5;
constexpr double kEndParameter = 0.99999;
// A squared distance: points less than 1e-6 apart count as the same.
constexpr double kSameSquareDistance = 1e-12;

/// Where the ray from `apex` through `point` crosses the edge from `start` to `end`.
std::optional<Floats> CrossingWithEdge(const float apex[3], const float point[3],
                                       const float start[3], const float end[3]) {
  constexpr double kRayLength = 1e6;  // in distances from the apex to the point
  constexpr double kGap = 0.001;
  const VKMMathLine ray{VKMMathPoint(apex), VKMMathPoint(point)};
  const VKMMathLine edge{VKMMathPoint(start), VKMMathPoint(end)};
  double onEdge = 0.0;
  double onRay = 0.0;
  if (!ray.Intersect(edge, 0.0, 1.0, 0.0, kRayLength, kGap, onEdge, onRay)) return std::nullopt;
  return edge.EvalPoint(onEdge).ToArray<float>();
}

/// Calls `correct` with the three corners of a triangle, then their three normals.
template <class Correct>
void WithCornersAndNormals(const VKMCldPolygon& mesh, int triangle, const Correct& correct) {
  const auto [a, b, c] = mesh.GetCorners(triangle);
  const auto point = [&](int vertex) { return mesh.GetPointAt(vertex).ToArray<float>(); };
  const auto normal = [&](int vertex) { return mesh.GetVertexNormal(vertex).ToArray<float>(); };
  // The arrays are temporaries that live until this call returns, so `correct` may read through
  // the pointers but must not keep them.
  correct(point(a).data(), point(b).data(), point(c).data(), normal(a).data(), normal(b).data(),
          normal(c).data());
}

}  // namespace

// Evaluates a cubic Bezier curve from `a` to `b` whose inner poles lie a third of the chord away,
// after the chord is flattened into the tangent plane at each end. With a = (0, 0, 0), b = (2, 0,
// 0) and normals (-0.6, 0, 0.8) and (0.6, 0, 0.8), the inner poles are at height 0.32 and
// parameter 0.5 gives (1, 0, 0.24).
void VKMCldPolygonServices::CorrectionPointOnSegment(const float a[3], const float b[3],
                                                     const float normalA[3], const float normalB[3],
                                                     const double& parameter, float out[3]) {
  const VKMMathVectorf start(a);
  const VKMMathVectorf end(b);
  if (parameter > kEndParameter) return end.CopyTo(out);
  if (parameter < kStartParameter) return start.CopyTo(out);

  const VKMMathVectorf chord = end - start;
  const auto tangentSquareTo = [&](const float xyz[3]) {
    const VKMMathVectorf normal(xyz);
    // This takes out the whole normal part only when the normal has unit length; another length
    // would tilt the curve out of the tangent plane.
    return (chord - Dot(chord, normal) * normal).ToDouble();
  };
  const VKMMathVector secondPole = start.ToDouble() + tangentSquareTo(normalA) / 3;
  const VKMMathVector thirdPole = end.ToDouble() - tangentSquareTo(normalB) / 3;
  const double rest = 1.0 - parameter;
  const VKMMathVector onCubic =
      vkm::Square(rest) * (rest * start.ToDouble() + 3 * parameter * secondPole) +
      vkm::Square(parameter) * (3 * rest * thirdPole + parameter * end.ToDouble());
  onCubic.CopyTo(out);
}

// Builds one side-vertex patch: the ray from the apex through the point meets the opposite edge,
// that crossing is moved onto the curved edge, and a second cubic joins the apex to it. For the
// centroid of a triangle, `alongEdge` is 0.5 and `alongRay` 2/3. The point must not coincide with
// the apex.
void VKMCldPolygonServices::CorrectionPointOnPolygonWithoutTest(
    const float apex[3], const float start[3], const float end[3], const float apexNormal[3],
    const float startNormal[3], const float endNormal[3], const float point[3], float out[3]) {
  const std::optional<Floats> crossing = CrossingWithEdge(apex, point, start, end);
  if (!crossing) return VKMMathPointf(point).CopyTo(out);

  const double alongRay = GetBarycentricCoordinates(point, apex, crossing->data());
  const double alongEdge = GetBarycentricCoordinates(crossing->data(), start, end);
  // The mean of two unit normals is shorter than 1, and the cubic needs a unit normal at this end
  // too.
  const Floats normal = Lerp(VKMMathVectorf(startNormal), VKMMathVectorf(endNormal), alongEdge)
                            .Normalized()
                            .ToArray();
  float onCurvedEdge[3];
  CorrectionPointOnSegment(start, end, startNormal, endNormal, alongEdge, onCurvedEdge);
  CorrectionPointOnSegment(apex, onCurvedEdge, apexNormal, normal.data(), alongRay, out);
}

// Corners and sides are settled first, by a single curve; only a point inside goes through the
// three patches. On a side the result depends on nothing but its two ends and their normals, so
// triangles that share the side and its normals follow the same curve.
void VKMCldPolygonServices::CorrectionPointOnPolygon(const float a[3], const float b[3],
                                                     const float c[3], const float normalA[3],
                                                     const float normalB[3], const float normalC[3],
                                                     const float point[3], float out[3]) {
  const auto coincide = [](const float* first, const float* second) {
    return SquareDistance(first, second) < kSameSquareDistance;
  };
  const auto followEdge = [&](const float* start, const float* end, const float* startNormal,
                              const float* endNormal) {
    CorrectionPointOnSegment(start, end, startNormal, endNormal,
                             GetBarycentricCoordinates(point, start, end), out);
  };

  if (coincide(point, a)) return VKMMathPointf(a).CopyTo(out);
  const std::optional<Floats> crossing = CrossingWithEdge(a, point, b, c);
  if (!crossing) return VKMMathPointf(point).CopyTo(out);
  // A ray from `a` that leaves through `b` means the point is on side ab; through `c`, on side ac.
  // A crossing at the point itself puts it on bc.
  if (coincide(crossing->data(), b)) return followEdge(a, b, normalA, normalB);
  if (coincide(crossing->data(), point)) return followEdge(b, c, normalB, normalC);
  if (coincide(crossing->data(), c)) return followEdge(a, c, normalA, normalC);

  float fromA[3], fromB[3], fromC[3];
  // Each corner is the apex once, and the normals must be permuted in step with the corners.
  CorrectionPointOnPolygonWithoutTest(a, b, c, normalA, normalB, normalC, point, fromA);
  CorrectionPointOnPolygonWithoutTest(c, a, b, normalC, normalA, normalB, point, fromC);
  CorrectionPointOnPolygonWithoutTest(b, c, a, normalB, normalC, normalA, point, fromB);
  Centroid(VKMMathPointf(fromA), VKMMathPointf(fromC), VKMMathPointf(fromB)).CopyTo(out);
}

void VKMCldPolygonServices::CorrectionPointOnPolygon(const float a[3], const float b[3],
                                                     const float c[3], const float normalA[3],
                                                     const float normalB[3], const float normalC[3],
                                                     double weightA, double weightB, float out[3]) {
  // The weight of `c` is what the other two leave: 0.2 and 0.3 give it 0.5.
  const VKMMathVector point = weightA * VKMMathVector(a) + weightB * VKMMathVector(b) +
                              (1.0 - weightA - weightB) * VKMMathVector(c);
  CorrectionPointOnPolygon(a, b, c, normalA, normalB, normalC, point.ToArray<float>().data(), out);
}

void VKMCldPolygonServices::CorrectionPointOnPolygon(VKMCldPolygon* mesh, int triangle,
                                                     double weightA, double weightB, float out[3]) {
  // There is no input point to hand back here, so a default point is written; the overload that
  // takes a point returns that point instead.
  if (!mesh || !mesh->IsTriangleValid(triangle)) return VKMMathPointf().CopyTo(out);
  // The pack holds six pointers, corners before normals; the arguments after it select the
  // overload.
  WithCornersAndNormals(*mesh, triangle, [&](const auto*... data) {
    CorrectionPointOnPolygon(data..., weightA, weightB, out);
  });
}

void VKMCldPolygonServices::CorrectionPointOnPolygon(VKMCldPolygon* mesh, int triangle,
                                                     const float point[3], float out[3]) {
  if (!mesh || !mesh->IsTriangleValid(triangle)) return VKMMathPointf(point).CopyTo(out);
  WithCornersAndNormals(
      *mesh, triangle, [&](const auto*... data) { CorrectionPointOnPolygon(data..., point, out); });
}
