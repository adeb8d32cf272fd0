// The defects that each family of a converter diagnosis knows, and their keys in the catalog.

#include "VKMCldConverterGeometricalDiagnosis.h"
#include "VKMCldConverterMiscellaneousDiagnosis.h"
#include "VKMCldConverterTopologicalDiagnosis.h"
#include "meshedit/conversion/DefectFamily.h"

namespace {

using Geometrical = VKMPolyBodyGeoDiagnosis;
using Topological = VKMPolyBodyDiagnosis;
using Miscellaneous = VKMCldConverterMiscellaneousDiagnosis;

// A row ties a platform error code to the tail of its catalog key: with the prefix of
// kGeometrical, the first row is looked up as "GeoError.Vertex.OutsideModelSize". Adding a code
// compares it with every row and counts each one that matches. A code that matches no row is not
// counted at all, so a new platform error needs a row here.
constexpr vkm::DefectKind kGeometricalKinds[] = {
    {Geometrical::kVertexOutsideModelSize, "Vertex.OutsideModelSize"},
    {Geometrical::kEdgeDegenerateBars, "Edge.DegenerateBars"},
    {Geometrical::kEdgeTooSmallBars, "Edge.TooSmallBars"},
    {Geometrical::kEdgeSelfIntersecting, "Edge.SelfIntersecting"},
    {Geometrical::kEdgeSelfContact, "Edge.SelfContact"},
    {Geometrical::kEdgeOutsideModelSize, "Edge.OutsideModelSize"},
    {Geometrical::kFaceDegenerateTriangles, "Face.DegenerateTriangles"},
    {Geometrical::kFaceNeedlesAndCaps, "Face.NeedlesAndCaps"},
    {Geometrical::kFaceSelfIntersecting, "Face.SelfIntersecting"},
    {Geometrical::kFaceSelfContact, "Face.SelfContact"},
    {Geometrical::kFaceNonMatchingVertexNormals, "Face.NonMatchingVertexNormals"},
    {Geometrical::kFaceOutsideModelSize, "Face.OutsideModelSize"},
    {Geometrical::kBodyNonGeometricallyWatertight, "Body.NonGeometricallyWatertight"},
    {Geometrical::kBodyWrongOrientation, "Body.WrongOrientation"},
    {Geometrical::kBodyOutsideModelSize, "Body.OutsideModelSize"},
    {Geometrical::kVertexVertexContact, "CellCell.VertexVertexContact"},
    {Geometrical::kVertexEdgeContact, "CellCell.VertexEdgeContact"},
    {Geometrical::kVertexFaceContact, "CellCell.VertexFaceContact"},
    {Geometrical::kEdgeEdgeIntersection, "CellCell.EdgeEdgeIntersection"},
    {Geometrical::kEdgeEdgeContact, "CellCell.EdgeEdgeContact"},
    {Geometrical::kEdgeFaceIntersection, "CellCell.EdgeFaceIntersection"},
    {Geometrical::kEdgeFaceContact, "CellCell.EdgeFaceContact"},
    {Geometrical::kFaceFaceIntersection, "CellCell.FaceFaceIntersection"},
    {Geometrical::kFaceFaceContact, "CellCell.FaceFaceContact"},
};

// When one counted pattern matches several rows, their texts come out in this order, as the
// message loop runs through the whole table for each pattern. Some tails also occur in the
// geometrical table; the family prefix keeps them apart, as in "GeoError.Edge.SelfIntersecting"
// and "TopError.Edge.SelfIntersecting".
constexpr vkm::DefectKind kTopologicalKinds[] = {
    {Topological::kVertexOnEdge, "Vertex.OnEdge"},
    {Topological::kVertexOnVertex, "Vertex.OnVertex"},
    {Topological::kVertexEdgeOrientations, "Vertex.EdgeOrientations"},
    {Topological::kEdgeNonMatchingSurfaceVertexLine, "Edge.NonMatchingSurfaceVertexLine"},
    {Topological::kEdgeNonMatchingGeometry, "Edge.NonMatchingGeometry"},
    {Topological::kEdgeNoVertexPosition, "Edge.NoVertexPosition"},
    {Topological::kEdgeInvalidNbVertices, "Edge.InvalidNbVertices"},
    {Topological::kEdgeInvalidSurfaceVertex, "Edge.InvalidSurfaceVertex"},
    {Topological::kEdgeSelfIntersecting, "Edge.SelfIntersecting"},
    {Topological::kEdgeOnVertex, "Edge.OnVertex"},
    {Topological::kEdgeOutsideBoundingBox, "Edge.OutsideBoundingBox"},
    {Topological::kEdgeFaceOrientations, "Edge.FaceOrientations"},
    {Topological::kFaceNonManifoldSurface, "Face.NonManifoldSurface"},
    {Topological::kFaceNonMatchingSurfaceVertexLine, "Face.NonMatchingSurfaceVertexLine"},
    {Topological::kFaceNonConsistentOrientation, "Face.NonConsistentOrientation"},
    {Topological::kFaceOutsideBoundingBox, "Face.OutsideBoundingBox"},
    {Topological::kFaceNonContiguousSurface, "Face.NonContiguousSurface"},
    {Topological::kFaceBadTriangles, "Face.BadTriangles"},
    {Topological::kFaceUnreferencedVertices, "Face.UnreferencedVertices"},
    {Topological::kFaceDuplicateTriangles, "Face.DuplicateTriangles"},
    {Topological::kFaceWithoutBoundingEdges, "Face.WithoutBoundingEdges"},
    {Topological::kBodyNonWatertight, "Body.NonWatertight"},
};

// These codes belong to the conversion itself rather than to the platform's body check. The first
// six record what an import reports, and kFaceWithoutBorderLoops a failed border extraction. A
// null key still lets a defect be counted, but the message loop skips the row when it looks for
// texts.
constexpr vkm::DefectKind kMiscellaneousKinds[] = {
    {Miscellaneous::kEdgeNonLyingOnMeshBoundaries, "Edge.NonLyingOnMeshBoundaries"},
    {Miscellaneous::kEdgeNonWatertight, "Edge.NonWatertight"},
    {Miscellaneous::kFaceWithNonManifoldMesh, "Face.WithNonManifoldMesh"},
    {Miscellaneous::kFaceWithMissingNonManifoldVertices, "Face.WithMissingNonManifoldVertices"},
    {Miscellaneous::kFaceWithMissingEdges, "Face.WithMissingEdges"},
    {Miscellaneous::kFaceDisconnected, "Face.Disconnected"},
    {Miscellaneous::kFaceWithoutBorderLoops, nullptr},
    {Miscellaneous::kBodyFailure, nullptr},
};

// The extra level is the bit above the body's: levels start at 0x10 for a vertex, so this one is
// 0x100. The topological family gives the same bit to the bounding box, so a pattern can be read
// only with its own family.
constexpr vkm::DefectFamily kGeometrical{"GeoError.", "Level.CellCell", kGeometricalKinds};
constexpr vkm::DefectFamily kTopological{"TopError.", "Level.BoundingBox", kTopologicalKinds};
// With no extra level key, bit 0x100 adds no level text here, and the highest of the four lower
// level bits decides.
constexpr vkm::DefectFamily kMiscellaneous{"MscError.", nullptr, kMiscellaneousKinds};

}  // namespace

void VKMCldConverterGeometricalDiagnosis::Add(VKMPolyBodyGeoDiagnosis::Error code) {
  // Must name the same family as BuildMessage does, since the counts hold bare patterns that carry
  // no trace of their table.
  _Add(code, kGeometrical);
}

VKMUnicodeString VKMCldConverterGeometricalDiagnosis::BuildMessage() const {
  return _BuildMessage(kGeometrical);
}

void VKMCldConverterTopologicalDiagnosis::Add(VKMPolyBodyDiagnosis::Error code) {
  _Add(code, kTopological);
}

VKMUnicodeString VKMCldConverterTopologicalDiagnosis::BuildMessage() const {
  return _BuildMessage(kTopological);
}

// Counts here follow calls, not cells: an import with five disconnected faces adds
// kFaceDisconnected once.
void VKMCldConverterMiscellaneousDiagnosis::Add(Error code) { _Add(code, kMiscellaneous); }

VKMUnicodeString VKMCldConverterMiscellaneousDiagnosis::BuildMessage() const {
  return _BuildMessage(kMiscellaneous);
}
