#include "meshedit/holes/ContourCap.h"

#include "meshedit/holes/FlatMesh.h"
#include "platform/base/VKMMap.h"
#include "platform/cloud/projection/VKMCldProjectionOnTriangle.h"
#include "platform/cloud/projection/VKMPolyProjectionOper.h"
#include "platform/poly/VKMPolyGeoUtil.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "toolbox/projection/CubicPatch.h"

namespace vkm::holes {
namespace {

constexpr int kSubdivisionLevels = 2;
/// The length of an edge's Bezier handles, as a share of its chord.
constexpr double kHandleRatio = 0.333333;
constexpr double kLargestMiss = 1e-6;
/// A chord that leans from a normal by less than this many radians lies along it: what is left of
/// it across the normal is rounding of positions far from the origin.
constexpr double kAlongNormal = 1e-8;

/// The middle of the cubic edge that leaves both ends square to their normals. The normals of a
/// second subdivision are means, shorter than 1, and are used as they are.
VKMMathPoint CurvedMidpoint(const VKMMathPoint& start, const VKMMathPoint& end,
                            const VKMMathVector& startNormal, const VKMMathVector& endNormal) {
  const VKMMathVector chord = end - start;
  const auto handle = [&](const VKMMathVector& normal) {
    // Of a chord along the normal, as a diameter of a round hole in a tube, only rounding noise is
    // left, which has no direction: that end stays straight.
    const VKMMathVector tangent = chord - Dot(chord, normal) * normal;
    if (tangent.Norm() <= kAlongNormal * chord.Norm()) return VKMMathVector();
    return tangent.Normalized() * (chord.Norm() * kHandleRatio);
  };
  constexpr double kHandleWeight = 3.0 / 8;
  return Midpoint(start, end) + kHandleWeight * (handle(startNormal) - handle(endNormal));
}

/// Splits each triangle in four, at each level. The edges stay straight without `normals`.
IndexedMesh LOD_PolyMesh(IndexedMesh mesh, std::vector<VKMMathVector> normals = {}) {
  for (int level = 0; level < kSubdivisionLevels; ++level) {
    VKMMap<MeshEdge, int> midpoints;
    const auto midpoint = [&](int from, int to) {
      const MeshEdge edge{std::min(from, to), std::max(from, to)};
      if (midpoints.Insert(edge, static_cast<int>(mesh.points.size()))) {
        const VKMMathPoint start = mesh.points[from];
        const VKMMathPoint end = mesh.points[to];
        if (normals.empty()) {
          mesh.points.push_back(Midpoint(start, end));
        } else {
          mesh.points.push_back(CurvedMidpoint(start, end, normals[from], normals[to]));
          normals.push_back((normals[from] + normals[to]) / 2);
        }
      }
      return midpoints[edge];
    };
    for (const auto& [a, b, c] : std::exchange(mesh.triangles, {})) {
      const int ab = midpoint(a, b);
      const int bc = midpoint(b, c);
      const int ca = midpoint(c, a);
      mesh.triangles.insert(mesh.triangles.end(),
                            {{a, ab, ca}, {b, bc, ab}, {c, ca, bc}, {ab, bc, ca}});
    }
  }
  return mesh;
}

std::optional<std::vector<VKMMathVector>> VertexNormals(const VKMIPolyMesh& mesh,
                                                        std::span<const int> vertices) {
  std::vector<VKMMathVector> normals;
  for (const int vertex : vertices) {
    if (FAILED(VKMPolyGeoUtil(mesh).GetVertexNormal(vertex, normals.emplace_back()))) {
      return std::nullopt;
    }
  }
  return normals;
}

/// The normals of the cap's vertices in space, each computed once.
class CapNormals {
public:
  explicit CapNormals(const VKMIPolyMesh& curved)
      : _curved(curved), _normals(curved.GetNbVertices() + 1) {}

  std::optional<std::array<VKMMathVector, 3>> Of(const TriangleCorners& corners) {
    std::array<VKMMathVector, 3> normals;
    for (int corner = 0; corner < 3; ++corner) {
      std::optional<VKMMathVector>& normal = _normals[corners[corner]];
      if (!normal) {
        const auto one = VertexNormals(_curved, std::span(&corners[corner], 1));
        if (!one) return std::nullopt;
        normal = (*one)[0];
      }
      normals[corner] = *normal;
    }
    return normals;
  }

private:
  const VKMIPolyMesh& _curved;
  std::vector<std::optional<VKMMathVector>> _normals;
};

std::optional<LiftedPoint> Lift(const ContourCap& cap, CapNormals& capNormals, int triangle,
                                const VKMMathPoint& point, bool curving) {
  const auto [a, b, c] = cap.flat->Store().CornerPositions(triangle);
  VKMMathPoint foot;
  std::array<double, 3> weights{};
  if (!VKMCldProjectionOnTriangle(a, b, c).Project(point, foot, weights) ||
      foot.DistanceTo(point) > kLargestMiss) {
    return std::nullopt;
  }
  const auto normals = capNormals.Of(cap.curved->GetTriangleVertices(triangle));
  if (!normals) return std::nullopt;

  const std::array<VKMMathPoint, 3> corners = cap.curved->Store().CornerPositions(triangle);
  VKMMathPoint flat;
  for (int corner = 0; corner < 3; ++corner) flat += weights[corner] * corners[corner].AsVector();
  const VKMMathPoint lifted =
      curving ? CubicPatch(corners, {(*normals)[0], (*normals)[1], (*normals)[2]}).Eval(weights)
              : flat;
  if (!lifted.IsFinite()) return std::nullopt;
  return LiftedPoint{flat, lifted};
}

}  // namespace

std::optional<ContourCap> Mailler_Sub_Trou(std::span<const VKMMathPoint2D> contour,
                                           std::span<const VKMMathPoint> boundary,
                                           std::vector<VKMMathVector> normals, bool curving) {
  const VKMRawCollint numbers = FirstNumbers(static_cast<int>(contour.size()));
  VKMMeshContourPlan triangulator(contour, numbers);
  if (triangulator.Triangulate() != VKMMeshContourPlan::kDone ||
      triangulator.GetNbPoints() != numbers.Size()) {
    return std::nullopt;
  }
  const IndexedMesh flat = FlatMesh(triangulator);
  const IndexedMesh inSpace{{boundary.begin(), boundary.end()}, flat.triangles};

  if (normals.size() != boundary.size()) {
    auto ownNormals = VertexNormals(*MakePolyMesh(inSpace), numbers);
    if (!ownNormals) return std::nullopt;
    normals = std::move(*ownNormals);
  }
  if (!curving) normals.clear();
  return ContourCap{MakePolyMesh(LOD_PolyMesh(flat)),
                    MakePolyMesh(LOD_PolyMesh(inSpace, std::move(normals)))};
}

std::optional<std::vector<LiftedPoint>> Remonter3D(const ContourCap& cap,
                                                   std::span<const VKMMathPoint> flatPoints,
                                                   bool curving) {
  std::vector<LiftedPoint> places;
  if (flatPoints.empty()) return places;
  const auto projector = VKMPolyProjectionOper::NewOperator();
  if (!projector->LoadTargets({cap.flat.Get()})) return std::nullopt;
  projector->SetProjectionMode(VKMCloudProjection::kNearest);
  CapNormals capNormals(*cap.curved);
  for (const VKMMathPoint& point : flatPoints) {
    if (!projector->Run(point)) return std::nullopt;
    int corner = 0, triangle = 0, kind = 0;
    projector->GetInfos(corner, triangle, kind);
    const std::optional<LiftedPoint> place = Lift(cap, capNormals, triangle, point, curving);
    if (!place) return std::nullopt;
    places.push_back(*place);
  }
  return places;
}

}  // namespace vkm::holes
