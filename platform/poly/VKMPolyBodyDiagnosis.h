#pragma once

#include <cstdint>
#include <vector>

// What a check finds on a polyhedral body. In a code, bits 0 to 2 give the severity (fatal,
// serious, warning), bits 4 to 8 the level (vertex, edge, face, body, then pairs of cells or the
// bounding box) and bits 16 to 31 the kind of defect within its level.

/// The geometric defects of a body, one code for each occurrence.
struct VKMPolyBodyGeoDiagnosis {
  enum Error : std::uint32_t {
    kVertexOutsideModelSize = 0x10014,
    kEdgeDegenerateBars = 0x10022,
    kEdgeTooSmallBars = 0x20024,
    kEdgeSelfIntersecting = 0x40022,
    kEdgeSelfContact = 0x80024,
    kEdgeOutsideModelSize = 0x100024,
    kFaceDegenerateTriangles = 0x10042,
    kFaceNeedlesAndCaps = 0x20044,
    kFaceSelfIntersecting = 0x40042,
    kFaceSelfContact = 0x80044,
    kFaceNonMatchingVertexNormals = 0x100042,
    kFaceOutsideModelSize = 0x200044,
    kBodyNonGeometricallyWatertight = 0x10000084,
    kBodyWrongOrientation = 0x20000084,
    kBodyOutsideModelSize = 0x40000084,
    kVertexVertexContact = 0x400104,
    kVertexEdgeContact = 0x800104,
    kVertexFaceContact = 0x1000104,
    kEdgeEdgeIntersection = 0x10102,
    kEdgeEdgeContact = 0x20104,
    kEdgeFaceIntersection = 0x100102,
    kEdgeFaceContact = 0x200104,
    kFaceFaceIntersection = 0x40102,
    kFaceFaceContact = 0x80104,
  };

  std::vector<Error> errors;
};

/// The topological defects of a body, one code for each occurrence.
struct VKMPolyBodyDiagnosis {
  enum Error : std::uint32_t {
    kVertexOnEdge = 0x10012,
    kVertexOnVertex = 0x20012,
    kVertexEdgeOrientations = 0x40012,
    kEdgeNonMatchingSurfaceVertexLine = 0x10022,
    kEdgeNonMatchingGeometry = 0x20022,
    kEdgeNoVertexPosition = 0x40022,
    kEdgeInvalidNbVertices = 0x80022,
    kEdgeInvalidSurfaceVertex = 0x100022,
    kEdgeSelfIntersecting = 0x200022,
    kEdgeOnVertex = 0x400022,
    kEdgeOutsideBoundingBox = 0x122,
    kEdgeFaceOrientations = 0x800022,
    kFaceNonManifoldSurface = 0x10042,
    kFaceNonMatchingSurfaceVertexLine = 0x20042,
    kFaceNonConsistentOrientation = 0x40042,
    kFaceOutsideBoundingBox = 0x142,
    kFaceNonContiguousSurface = 0x80042,
    kFaceBadTriangles = 0x100042,
    kFaceUnreferencedVertices = 0x200042,
    kFaceDuplicateTriangles = 0x400042,
    kFaceWithoutBoundingEdges = 0x800044,
    kBodyNonWatertight = 0x10084,
  };

  std::vector<Error> errors;
};
