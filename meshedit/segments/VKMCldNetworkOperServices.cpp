/*
 * Segments a mesh along a network of curves and returns one vertex list and one triangle list per
 * curve. A failure it catches yields false with both outputs null.
 */
#include "VKMCldNetworkOperServices.h"

#include <memory>
#include <new>

#include "meshedit/ScopedNeighbours.h"
#include "platform/meshops/segmentation/VKMPGMSttSegmMeshFromCurvesNetwork.h"

unsigned char VKMCldNetworkOperServices::MeshSegmentation(
    VKMGeoFactory* factory, VKMTopData* data, VKMCldPolygon* mesh, VKMListPtrVKMBody& curves,
    const unsigned char& flag, VKMRawCollint*& vertices, VKMRawCollint*& triangles) {
  constexpr int kFlaggedMode = 2;
  vertices = triangles = nullptr;
  if (!factory || !data || !mesh || curves.IsEmpty()) return false;

  const vkm::ScopedNeighbours neighbours(*mesh);
  try {
    const std::unique_ptr<VKMPGMSttSegmMeshFromCurvesNetwork> segmentation(
        VKMPGMCreateSttSegmMeshFromCurvesNetwork(factory, data, mesh, curves));
    if (flag) {
      segmentation->SetMode(kFlaggedMode);
      segmentation->SetOptions(1, 1);
    }
    if (segmentation->Run() != 0) return false;

    // Lists are numbered from 1 like the curves, so slot 0 stays default-constructed: three curves
    // take four slots.
    auto vertexLists = std::make_unique<VKMRawCollint[]>(curves.Size() + 1);
    auto triangleLists = std::make_unique<VKMRawCollint[]>(curves.Size() + 1);
    for (int curve = 1; curve <= curves.Size(); ++curve) {
      vertexLists[curve] = segmentation->GetVertices(curve);
      triangleLists[curve] = segmentation->GetTriangles(curve);
    }
    // Released only once both arrays are filled, so a throw above leaves the outputs null. From
    // here the caller owns them and frees them with delete[].
    vertices = vertexLists.release();
    triangles = triangleLists.release();
    return true;
  } catch (const VKMError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}
