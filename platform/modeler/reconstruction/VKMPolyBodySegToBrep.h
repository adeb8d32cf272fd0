#pragma once

#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMMap.h"
#include "platform/base/VKMRef.h"
#include "platform/poly/VKMPolyBody.h"

class VKMBody;
class VKMGeoFactory;
class VKMTopData;

/// Turns the patches of a polyhedral body into exact faces, and sews these into shells.
///
/// Each face lies on its patch's form, or on a fitted B-spline where that is no surface, and faces
/// as its mesh does. Two neighbours share one curve: the intersection of their surfaces where these
/// cross, else a curve fitted to the chain between them. A curve never leaves its chain by more
/// than a few mesh edges, so forms that do not meet there leave an open edge.
///
/// Patches count from 1. One fails when it is in several pieces, when its border encloses no region
/// of about its area, when it is free-form and cannot be flattened, or when its holes leave no
/// way for a seam. Faces are not checked for cutting each other.
class VKM_EXPORT VKMPolyBodySegToBrep {
public:
  /// Body and map are as `VKMBuildPolyBodyFromSegm` gives them; the map must last until the run.
  /// The topological data and the mesh have no effect.
  VKMPolyBodySegToBrep(VKMGeoFactory* factory, VKMTopData* data, VKMIPolyMesh* mesh,
                       VKMPolyBody* body, const VKMMapOfPtrToPtr* formsByFace);

  /// The widest gap that is sewn, as a length. It starts at 0.1.
  void SetToleranceAssemble(double tolerance) { _tolerance = tolerance; }

  /// Answers 0 when there is a result, even if some patches failed.
  int Run();

  /// A run that keeps the bodies which the map gives for patch numbers, and builds the other
  /// patches up to their edges. The map then has an entry for each patch.
  int RunUpdate(VKMPolyBody* body, const VKMMapOfPtrToPtr* formsByFace,
                VKMMapOfIntToPtr& bodiesByPatch);

  /// The sewn faces, as new cells: a shell for each connected piece. Null when no patch has a face.
  VKMBody* GetResult() const { return _result; }
  /// Replaces the map by one entry for each patch: its `VKMBody` of one face, or null.
  void GetResult(VKMMapOfIntToPtr& bodiesByPatch) const;
  /// The numbers of the patches that failed.
  VKMRawCollint GetListOfFacesKO() const;

private:
  int RunKeeping(const VKMMapOfIntToPtr& bodiesByPatch);

  VKMGeoFactory* _factory;
  VKMRef<VKMPolyBody> _body;
  const VKMMapOfPtrToPtr* _formsByFace;
  double _tolerance = 0.1;
  std::vector<VKMBody*> _patchBodies;
  VKMBody* _result = nullptr;
};
