#pragma once

#include <vector>

#include "platform/math/VKMMathPoint.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMSoftwareConfiguration.h"

/// Parts a set of points in two: by how many share a voxel, or by how far their neighbours are.
///
/// Each filter needs its estimation first, and answers zeros and null without it. It hands out new
/// arrays of three coordinates for each point: free them with `delete[]`. A point that is not
/// finite goes to the sparse or the far set.
class VKM_EXPORT VKMCldFilterPointsAlgo {
public:
  /// Holds a reference on each that is not null.
  VKMCldFilterPointsAlgo(VKMSoftwareConfiguration* configuration, VKMGeoFactory* factory);
  VKMCldFilterPointsAlgo(const VKMCldFilterPointsAlgo&) = default;
  VKMCldFilterPointsAlgo& operator=(const VKMCldFilterPointsAlgo&) = default;
  virtual ~VKMCldFilterPointsAlgo();

  /// Copies the points, null standing for none, and forgets both estimations.
  void SetPoints(const int& count, const double* xyz);
  /// Has no effect.
  void SetMode(const int& /*mode*/) {}

  /// Bins the points into cubes, counted from the lower corner of their box. False for a size
  /// below 0.001.
  bool EstimateVoxels(const double& size);

  /// The points of the voxels that hold at least `minCount`, and the others, voxel by voxel.
  /// `sparse` is null when there is none.
  void FilterByDensity(const int& minCount, int& denseCount, double*& dense, int& sparseCount,
                       double*& sparse) const;

  /// Measures from each point to its `neighbourCount` nearest others. False without points. The
  /// three outputs carry no measure: they are set to `VKMdoubleMax`, 0 and 0.
  bool EstimateMetrics(const int& neighbourCount, double& first, double& second, double& third);

  /// The points whose measured distances are all below `limit`, and the others, in the order given.
  /// A negative limit gives nothing.
  void FilterByDistance(const double& limit, int& nearCount, double*& near, int& farCount,
                        double*& far) const;

private:
  VKMRef<VKMSoftwareConfiguration> _configuration;
  VKMGeoFactory_var _factory;
  std::vector<VKMMathPoint> _points;
  std::vector<std::vector<int>> _voxels;
  /// For each point, the largest of its measured distances, which alone decides; -1 for none.
  std::vector<double> _reaches;
};
