/*
 * Compares two poly meshes behind an interface whose implementation is private to these lines, so
 * NewOper is the way to get one. SetMesh_Data wraps both meshes in projection adapters and must
 * load a pair before the face and distance queries are asked. Those pass straight through to the
 * platform's comparison and return its codes and output arrays unchanged.
 */
#include "VKMMshQuickLightCompareOper.h"

#include "meshedit/comparison/MeshComparison.h"
#include "meshedit/facades/VKMMshProjectionMeshAdapter.h"

namespace {

class VKMMshQuickLightCompareOperImpl final : public VKMMshQuickLightCompareOper {
public:
  int SetMesh_Data(VKMIPolyMesh* reference, double referenceTolerance, VKMIPolyMesh* source,
                   double sourceTolerance) override {
    // A null mesh gives 1 before anything is replaced, so an earlier pair, if there is one,
    // remains the one that queries use.
    return _comparison.SetMeshes(reference, referenceTolerance, source, sourceTolerance);
  }
  int GetDiferentiateFaces(VKMRawCollint& referenceTriangles,
                           VKMRawCollint& sourceTriangles) override {
    return _comparison.Queries().GetDiferentiateFaces(referenceTriangles, sourceTriangles);
  }
  int GetDistance_Src_Ref(double threshold, int& pointCount, float*& distances, float*& vectors,
                          int& farPointCount, int*& farPoints, int& farTriangleCount,
                          int*& farTriangles) override {
    return _comparison.Queries().GetDistance_Src_Ref(threshold, pointCount, distances, vectors,
                                                     farPointCount, farPoints, farTriangleCount,
                                                     farTriangles);
  }
  int GetDistance_Ref_Src(double threshold, int& pointCount, float*& distances, float*& vectors,
                          int& farPointCount, int*& farPoints, int& farTriangleCount,
                          int*& farTriangles) override {
    return _comparison.Queries().GetDistance_Ref_Src(threshold, pointCount, distances, vectors,
                                                     farPointCount, farPoints, farTriangleCount,
                                                     farTriangles);
  }

private:
  vkm::MeshComparison<VKMMshProjectionMeshAdapter> _comparison;
};

}  // namespace

VKMMshQuickLightCompareOper* VKMMshQuickLightCompareOper::NewOper() {
  // The caller receives the only pointer to the new object; nothing here keeps or deletes it.
  return new VKMMshQuickLightCompareOperImpl;
}

VKMMshQuickLightCompareOper::~VKMMshQuickLightCompareOper() = default;
