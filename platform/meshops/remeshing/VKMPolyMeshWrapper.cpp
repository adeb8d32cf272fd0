#include "platform/meshops/remeshing/VKMPolyMeshWrapper.h"

#include <utility>

#include "platform/meshops/cgal/AlphaWrap.h"
#include "platform/meshops/internal/MeshExchange.h"
#include "platform/poly/OwnOrder.h"

namespace {

/// The soup as it is wrapped: in its own frame, its triangles in the order of their places there,
/// each from its least corner, on points numbered as they first appear. The wrap grows from a box
/// along its axes and meets the triangles in their order, so nothing of it then depends on the
/// pose, the order of the faces, their first corners, their winding or the numbers of the points.
vkm::IndexedMesh InOwnOrder(const vkm::IndexedMesh& soup, const vkm::OwnFrame& frame) {
  std::vector<VKMMathPoint> places;
  places.reserve(soup.points.size());
  for (const VKMMathPoint& point : soup.points) places.push_back(frame.fromWorld * point);
  std::vector<vkm::TriangleCorners> triangles;
  triangles.reserve(soup.triangles.size());
  for (const vkm::PlacedTriangle& placed : vkm::OrderByPlace(places, soup.triangles)) {
    triangles.push_back(placed.corners);
  }
  const std::vector<int> numberOf =
      vkm::NumbersByFirstUse(triangles, static_cast<int>(places.size()));
  vkm::IndexedMesh own;
  for (int point = 0; point < std::ssize(places); ++point) {
    if (numberOf[point] < 0) continue;
    if (numberOf[point] >= std::ssize(own.points)) own.points.resize(numberOf[point] + 1);
    own.points[numberOf[point]] = places[point];
  }
  for (vkm::TriangleCorners& corners : triangles) {
    for (int& corner : corners) corner = numberOf[corner];
  }
  own.triangles = std::move(triangles);
  return own;
}

}  // namespace

HRESULT VKMPolyMeshWrapper::Run() {
  using namespace vkm;
  constexpr double kSizePerOffset = 30.0;
  const std::optional<IndexedMesh> soup = _input ? WeldedSurface(*_input) : std::nullopt;
  if (!soup || soup->triangles.empty() || !IsFeasibleEdgeLength(*soup, _meshSize)) {
    return E_INVALIDARG;
  }
  const OwnFrame frame = FindOwnFrame(soup->points);
  const IndexedMesh own = InOwnOrder(*soup, frame);
  auto wrap =
      AlphaWrap(ToCoordinates(own.points), own.triangles, _meshSize, _meshSize / kSizePerOffset);
  if (!wrap) return E_FAIL;
  std::vector<VKMMathPoint> points = ToPoints(wrap->points);
  for (VKMMathPoint& point : points) point = frame.toWorld * point;
  ReplaceContents(_output, {std::move(points), std::move(wrap->triangles)});
  return S_OK;
}

std::unique_ptr<VKMPolyMeshWrapper> VKMCreateVKMPolyMeshWrapper(VKMSoftwareConfiguration*,
                                                                const VKMTolerance&,
                                                                const VKMIPolyMesh* input,
                                                                VKMIPolyMesh& output,
                                                                double meshSize) {
  return std::make_unique<VKMPolyMeshWrapper>(input, output, meshSize);
}
