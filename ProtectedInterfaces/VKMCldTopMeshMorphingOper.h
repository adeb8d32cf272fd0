#pragma once

#include <vector>

#include "VKMCldResErrorEnums.h"
#include "VKMCldTopMeshMorphingEnums.h"
#include "platform/math/VKMMathPoint.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/morphing/VKMFDFPropagationType.h"

class VKMCldVertexTrimmer;
class VKMMarshDefine;
class VKMTopData;

/// Deforms a copy of a terrain so that it passes through target points. Only the vertices on the
/// targets' side of a limit line move, or all of them without one.
///
/// The deformation takes the projection of each target to that target, so the mesh meets it exactly
/// only where it has a vertex there: see `InsertTargetPoints`.
class VKM_EXPORT VKMCldTopMeshMorphingOper {
public:
  /// `body` holds one mesh and nothing else, and is not changed. `limits` has at most one cloud
  /// body or wire body, as `VKMCldVertexTrimmer` takes them. `targets` has point bodies, cloud
  /// bodies, and bodies whose edges give 10 points each. They are projected to the nearest point,
  /// or else along `direction`; one that misses the mesh is left out.
  VKMCldTopMeshMorphingOper(VKMGeoFactory* factory, VKMTopData* data, VKMCldBody* body,
                            VKMFDFPropagationType propagation, const VKMListPtrVKMGeometry& limits,
                            const VKMListPtrVKMGeometry& targets,
                            const unsigned char& projectsToNearest, const double* direction);
  virtual ~VKMCldTopMeshMorphingOper();

  /// These first insert the projected points as vertices. The enriched body stays in the factory.
  /// It holds doubles, and so does the result, so a terrain far from the origin keeps its places.
  void InsertTargetPoints(unsigned char isWanted) { _insertsTargets = isWanted; }
  void InsertLimitPoints(unsigned char isWanted) { _insertsLimit = isWanted; }

  void Run();
  /// The statuses are never reset. The general one tells only of a missing factory.
  void GetStatus(VKMCldResErrorEnums::ErrorCode& general,
                 VKMCldTopMeshMorphingEnums::ErrorCode& morphing) const;
  /// Hands the new body to the caller, once; null after a failure.
  VKMCldBody* GetResult();
  /// Always gives an empty list.
  void DebugGetListOfCldBody(VKMListPtrVKMGeometry& bodies) const { bodies.RemoveAll(); }

private:
  using Status = VKMCldTopMeshMorphingEnums::ErrorCode;

  Status Morph();
  Status LoadLimit(VKMCldVertexTrimmer& trimmer) const;
  Status LoadTargets(VKMCldVertexTrimmer& trimmer) const;
  Status Enrich(VKMCldVertexTrimmer& trimmer);
  Status AddDisplacements(VKMCldVertexTrimmer& trimmer, VKMMarshDefine& definition) const;
  Status Deform(VKMCldVertexTrimmer& trimmer, const VKMBody* limit);
  /// Appends the body's points, thinned at the resolution. E_FAIL when there is none.
  static HRESULT GetCoordFromScan(VKMGeoFactory* factory, const VKMCldBody* body,
                                  std::vector<double>& xyz);

  VKMGeoFactory* _factory;
  VKMTopData* _data;
  VKMCldBody* _body;
  VKMFDFPropagationType _propagation;
  VKMListPtrVKMGeometry _limits;
  VKMListPtrVKMGeometry _targets;
  bool _projectsToNearest;
  double _direction[3] = {};
  bool _insertsTargets = false;
  bool _insertsLimit = false;
  vkm::ScopedGeometry<VKMCldBody> _result;
  VKMCldResErrorEnums::ErrorCode _generalStatus = VKMCldResErrorEnums::NoError;
  Status _morphingStatus = VKMCldTopMeshMorphingEnums::NoError;
};
