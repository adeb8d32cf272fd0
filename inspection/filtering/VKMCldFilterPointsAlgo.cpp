/*
 * Splits a cloud of points in two, either by how many points share a cube of a regular grid or by
 * how far away a point's neighbours lie. SetPoints comes first and discards earlier results.
 * EstimateVoxels must then run before FilterByDensity, and EstimateMetrics before
 * FilterByDistance, because the filters only read the stored voxels or reaches and hand out null
 * arrays without them.
 */
#include "VKMCldFilterPointsAlgo.h"

#include <algorithm>
#include <limits>
#include <map>

#include "platform/math/NearestPoints.h"

namespace {

constexpr double kSmallestVoxel = 0.001;
constexpr double kNoDistance = -1;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The caller owns the new array and must release it with delete[]; an empty list still yields a
// non-null one.
void HandOut(const std::vector<VKMMathPoint>& points, int& count, double*& xyz) {
  xyz = new double[3 * points.size()];
  count = static_cast<int>(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) points[i].CopyTo(xyz + 3 * i);
}

}  // namespace

VKMCldFilterPointsAlgo::VKMCldFilterPointsAlgo(VKMSoftwareConfiguration* configuration,
                                               VKMGeoFactory* factory)
    : _configuration(configuration), _factory(factory) {}

VKMCldFilterPointsAlgo::~VKMCldFilterPointsAlgo() = default;

void VKMCldFilterPointsAlgo::SetPoints(const int& count, const double* xyz) {
  _points.clear();
  _voxels.clear();
  _reaches.clear();
  for (long i = 0; xyz && i < count; ++i) _points.emplace_back(xyz + 3 * i);
}

bool VKMCldFilterPointsAlgo::EstimateVoxels(const double& size) {
  _voxels.clear();
  // Written as a negation so that a NaN size is refused too.
  if (!(size >= kSmallestVoxel)) return false;
  VKMMathPoint corner(kInfinity, kInfinity, kInfinity);
  for (const VKMMathPoint& point : _points) {
    if (point.IsFinite()) corner = ComponentMin(corner, point);
  }

  // Cube numbers stay doubles, which no extent overflows.
  std::map<VKMMathVector, std::size_t> voxelOfCube;
  for (int i = 0; i < std::ssize(_points); ++i) {
    // With the corner at x = 1 and size 2, x = 6 gives 2.5 and so cube 2.
    const VKMMathVector offset = (_points[i] - corner) / size;
    // This index of a voxel yet to be made stays for a new cube and for a point without a finite
    // offset, which thus gets a voxel of its own.
    std::size_t voxel = _voxels.size();
    if (offset.IsFinite()) {
      const VKMMathVector cube(std::floor(offset.x), std::floor(offset.y), std::floor(offset.z));
      voxel = voxelOfCube.try_emplace(cube, voxel).first->second;
    }
    if (voxel == _voxels.size()) _voxels.emplace_back();
    _voxels[voxel].push_back(i);
  }
  return true;
}

void VKMCldFilterPointsAlgo::FilterByDensity(const int& minCount, int& denseCount, double*& dense,
                                             int& sparseCount, double*& sparse) const {
  denseCount = sparseCount = 0;
  dense = sparse = nullptr;
  if (_voxels.empty()) return;
  std::vector<VKMMathPoint> crowded, lonely;
  for (const std::vector<int>& voxel : _voxels) {
    // Testing the front point is enough, since a non-finite point is alone in its voxel.
    const bool isDense = std::ssize(voxel) >= minCount && _points[voxel.front()].IsFinite();
    for (const int i : voxel) (isDense ? crowded : lonely).push_back(_points[i]);
  }
  HandOut(crowded, denseCount, dense);
  if (!lonely.empty()) HandOut(lonely, sparseCount, sparse);
}

bool VKMCldFilterPointsAlgo::EstimateMetrics(const int& neighbourCount, double& first,
                                             double& second, double& third) {
  // A point is its own nearest.
  const int searched = std::clamp(neighbourCount, 0, static_cast<int>(_points.size())) + 1;
  first = VKMdoubleMax;
  second = third = 0;
  _reaches.clear();
  const vkm::NearestPoints search(_points);
  for (const VKMMathPoint& point : _points) {
    const auto nearest = search.Nearest(point, searched);
    // The -1 for no neighbour lies below every accepted limit, so such a point counts as near,
    // while an infinite reach is always far.
    const double reach = nearest.size() > 1 ? nearest.back().distance : kNoDistance;
    _reaches.push_back(point.IsFinite() ? reach : kInfinity);
  }
  return !_points.empty();
}

void VKMCldFilterPointsAlgo::FilterByDistance(const double& limit, int& nearCount, double*& near,
                                              int& farCount, double*& far) const {
  nearCount = farCount = 0;
  near = far = nullptr;
  if (_reaches.empty() || !(limit >= 0)) return;
  std::vector<VKMMathPoint> close, isolated;
  for (std::size_t i = 0; i < _points.size(); ++i) {
    (_reaches[i] < limit ? close : isolated).push_back(_points[i]);
  }
  HandOut(close, nearCount, near);
  HandOut(isolated, farCount, far);
}
