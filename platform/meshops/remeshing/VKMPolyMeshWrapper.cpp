#include "platform/meshops/remeshing/VKMPolyMeshWrapper.h"

#include <utility>

#include "platform/meshops/cgal/AlphaWrap.h"
#include "platform/meshops/internal/MeshExchange.h"

HRESULT VKMPolyMeshWrapper::Run() {
  using namespace vkm;
  constexpr double kSizePerOffset = 30.0;
  const std::optional<IndexedMesh> soup = _input ? WeldedSurface(*_input) : std::nullopt;
  if (!soup || soup->triangles.empty() || !IsFeasibleEdgeLength(*soup, _meshSize)) {
    return E_INVALIDARG;
  }
  auto wrap = AlphaWrap(ToCoordinates(soup->points), soup->triangles, _meshSize,
                        _meshSize / kSizePerOffset);
  if (!wrap) return E_FAIL;
  ReplaceContents(_output, {ToPoints(wrap->points), std::move(wrap->triangles)});
  return S_OK;
}

std::unique_ptr<VKMPolyMeshWrapper> VKMCreateVKMPolyMeshWrapper(VKMSoftwareConfiguration*,
                                                                const VKMTolerance&,
                                                                const VKMIPolyMesh* input,
                                                                VKMIPolyMesh& output,
                                                                double meshSize) {
  return std::make_unique<VKMPolyMeshWrapper>(input, output, meshSize);
}
