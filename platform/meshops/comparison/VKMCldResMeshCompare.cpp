/*
 * Projects the points of one set of meshes onto the triangles of another and gathers the
 * distances, the vectors and the numbers of what lies too far. `SetMeshes` builds one `Side` per
 * set, and a query sends the points of one through the projection engine of the other, so both
 * must have loaded. A measurement is either complete or absent, which is why a failed query leaves
 * its outputs untouched.
 */
#include "platform/meshops/comparison/VKMCldResMeshCompare.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/base/NewArray.h"

namespace {

constexpr int kDone = 0;
constexpr int kNotDone = 1;

// Point number n has its distance at index n - 1 and its vector from index 3(n - 1), holes
// included. The far numbers start from 1.
struct Deviations {
  std::vector<float> distances;
  std::vector<float> vectors;
  std::vector<int> farPoints;
  std::vector<int> farTriangles;
};

int HandOutAll(const std::optional<Deviations>& deviations, int& pointCount, float*& distances,
               float*& vectors, int& farPointCount, int*& farPoints, int& farTriangleCount,
               int*& farTriangles) {
  if (!deviations) return kNotDone;
  pointCount = vkm::HandOut(deviations->distances, distances);
  vkm::HandOut(deviations->vectors, vectors);
  farPointCount = vkm::HandOut(deviations->farPoints, farPoints);
  farTriangleCount = vkm::HandOut(deviations->farTriangles, farTriangles);
  return kDone;
}

}  // namespace

// One set of meshes in both its roles: `_handles` supplies the points to measure, `_engine` the
// triangles to measure against.
class VKMCldResMeshCompare::Side {
public:
  /// Answers whether there is a usable triangle.
  bool Load(Handles handles) {
    std::vector<VKMCloudProjection::T_Mesh*> meshes;
    for (VKMCloudProjection::T_Mesh* handle : handles) {
      if (!handle) continue;
      _handles.push_back(handle);
      // A handle that is no mesh is no target, but its points are still measured and numbered.
      if (handle->IsMesh()) meshes.push_back(handle);
    }
    return _engine.LoadTargets(meshes);
  }

  std::optional<Deviations> MeasureTo(Side& other, double threshold) const {
    // Every comparison with NaN is false, so all points would pass as near.
    if (std::isnan(threshold)) return std::nullopt;
    Deviations deviations;
    int earlierTriangles = 0;
    for (const VKMCloudProjection::T_Mesh* handle : _handles) {
      const int pointCount = handle->GetPointCount();
      // Indexed by point number, so entry 0 stays unused.
      std::vector<bool> isFar(pointCount + 1);
      for (int number = 1; number <= pointCount; ++number) {
        const std::optional<VKMMathPoint> point = handle->GetPoint(number);
        if (point && !other._engine.Run(*point)) return std::nullopt;
        // A hole gets a zero vector to keep the numbering whole, and it is never far, even under a
        // negative threshold.
        const VKMMathVector way = point ? other._engine.GetHit().point - *point : VKMMathVector();
        deviations.distances.push_back(static_cast<float>(way.Norm()));
        for (const float value : way.ToArray<float>()) deviations.vectors.push_back(value);
        // Judged in double precision, before the narrowing to float, and a distance equal to the
        // threshold is not far.
        isFar[number] = point && way.Norm() > threshold;
        // The size after the push is the running number: with 4 points in earlier handles, the
        // first point here is number 5.
        if (isFar[number]) deviations.farPoints.push_back(std::ssize(deviations.distances));
      }
      const int triangleCount = handle->GetTriangleCount();
      for (int triangle = 1; triangle <= triangleCount; ++triangle) {
        if (handle->IsTriangleUsable(triangle) &&
            std::ranges::any_of(handle->GetTriangleCorners(triangle),
                                [&](int corner) { return isFar[corner]; })) {
          deviations.farTriangles.push_back(earlierTriangles + triangle);
        }
      }
      // Unusable triangles are counted too, so after a handle of 10 triangles, triangle 3 of the
      // next is reported as 13.
      earlierTriangles += triangleCount;
    }
    return deviations;
  }

private:
  std::vector<const VKMCloudProjection::T_Mesh*> _handles;
  VKMCloudProjection _engine;
};

VKMCldResMeshCompare::VKMCldResMeshCompare() = default;
// Defined here because deleting a `Side` needs its complete type.
VKMCldResMeshCompare::~VKMCldResMeshCompare() = default;

int VKMCldResMeshCompare::SetMeshes(Handles reference, double referenceTolerance, Handles source,
                                    double sourceTolerance) {
  // The former sides go before the new ones are loaded, so after a failed call queries answer 1
  // instead of using the earlier meshes.
  _reference = std::make_unique<Side>();
  _source = std::make_unique<Side>();
  _tolerance = referenceTolerance + sourceTolerance;
  if (_reference->Load(reference) && _source->Load(source)) return kDone;
  _reference.reset();
  _source.reset();
  return kNotDone;
}

int VKMCldResMeshCompare::GetDistance_Ref_Src(double threshold, int& pointCount, float*& distances,
                                              float*& vectors, int& farPointCount, int*& farPoints,
                                              int& farTriangleCount, int*& farTriangles) {
  if (!_reference) return kNotDone;
  return HandOutAll(_reference->MeasureTo(*_source, threshold), pointCount, distances, vectors,
                    farPointCount, farPoints, farTriangleCount, farTriangles);
}

int VKMCldResMeshCompare::GetDistance_Src_Ref(double threshold, int& pointCount, float*& distances,
                                              float*& vectors, int& farPointCount, int*& farPoints,
                                              int& farTriangleCount, int*& farTriangles) {
  if (!_source) return kNotDone;
  return HandOutAll(_source->MeasureTo(*_reference, threshold), pointCount, distances, vectors,
                    farPointCount, farPoints, farTriangleCount, farTriangles);
}

int VKMCldResMeshCompare::GetDiferentiateFaces(VKMRawCollint& referenceTriangles,
                                               VKMRawCollint& sourceTriangles) {
  if (!_reference) return kNotDone;
  std::optional<Deviations> ofReference = _reference->MeasureTo(*_source, _tolerance);
  std::optional<Deviations> ofSource = _source->MeasureTo(*_reference, _tolerance);
  // Both directions must succeed before either list is replaced.
  if (!ofReference || !ofSource) return kNotDone;
  referenceTriangles = VKMRawCollint(std::move(ofReference->farTriangles));
  sourceTriangles = VKMRawCollint(std::move(ofSource->farTriangles));
  return kDone;
}
