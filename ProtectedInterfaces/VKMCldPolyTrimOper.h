#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMRef.h"

class VKMCldPolygon;
class VKMGeoFactoryProtected;
class VKMIPolyMesh;
class VKMMathPoint;
class VKMMathSetOfPoints;
class VKMMshProjectionOper;
class VKMPolyAttributeDomains;
class VKMPolyTrimOper;
class VKMTolerance;

/// Cuts a mesh along polylines, **in place**, and hands back the pieces. `VKMPolyTrimOper`
/// describes the cut, the options and the order of the pieces.
///
/// Add the polylines and `Run`. Then call `GetNbComponents` before reading components, and
/// `GetAllDomains` before reading domains.
class VKM_EXPORT VKMCldPolyTrimOper {
public:
  /// Holds a reference on the mesh's `VKMIPolyMesh`. Only the resolution of the tolerance is read,
  /// at once; null stands for the default one. With a null mesh no piece ever comes out.
  VKMCldPolyTrimOper(VKMCldPolygon* mesh, const VKMTolerance* tolerance);
  ~VKMCldPolyTrimOper();
  VKMCldPolyTrimOper(const VKMCldPolyTrimOper&) = delete;
  VKMCldPolyTrimOper& operator=(const VKMCldPolyTrimOper&) = delete;

  /// A closed polyline repeats its first point. Answers 0 when done. **An empty set, or a null
  /// array, turns trimming off for good**: the whole mesh is then the one component and domain.
  int AddTrimPoints(const VKMMathSetOfPoints& points);
  int AddTrimPoints(const VKMMathSetOfPoints* sets, int count);

  /// The options of `VKMPolyTrimOper`, passed on as they come.
  void DisableInputCurvesCleaning();
  void SetExtractCurvesIntersections();
  void SetNoManifoldCheck();
  void SetExtractComponents(unsigned char isWanted);
  void SetEnableLocalBisectionRefinement();

  /// Answers 0 when done.
  int Run();

  /// Domains count from 1, and list triangles of the cut mesh.
  void GetAllDomains();
  int GetNbDomains() const;
  VKMRawCollint GetTrianglesFromDomain(int domain) const;

  /// Components count from 0.
  int GetNbComponents();
  /// Copies a component into a new mesh, the caller's, on a new point set of doubles when the
  /// source mesh's points are doubles, else of floats. **Answers 1 when done**, else 0;
  /// a copy that fails still hands out the new mesh, for the caller to remove.
  int ExtractPolygonFromComponent(int index, VKMGeoFactoryProtected* factory,
                                  VKMCldPolygon*& mesh) const;
  /// The component nearest to the point, or -1. It searches those known at its first call.
  int GetProjectedComponent(const VKMMathPoint& point);

private:
  bool IsWholeMesh() const { return !_isTrimming && _mesh; }

  VKMRef<VKMIPolyMesh> _mesh;
  std::unique_ptr<VKMPolyTrimOper> _trim;
  VKMRef<VKMPolyAttributeDomains> _domains;
  bool _isTrimming = true;
  bool _isDouble = false;
  std::vector<VKMRef<VKMIPolyMesh>> _components;
  std::unique_ptr<VKMMshProjectionOper> _projector;
};
