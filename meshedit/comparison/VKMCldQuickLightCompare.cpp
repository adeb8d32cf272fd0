/*
 * Compares two cloud meshes by passing each call to a comparison object held behind a pointer.
 * SetMesh_Data wraps both polygons in projection adapters and loads them; the face and distance
 * queries then work on that pair, so it has to come first. Copies do not share the comparison:
 * each loads the same meshes into one of its own.
 */
#include "VKMCldQuickLightCompare.h"

#include "meshedit/comparison/MeshComparison.h"
#include "toolbox/mesh/VKMCldPolygonMeshAdapter.h"

struct VKMCldQuickLightCompare::Comparison : vkm::MeshComparison<VKMCldProjectionMeshAdapter> {};

VKMCldQuickLightCompare::VKMCldQuickLightCompare() : _comparison(std::make_unique<Comparison>()) {}

VKMCldQuickLightCompare::VKMCldQuickLightCompare(const VKMCldQuickLightCompare& other)
    : _comparison(std::make_unique<Comparison>(*other._comparison)) {}

VKMCldQuickLightCompare& VKMCldQuickLightCompare::operator=(const VKMCldQuickLightCompare& other) {
  // The new comparison is complete before the old one is released, so assigning an object to
  // itself works, and a throw while copying leaves the target as it was.
  _comparison = std::make_unique<Comparison>(*other._comparison);
  return *this;
}

// Defaulted here, where Comparison is a complete type, since deleting through a std::unique_ptr
// needs that.
VKMCldQuickLightCompare::~VKMCldQuickLightCompare() = default;

int VKMCldQuickLightCompare::SetMesh_Data(VKMCldPolygon* reference, double referenceTolerance,
                                          VKMCldPolygon* source, double sourceTolerance) {
  // Gives 1 when either mesh is null, and the pair from an earlier call then stays loaded;
  // otherwise the platform's own code comes back.
  return _comparison->SetMeshes(reference, referenceTolerance, source, sourceTolerance);
}

int VKMCldQuickLightCompare::GetDiferentiateFaces(VKMRawCollint& referenceTriangles,
                                                  VKMRawCollint& sourceTriangles) {
  return _comparison->Queries().GetDiferentiateFaces(referenceTriangles, sourceTriangles);
}

int VKMCldQuickLightCompare::GetDistance_Src_Ref(double threshold, int& pointCount,
                                                 float*& distances, float*& vectors,
                                                 int& farPointCount, int*& farPoints,
                                                 int& farTriangleCount, int*& farTriangles) {
  return _comparison->Queries().GetDistance_Src_Ref(threshold, pointCount, distances, vectors,
                                                    farPointCount, farPoints, farTriangleCount,
                                                    farTriangles);
}

int VKMCldQuickLightCompare::GetDistance_Ref_Src(double threshold, int& pointCount,
                                                 float*& distances, float*& vectors,
                                                 int& farPointCount, int*& farPoints,
                                                 int& farTriangleCount, int*& farTriangles) {
  return _comparison->Queries().GetDistance_Ref_Src(threshold, pointCount, distances, vectors,
                                                    farPointCount, farPoints, farTriangleCount,
                                                    farTriangles);
}
