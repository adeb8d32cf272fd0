#pragma once

#include <vector>

#include "platform/base/VKMStatus.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/model/ScopedGeometry.h"

class VKMCldBitsArray;
class VKMCldCurveOnMesh;

/// Projects target points on a mesh, and finds the vertices around them that a limit line encloses.
///
/// Those are the corners of the triangles that can be reached from the first target without
/// entering one that the line crosses. Points are three doubles. The arrays handed out stay the
/// trimmer's, until the next run or load.
class VKM_EXPORT VKMCldVertexTrimmer {
public:
  // Callers exchange the values of these two enumerations.

  enum ProjectMode : int { kDefaultMode = 0, kNearest = 1, kAlongDirection = 2 };
  enum StatusError : int {
    kNoError = 0,
    kNoMemory = 1,
    /// There is no target or, with a limit line, none projects or the line separates two.
    kBadTargets = 3,
  };

  /// The limit line lives in the factory of the body that it comes from, normally this one.
  explicit VKMCldVertexTrimmer(VKMGeoFactory* factory);
  ~VKMCldVertexTrimmer();
  VKMCldVertexTrimmer(const VKMCldVertexTrimmer&) = delete;
  VKMCldVertexTrimmer& operator=(const VKMCldVertexTrimmer&) = delete;

  /// A mesh cell, which stays the caller's. Anything else gives E_FAIL and leaves no mesh.
  HRESULT LoadMesh(VKMGeometry* mesh);
  /// Joins the scans as `ConcatenateAllScans` does. The line is walked as given, since one from
  /// border to border also bounds a region: **a loop must come back to its first point**, unless it
  /// is a single scan flagged closed. E_FAIL only for null; a body without cells leaves no line.
  HRESULT LoadLimitLine(VKMCldBody* scans);
  /// The same from the edges of a wire body. E_FAIL for anything else.
  HRESULT LoadLimitLine(VKMGeometry* wire);
  /// Copies at least one point.
  HRESULT LoadTargetPoints(int count, const double* xyz);
  /// For the targets only. A null or zero direction projects to the nearest point.
  HRESULT SetProjectionMode(ProjectMode mode, const double* direction);

  /// Drops the targets that have no projection; without a limit line that is all it does. False
  /// without a mesh, and when there is a status.
  unsigned char Run();
  /// Cleared by every run but the first on a mesh.
  StatusError GetStatus() const { return _status; }

  /// These two answer the count and are in step. They give 0 and null while there is a status.
  /// The arrays of these four stay the trimmer's, until its next load or run.
  int GetTargetPoints(double*& xyz);
  int GetProjectedTargetPoints(double*& xyz);
  /// The projections of the limit line's points.
  int GetLimitPtsOnMesh(double*& xyz);
  /// Vertex numbers, rising.
  int GetInternalVertices(int*& vertices);
  /// Stays the trimmer's; null when there is none.
  VKMCldScan* GetLimitLine() const { return _limitLine.Get(); }

  /// A new scan, the caller's, through the active points of the body's uni-cells; null without
  /// one. Each cell in turn joins the result where their ends are nearest, and **loses that end
  /// point however far it is**. An empty cell ends the joining.
  static VKMCldScan* ConcatenateAllScans(VKMCldBody* body);
  /// Tells whether the nearest pair of ends has the last point of `first`, and the first point of
  /// `second`. Ties prefer first points, that of `first` above all. E_FAIL for a null or empty
  /// scan.
  static HRESULT GetJoinPointOfTwoScans(VKMCldScan* first, VKMCldScan* second, unsigned char& atEnd,
                                        unsigned char& forward);
  static double SquareDistance(const double* first, const double* second);

private:
  /// Answers the triangle under each target that is kept.
  std::vector<int> ProjectTargetPoints();
  void FindInternalVertices(const std::vector<int>& seeds, const VKMCldBitsArray& limitTriangles);
  int HandOutTargets(std::vector<double>& points, double*& xyz) const;

  VKMCldPolygon* _mesh = nullptr;
  VKMRef<VKMCldCurveOnMesh> _curve;
  ProjectMode _mode = kDefaultMode;
  double _direction[3] = {};
  vkm::ScopedGeometry<VKMCldScan> _limitLine;
  std::vector<double> _targets;
  std::vector<double> _projectedTargets;
  std::vector<double> _limitPoints;
  std::vector<int> _internalVertices;
  StatusError _status = kNoError;
};
