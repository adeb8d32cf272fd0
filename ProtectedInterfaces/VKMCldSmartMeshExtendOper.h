#pragma once

#include "platform/base/VKMExport.h"

class VKMCldPolygon;
class VKMCldScan;

/// Makes a copy of a mesh that is grown beyond its outer borders, as `VKMSmgExtrapoleMesh` does.
///
/// The outer borders of a piece are its longest one and those as long within rounding, as both rims
/// of a tube. The distance is given as a ratio: of twice the largest distance of a vertex from the
/// nearest of those borders, which on a straight tube is half its length.
/// The grown mesh is the same however the mesh is wound, ordered, numbered or placed, except where
/// a border is its own mirror image within rounding: which of two mirror choices is made there
/// follows the border's order, and a rewound copy may get the other.
class VKM_EXPORT VKMCldSmartMeshExtendOper {
public:
  enum Status {
    kDone = 0,
    kNothingMade = 1,  ///< An input is missing, or the ratio is below 0.02.
    kFailed = 2,       ///< The mesh could not be grown, as when it has no border.
  };

  /// Borrows the mesh, which does not change.
  explicit VKMCldSmartMeshExtendOper(VKMCldPolygon* mesh) : _mesh(mesh) {}
  VKMCldSmartMeshExtendOper(const VKMCldSmartMeshExtendOper&) = default;
  VKMCldSmartMeshExtendOper& operator=(const VKMCldSmartMeshExtendOper&) = default;
  virtual ~VKMCldSmartMeshExtendOper();

  /// Whether the borders that are not grown are triangulated. They stay open at first.
  void SetAutoCloseHole(bool closesHoles) { _closesHoles = closesHoles; }
  /// The ratio and the distance start at 0, which makes nothing.
  void SetExtendRatio(double ratio) { _ratio = ratio; }
  void SetParameter(float distance) { _parameter = distance; }

  /// Grows by the ratio. The argument is not used.
  bool Extend(int& unused);

  /// Grows by the distance of `SetParameter` when `border` holds the outer borders, as a scan on
  /// the mesh's point set. Writes the ratio that this makes to `VKMHWBOutput`.
  bool Extend(const VKMCldScan* border);

  /// The new mesh, in the factory and the caller's, or null.
  VKMCldPolygon* GetResultPolygon(int& status) const;

private:
  double ComputePercent(const VKMCldScan& border) const;
  bool ExtendBy(double ratio);

  VKMCldPolygon* _mesh;
  float _parameter = 0;
  double _ratio = 0;
  bool _closesHoles = false;
  VKMCldPolygon* _result = nullptr;
  Status _status = kDone;
};
