#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/poly/VKMPolyBody.h"

class VKMBody;
class VKMGeoFactory;
class VKMSoftwareConfiguration;

/// Makes a B-rep body, with mesh faces and polyline edges, of a polyhedral body whose cells fit
/// together. The domain dimension 1 gives wires, 2 shells and 3 solids.
class VKM_EXPORT VKMIPGMPolyBodyImporter {
public:
  /// The cells that stand in the way of an import, in the order of the body.
  struct Defects {
    /// Part of the edge does not run along the border of the mesh of one of its faces.
    std::vector<VKMPolyEdge*> edgesOffMeshBoundaries;
    /// Its curves and vertices are further apart than the resolution, or it is a solid's and has a
    /// face on one side only.
    std::vector<VKMPolyEdge*> nonWatertightEdges;
    /// Three or more triangles share a side.
    std::vector<VKMPolyFace*> facesWithNonManifoldMesh;
    /// Fans of triangles touch at a point where no edge of the face ends.
    std::vector<VKMPolyFace*> facesWithMissingNonManifoldVertices;
    /// No edge covers part of the border of its mesh.
    std::vector<VKMPolyFace*> facesWithMissingEdges;
    /// Its triangles are not one piece.
    std::vector<VKMPolyFace*> disconnectedFaces;

    bool IsEmpty() const;
  };

  /// Holds a reference on the body.
  VKMIPGMPolyBodyImporter(VKMGeoFactory& factory, VKMPolyBody& source)
      : _factory(&factory), _source(&source) {}

  /// Gives a new body, which is the caller's. Fails, with null and nothing left in the factory,
  /// when it finds a defect or the source has neither face nor edge.
  HRESULT Run(VKMBody*& body);

  /// What the last run found.
  const Defects& GetDefects() const { return _defects; }

private:
  VKMGeoFactory* _factory;
  VKMRef<VKMPolyBody> _source;
  Defects _defects;
};

/// Null without a factory or a body. The configuration has no effect.
VKM_EXPORT std::unique_ptr<VKMIPGMPolyBodyImporter> VKMPGMCreatePolyBodyImporter(
    VKMGeoFactory* factory, const VKMSoftwareConfiguration* configuration, VKMPolyBody* source);
