/*
 * Cleans a coarse base mesh, marks its sharp edges and converts it to a polygon of triangles. The
 * improvement collapses short edges twice, the second time with the interior edges marked sharp,
 * then clears these marks and sets new ones from the fold angles. Sharpness lives in two places
 * that must agree: a flag on the edge and a value of 1 or 0 on its vertices. Changes to the mesh
 * are followed by an update of its topology, and after sharpness changes of its geometry as well.
 */
#include "VKMBvqAlgoBaseMeshServices.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/base/VKMHWBOutput.h"
#include "platform/base/VKMPath.h"
#include "platform/cloud/PointPrecision.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/poly/VKMPolyMeshCleaner.h"
#include "platform/poly/basemesh/VKMSobMesh.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;

// The factory's resolution scales this: a resolution of 0.001 makes edges below 0.01 short.
constexpr double kShortEdge = 10;  // resolutions
// Compared with a squared length, so it stands for a length of 0.01.
constexpr double kSmallestSquareLength = 0.0001;
constexpr int kQuadCorners = 4;

// Degrees. The slack keeps rounding from deciding on the sides of a hexagonal prism.
constexpr double kStraightAngle = 180;
constexpr double kSmallestCorner = 2;
constexpr double kSharpFold = 60;
constexpr double kFoldSlack = 1e-9;

void Dump(const VKMSobMesh* mesh, const char* name) {
  SaveBaseMesh(mesh, VKMMakePath(VKMMakePath(VKMMakePath("E:", "dump"), "sobmeshes"), name));
}

double SquareLength(const VKMSobEdge& edge) {
  const auto [start, end] = edge.GetVertices();
  return start->GetPoint().SquareDistanceTo(end->GetPoint());
}

bool IsInterior(const VKMSobEdge& edge) { return edge.GetFaces()[0] && edge.GetFaces()[1]; }

bool IsSharp(const VKMSobEdge* edge) { return edge->GetSharpness() == VKMSobEdge::kSharp; }

void SetSharp(VKMSobEdge& edge, bool isSharp) {
  edge.SetSharpness(isSharp ? VKMSobEdge::kSharp : VKMSobEdge::kSmooth);
  if (isSharp) edge.SetSharpnessMode(0);
  // A vertex keeps the value of the last edge written. A pass should therefore use one value of
  // `isSharp` throughout, as the callers here do; otherwise the order of the edges would decide.
  for (VKMSobVertex* vertex : edge.GetVertices()) vertex->SetValue(isSharp ? 1.0 : 0.0);
}

int Update(VKMSobMesh& mesh) {
  mesh.UpdateTopology();
  // Only the status of the geometry update is passed on.
  return mesh.UpdateGeometry();
}

int SetInteriorEdgesSharp(VKMSobMesh& mesh, bool isSharp) {
  for (VKMSobEdge* edge : mesh.GetAllEdges()) {
    if (IsInterior(*edge)) SetSharp(*edge, isSharp);
  }
  return Update(mesh);
}

/// Whether the two triangles of a quadrilateral on the diagonal from its corner `from` (0 or 1)
/// face against each other, or one has no area: on a dart, the diagonal that leaves the reflex
/// corner outside.
bool FoldsBackAcross(const std::vector<VKMMathPoint>& points, const std::array<int, 4>& quad,
                     int from) {
  const auto corner = [&](int rank) -> const VKMMathPoint& {
    return points[quad[(from + rank) % 4]];
  };
  const VKMMathVector diagonal = corner(2) - corner(0);
  // Compares the normals of the triangles on either side of the diagonal. For the dart (0,0),
  // (4,0), (1,1), (0,4), the diagonal from corner 0 gives 4 and 4, which agree; the one from
  // corner 1 gives -8 and 16, which fold. The negated comparison also counts a NaN as folded.
  return !(Dot(Cross(corner(1) - corner(0), diagonal), Cross(diagonal, corner(3) - corner(0))) > 0);
}

std::vector<VKMMathPoint> CornersOf(const VKMSobFace& face) {
  std::vector<VKMMathPoint> corners;
  for (const VKMSobVertex* vertex : face.GetVertices()) corners.push_back(vertex->GetPoint());
  return corners;
}

}  // namespace

int VKMBvqAlgoBaseMeshServices::BaseMeshToPolygon(VKMGeoFactory* factory, VKMSobMesh*& mesh,
                                                  VKMCldPolygon*& polygon) {
  if (!factory || !mesh) return kFailed;
  const VKMListPtrVKMSobVertex& vertices = mesh->GetAllVertices();
  vkm::IndexedMesh arrays;
  for (int rank = 1; rank <= vertices.Size(); ++rank) {
    // Storing the rank on the vertex lets the faces find their indices without a search. Points
    // are added in the same order, so rank r belongs to point r - 1.
    vertices[rank]->SetCellRank(&vertices, rank);
    arrays.points.push_back(vertices[rank]->GetPoint());
  }
  for (const VKMSobFace* face : mesh->GetAllFaces()) {
    const VKMListPtrVKMSobVertex corners = face->GetVertices();
    // Faces with more than four corners do not reach the polygon.
    if (corners.Size() > kQuadCorners) continue;
    const auto index = [&](int corner) { return corners[corner]->GetCellRank(&vertices) - 1; };
    if (corners.Size() < kQuadCorners) {
      // A face below four corners is read as a triangle. A quadrilateral is cut from corner 1 to 3
      // by default, and from 2 to 4 only if the first cut folds and the second does not. When both
      // fold, the default stays.
      arrays.triangles.push_back({index(1), index(2), index(3)});
    } else if (FoldsBackAcross(arrays.points, {index(1), index(2), index(3), index(4)}, 0) &&
               !FoldsBackAcross(arrays.points, {index(1), index(2), index(3), index(4)}, 1)) {
      arrays.triangles.push_back({index(1), index(2), index(4)});
      arrays.triangles.push_back({index(2), index(3), index(4)});
    } else {
      arrays.triangles.push_back({index(1), index(2), index(3)});
      arrays.triangles.push_back({index(3), index(4), index(1)});
    }
  }
  // A single point that floats cannot hold puts the whole polygon on double precision.
  const bool needsDoubles = !std::ranges::all_of(arrays.points, vkm::IsHeldByFloats);
  polygon = factory->CreateCldPolygon(needsDoubles ? factory->CreateCldSetOfPointsD() : nullptr);
  return polygon && polygon->AddArrays(arrays) ? kDone : kFailed;
}

int VKMBvqAlgoBaseMeshServices::DetectSmallEdgesAndBigValence(VKMGeoFactory* factory,
                                                              VKMCldPolygon* polygon,
                                                              double valence) {
  if (!(valence > 0) || !factory || !polygon) return kFailed;
  const VKMRef<VKMIPolyMesh> mesh = polygon->GetPolyMesh();
  if (!mesh) return kFailed;
  const double threshold = kShortEdge * factory->GetResolution();

  // Triangles are only gathered during the loop, which still queries the triangles along edges and
  // around vertices; they are removed once it is over.
  std::vector<int> collapsed;
  for (const vkm::MeshEdge& bar : mesh->Store().Edges()) {
    const VKMMathPoint start = polygon->GetPointAt(bar[0]);
    const VKMMathPoint end = polygon->GetPointAt(bar[1]);
    if (!(start.DistanceTo(end) < threshold)) continue;
    const std::vector<int> triangles = polygon->GetTrianglesOfEdge(bar[0], bar[1]);
    collapsed.insert(collapsed.end(), triangles.begin(), triangles.end());
    for (const int vertex : bar) {
      // An end is moved only if it has triangles besides those to be removed. With two triangles
      // on the edge and six around the vertex, it moves. Both ends land on the same midpoint,
      // because the positions were read before either changed.
      const bool staysInUse = polygon->GetTrianglesAround(vertex).size() > triangles.size();
      if (staysInUse) polygon->SetPointAt(vertex, Midpoint(start, end));
    }
  }
  for (const int triangle : collapsed) polygon->RemoveTriangle(triangle);
  return SUCCEEDED(VKMPolyMeshCleaner().RepairButtonHoles(*mesh, threshold)) ? kDone : kFailed;
}

// Only adds sharp marks and never clears one, so old marks must be reset beforehand, as
// `ImproveBaseMesh` does.
void VKMBvqAlgoBaseMeshServices::DetectSharpness(VKMSobMesh* mesh) {
  if (!mesh) return;
  for (VKMSobEdge* edge : mesh->GetAllEdges()) {
    if (SquareLength(*edge) < kSmallestSquareLength || !IsInterior(*edge)) continue;
    const auto [first, second] = edge->GetFaces();
    double corner = 0;
    double area = 0;
    GetSmallAngleOfSobFace(first, corner, area);
    // The second face is measured only if the first passes, so `corner` ends up holding the
    // failing angle if there is one. With 1.5 degrees on the first face, the second is not looked
    // at.
    if (corner >= kSmallestCorner) GetSmallAngleOfSobFace(second, corner, area);
    if (corner < kSmallestCorner) {
      VKMHWBOutput::GetOut() << " oSmallAngle = " << corner << "\n";
    } else if (NormalFace(first).AngleTo(NormalFace(second)) > kSharpFold + kFoldSlack) {
      // The angle is 0 between coplanar faces that run the same way round and 90 on a box, which
      // is sharp. It is meaningful only if both faces have consistent corner order.
      SetSharp(*edge, true);
    }
  }
  Update(*mesh);
}

void VKMBvqAlgoBaseMeshServices::VerifSharpEdgeOnPolygonCible(VKMGeoFactory* factory,
                                                              VKMSobMesh*& mesh,
                                                              VKMCldPolygon* polygon) {
  if (!factory || !mesh || !polygon) return;
  for (VKMSobEdge* edge : mesh->GetAllEdges()) {
    if (!IsSharp(edge)) continue;
    int freeEnds = 0;
    for (VKMSobVertex* vertex : edge->GetVertices()) {
      // A vertex with exactly one sharp edge is where a sharp line ends, and its value goes back
      // to 0.
      if (std::ranges::count_if(vertex->GetEdges(), IsSharp) != 1) continue;
      vertex->SetValue(0.0);
      ++freeEnds;
    }
    // Two free ends mean an isolated edge. Smoothing it cannot affect the count at another sharp
    // edge, as it shares no vertex with one, so the order of the edges does not matter. A chain of
    // two edges stays sharp.
    if (freeEnds == 2) edge->SetSharpness(VKMSobEdge::kSmooth);
  }
  Update(*mesh);
}

int VKMBvqAlgoBaseMeshServices::ImproveBaseMesh(VKMGeoFactory* factory, VKMSobMesh*& mesh,
                                                VKMCldPolygon* polygon, unsigned char) {
  if (!factory || !mesh || !polygon) return kFailed;
  const double threshold = kShortEdge * factory->GetResolution();

  Dump(mesh, "BaseMesh_FromDecimate.sdo");
  RemoveSmallEdges(factory, mesh, threshold);
  Dump(mesh, "BaseMesh_AfterRemoveSmallEdges_1.sdo");

  SetInteriorEdgesSharp(*mesh, true);
  Dump(mesh, "BaseMesh_ImposedSharpness.sdo");
  RemoveSmallEdges(factory, mesh, threshold);
  Dump(mesh, "BaseMesh_AfterRemoveSmallEdges_2.sdo");

  // Detection needs this clean start, because it only adds marks. Of the updates in this method,
  // this is the one whose failure ends it.
  if (SetInteriorEdgesSharp(*mesh, false) != 0) return kFailed;
  Dump(mesh, "BaseMesh_WithoutSharpness.sdo");
  DetectSharpness(mesh);
  Dump(mesh, "BaseMesh_WithSharpness.sdo");
  return kDone;
}

void VKMBvqAlgoBaseMeshServices::RemoveSmallEdges(VKMGeoFactory* factory, VKMSobMesh* mesh,
                                                  double threshold) {
  if (!factory || !mesh) return;
  const VKMListPtrVKMSobEdge& edges = mesh->GetAllEdges();
  // The edges are gathered first because collapsing changes the list being walked. Lengths are
  // measured once, so an edge that becomes short through a collapse waits for another call.
  std::vector<VKMSobEdge*> shortEdges;
  for (VKMSobEdge* edge : edges) {
    if (SquareLength(*edge) < vkm::Square(threshold)) shortEdges.push_back(edge);
  }
  for (VKMSobEdge* edge : shortEdges) {
    // An earlier collapse may have merged the edge into another.
    const int position = edges.Locate(edge);
    // A failed collapse ends the loop and leaves the remaining short edges, but the topology is
    // still updated for those already removed.
    if (position != 0 && mesh->RemoveEdge(position, 0) != 0) break;
  }
  mesh->UpdateTopology();
}

void VKMBvqAlgoBaseMeshServices::GetSmallAngleOfSobFace(VKMSobFace* face, double& angle,
                                                        double& area) {
  // A null face or one with more than four edges keeps these values, and 180 passes the
  // smallest-corner test in `DetectSharpness`.
  angle = kStraightAngle;
  area = 0;
  if (!face || face->GetEdges().Size() > kQuadCorners) return;
  const std::vector<VKMMathPoint> corners = CornersOf(*face);
  const std::size_t count = corners.size();
  for (std::size_t index = 0; index < count; ++index) {
    const VKMMathPoint& corner = corners[index];
    const VKMMathPoint& previous = corners[(index + count - 1) % count];
    angle = std::min(angle, (corners[(index + 1) % count] - corner).AngleTo(previous - corner));
    // Adds up a fan of triangles from corner 0. A unit square gets 0.5 at index 2 and 0.5 at index
    // 3, hence area 1, with a smallest angle of 90.
    if (index >= 2) area += TriangleArea(corners[0], previous, corner);
  }
}

VKMMathVector VKMBvqAlgoBaseMeshServices::NormalFace(VKMSobFace* face) {
  if (!face) return {};
  const std::vector<VKMMathPoint> corners = CornersOf(*face);
  const std::size_t count = corners.size();
  VKMMathVector sum;
  for (std::size_t index = 0; index < count; ++index) {
    const VKMMathPoint& corner = corners[(index + 1) % count];
    // Each corner's normal is brought to unit length first, so a warped quadrilateral gets an
    // average in which long sides weigh no more than short ones. The factors are ordered so that
    // corners running counterclockwise in the xy plane give -z; the angle between two such normals
    // is not affected.
    sum += Cross(corners[(index + 2) % count] - corner, corner - corners[index]).Normalized();
  }
  return sum.Normalized();
}
