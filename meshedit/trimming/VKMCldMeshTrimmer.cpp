/*
 * Finds the triangles of a mesh that lie inside the loops of a face and copies them into a new
 * body. LoadMesh and LoadFace may come in either order; the second one builds the boundaries,
 * which hold the triangles the loops cross and the loop segments. Run picks a seed triangle inside
 * the face, floods from it up to those boundaries and stores the triangle numbers. GetInteriorMesh
 * works from that stored list and gives null while there is none. Triangle and vertex numbers
 * start at 1, so 0 stands for none.
 */
#include "VKMCldMeshTrimmer.h"

#include <algorithm>

#include "VKMCldCurveOnMesh.h"
#include "VKMCldDiscrCurveOper.h"
#include "VKMCldTolerance.h"
#include "VKMCldVertexTrimmer.h"
#include "meshedit/trimming/MeshRegions.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/math/BoxTree.h"
#include "platform/modeler/measure/VKMIHWBPositionPtFaceOperator.h"
#include "platform/topology/VKMLoop.h"
#include "toolbox/mesh/TriangleFlood.h"

namespace {

// The mean edge length is taken from this many valid triangles at most, however large the mesh is.
constexpr int kMeasuredTriangles = 101;
/// A face is sampled where these parts of its parameter box meet.
constexpr int kBoxDivisions = 10;

// Evaluates grid points of the parameter box and keeps those located as kInside. CanSample must
// hold before a sampler is built, since the constructor dereferences the surface. The surface is
// held by reference, so it has to outlive the sampler.
class FaceSampler {
public:
  static bool CanSample(const VKMFace* face) {
    return face && face->GetFactory() && face->GetSurface();
  }

  explicit FaceSampler(const VKMFace& face)
      : _surface(*face.GetSurface()), _box(face.GetParamBox()), _position(_box.GetLow(), face) {}

  /// Nothing outside the face.
  std::optional<VKMMathPoint> At(int column, int row) {
    // Column 3 and row 7 give the fractions 0.3 and 0.7. The factor 1.0 matters: an integer
    // division would give 0 for both.
    const VKMSurParam param = _box.At(1.0 * column / kBoxDivisions, 1.0 * row / kBoxDivisions);
    _position.SetSurParam(param);
    _position.Run();
    if (_position.GetLocation() != VKMIHWBPositionPtFaceOperator::kInside) return std::nullopt;
    return _surface.EvalPoint(param);
  }

private:
  const VKMSurface& _surface;
  // Must stay declared before _position, whose initialiser reads the low corner of this box.
  VKMSurLimits _box;
  VKMIHWBPositionPtFaceOperator _position;
};

// Ranks start at 1. A null loop gives an empty list and null edges are left out, so callers need
// only test for emptiness.
VKMListPtrVKMEdge EdgesOf(const VKMLoop* loop) {
  VKMListPtrVKMEdge edges;
  for (int rank = 1; loop && rank <= loop->GetNbEdges(); ++rank) {
    if (VKMEdge* edge = loop->GetEdge(rank)) edges.Append(edge);
  }
  return edges;
}

// Turns the edges into scans, chains these into one line and returns its points by value, so
// nothing refers to the two scoped geometries once they go. An empty vector means that no line
// came out.
std::vector<VKMMathPoint> Discretise(VKMFace& face, const VKMListPtrVKMEdge& edges, double step) {
  VKMCldDiscrCurveOper discretiser;
  discretiser.SetModeSagStep(0.0, step);
  const vkm::ScopedGeometry scans(face.GetFactory(), discretiser.ComputeScan(&face, edges));
  const vkm::ScopedGeometry line(face.GetFactory(),
                                 VKMCldVertexTrimmer::ConcatenateAllScans(scans.Get()));
  return line ? line->GetPoints() : std::vector<VKMMathPoint>();
}

// Accepts a mesh as it is, or a container of cells, from which the first mesh is taken and later
// ones are ignored.
VKMCldPolygon* FirstMeshOf(VKMGeometry* geometry) {
  if (auto* mesh = dynamic_cast<VKMCldPolygon*>(geometry)) return mesh;
  const auto* entity = dynamic_cast<const VKMCldGenEntity*>(geometry);
  if (!entity) return nullptr;
  for (VKMCldUniCell* cell : entity->GetUniCells()) {
    if (auto* mesh = dynamic_cast<VKMCldPolygon*>(cell)) return mesh;
  }
  return nullptr;
}

}  // namespace

/// The loops of the face, traced on the mesh.
struct VKMCldMeshTrimmer::Boundaries {
  explicit Boundaries(VKMCldPolygon& mesh) : triangles(mesh.GetTriangleCount()) {
    curve->SetMesh(&mesh);
  }

  // Equal neighbours are skipped because they would make a segment of no length: A, A, B stores
  // only the segment from A to B. The tree's size serves as the next segment number.
  void AddSegments(const std::vector<VKMMathPoint>& polyline) {
    for (std::size_t end = 1; end < polyline.size(); ++end) {
      if (polyline[end - 1] == polyline[end]) continue;
      segments.Add(segments.Size(), {polyline[end - 1], polyline[end]});
    }
  }

  // The test is strict, so a point exactly at the distance is not nearer. A distance of zero or
  // less answers false without a search.
  bool isNearer(const VKMMathPoint& point, double distance) const {
    const auto hit = distance > 0 ? segments.Nearest(point, distance) : std::nullopt;
    return hit && hit->squareDistance < distance * distance;
  }

  /// The triangle under a point; 0 for none and for one that a loop crosses.
  int FreeTriangleAt(const VKMMathPoint& point) const {
    double xyz[3];
    double onMesh[3];
    int triangle = 0;
    point.CopyTo(xyz);
    curve->GetCoordsOnMesh(xyz, onMesh, &triangle);
    return triangles.GetBitState(triangle) ? 0 : triangle;
  }

  VKMRef<VKMCldCurveOnMesh> curve = vkm::MakeRef<VKMCldCurveOnMesh>();
  VKMCldBitsArray triangles;
  vkm::BoxTree segments;
  bool hasInnerLoop = false;
};

/// The vertices nearer to a loop than one distance, each measured once.
class VKMCldMeshTrimmer::NearVertices {
public:
  // The answers have one slot more than there are points because vertex numbers start at 1; slot 0
  // stays unused.
  NearVertices(const VKMCldPolygon& mesh, const Boundaries* boundaries, double distance)
      : _mesh(mesh),
        _boundaries(boundaries),
        _distance(distance),
        _answers(mesh.GetPointCount() + 1) {}

  // The first question about a vertex searches the segments and stores the answer. Triangles share
  // corners, so later questions mostly just read the slot. Without boundaries the answer is false.
  bool Has(int vertex) {
    std::optional<bool>& answer = _answers[vertex];
    if (!answer) answer = _boundaries && _boundaries->isNearer(_mesh.GetPointAt(vertex), _distance);
    return *answer;
  }

  bool HasCornerOf(int triangle) {
    return std::ranges::any_of(_mesh.GetCorners(triangle), [&](int vertex) { return Has(vertex); });
  }

private:
  const VKMCldPolygon& _mesh;
  const Boundaries* _boundaries;
  double _distance;
  std::vector<std::optional<bool>> _answers;
};

VKMCldMeshTrimmer::VKMCldMeshTrimmer() = default;

VKMCldMeshTrimmer::~VKMCldMeshTrimmer() = default;

HRESULT VKMCldMeshTrimmer::LoadMesh(VKMGeometry* geometry) {
  _mesh = FirstMeshOf(geometry);
  if (!_mesh) {
    _status = kNoMesh;
    return E_FAIL;
  }
  return _face ? FaceBoundaries() : S_OK;
}

HRESULT VKMCldMeshTrimmer::LoadFace(VKMFace* face) {
  if (!face) {
    _status = kBadFace;
    return E_FAIL;
  }
  _face = face;
  return _mesh ? FaceBoundaries() : S_OK;
}

// Adds up perimeters and divides by three edges per triangle: a single triangle with sides 3, 4
// and 5 gives 12 / 3 = 4. It needs at least one valid triangle to avoid dividing by zero, which
// FaceBoundaries checks before calling.
double VKMCldMeshTrimmer::GetEdgeLength() const {
  double sum = 0.0;
  int count = 0;
  for (int triangle = 1; triangle <= _mesh->GetTriangleCount() && count < kMeasuredTriangles;
       ++triangle) {
    if (!_mesh->IsTriangleValid(triangle)) continue;
    const auto [a, b, c] = _mesh->GetCornerPoints(triangle);
    sum += a.DistanceTo(b) + b.DistanceTo(c) + c.DistanceTo(a);
    ++count;
  }
  return sum / (3 * count);
}

HRESULT VKMCldMeshTrimmer::FaceBoundaries() {
  // Dropped first, so that an early return below leaves no boundaries and Run refuses to start
  // instead of using the loops of an earlier pair.
  _boundaries.reset();
  if (!_face->GetFactory()) return E_FAIL;
  if (_face->GetNbLoops() < 1) {
    _status = kBadFace;
    return E_FAIL;
  }
  if (_mesh->GetValidTriangleCount() < 1) return E_FAIL;

  const double edgeLength = GetEdgeLength();
  double faceSag = 0.0;
  double faceStep = 0.0;
  VKMCldTolerance::GetSagAndStep(_face, faceSag, faceStep);

  auto boundaries = std::make_unique<Boundaries>(*_mesh);
  HRESULT result = E_FAIL;
  double farthest = 0.0;
  for (int rank = 1; rank <= _face->GetNbLoops(); ++rank) {
    const VKMListPtrVKMEdge edges = EdgesOf(_face->GetLoop(rank));
    if (edges.IsEmpty()) continue;
    // Each loop is discretised twice: here with the mean mesh edge as step, for tracing triangles,
    // and further down with the face's own step, for measuring distances.
    const std::vector<VKMMathPoint> walk = Discretise(*_face, edges, edgeLength);
    if (rank > 1) {
      boundaries->hasInnerLoop = true;
    } else if (!walk.empty()) {
      // Only the first loop decides the result; a later loop that yields no points does not fail
      // the call.
      result = S_OK;
    }
    for (const auto& traced : vkm::TracePolyline(*boundaries->curve, walk, boundaries->triangles)) {
      // The widest gap between a loop and the mesh becomes the margin Run keeps from the loops:
      // gaps of 0.02 and 0.05 give 0.05.
      farthest = std::max(farthest, traced.point.DistanceTo(traced.onMesh));
    }
    boundaries->AddSegments(Discretise(*_face, edges, faceStep));
  }
  if (farthest > 0) _maximumDistance = farthest;
  _boundaries = std::move(boundaries);
  return result;
}

// Without inner loops the face's own inner point is tried first, and accepted even if its triangle
// has a corner near a loop. Otherwise the 9 by 9 grid points off the box border are tried in turn,
// and there a near corner rules the triangle out. Returns 0 when nothing fits.
int VKMCldMeshTrimmer::FindSeed(NearVertices& nearVertices) const {
  if (!FaceSampler::CanSample(_face)) return 0;
  if (!_boundaries->hasInnerLoop) {
    if (const int seed = _boundaries->FreeTriangleAt(_face->GetInnerPoint())) return seed;
  }
  FaceSampler sampler(*_face);
  for (int column = 1; column < kBoxDivisions; ++column) {
    for (int row = 1; row < kBoxDivisions; ++row) {
      const std::optional<VKMMathPoint> point = sampler.At(column, row);
      const int seed = point ? _boundaries->FreeTriangleAt(*point) : 0;
      if (seed != 0 && !nearVertices.HasCornerOf(seed)) return seed;
    }
  }
  return 0;
}

unsigned char VKMCldMeshTrimmer::Run() {
  if (!_mesh || !_boundaries || _mesh->GetTriangleCount() < 1) return false;
  // With no measured gap between loops and mesh, the geometric resolution serves as margin, so
  // that it does not fall to zero.
  const double margin =
      _maximumDistance > 0 ? _maximumDistance : VKMCldTolerance::ResolutionG0(_face->GetFactory());
  NearVertices nearVertices(*_mesh, _boundaries.get(), margin);
  std::vector<int> inside;
  if (const int seed = FindSeed(nearVertices)) {
    VKMCldBitsArray reached(_mesh->GetTriangleCount());
    inside = vkm::FloodTriangles(*_mesh, seed, reached, [&](int triangle) {
      return !_boundaries->triangles.GetBitState(triangle) && !nearVertices.HasCornerOf(triangle);
    });
    // A seed from the inner point may itself lie too near a loop. The erase takes the first entry
    // to be the seed, so it has to come before the sort.
    if (nearVertices.HasCornerOf(seed)) inside.erase(inside.begin());
    std::ranges::sort(inside);
  }
  // Stored even when empty: finding no seed still counts as a run, and GetInteriorMesh then adds
  // no triangles.
  _insideTriangles = std::move(inside);
  return true;
}

VKMCldBody* VKMCldMeshTrimmer::GetInteriorMesh(double distance) const {
  VKMGeoFactory* const factory = _mesh && _insideTriangles ? _mesh->GetFactory() : nullptr;
  VKMCldBody* const body = factory ? factory->CreateCldBody(_mesh) : nullptr;
  if (!body) return nullptr;

  VKMCldPolygon& interior = *factory->CreateCldPolygon(body);
  // This distance applies on top of the margin used in Run. With the same boundaries, only a value
  // above that margin removes further triangles.
  NearVertices nearVertices(*_mesh, _boundaries.get(), distance);
  std::vector<int> copies(_mesh->GetPointCount() + 1);
  for (const int triangle : *_insideTriangles) {
    if (!_mesh->IsTriangleValid(triangle) || nearVertices.HasCornerOf(triangle)) continue;
    vkm::TriangleCorners corners = _mesh->GetCorners(triangle);
    for (int& vertex : corners) {
      // Zero marks a vertex not copied yet. Triangles that share a corner thus share one point in
      // the new mesh, and unused vertices are not copied.
      int& copy = copies[vertex];
      if (copy == 0) copy = interior.AddPointByNumber(_mesh->GetPointNumberAt(vertex));
      vertex = copy;
    }
    // A triangle whose orientation flag is off is written with its corners reversed, so the copy
    // carries the orientation in its corner order.
    interior.AddTriangle(_mesh->GetOrientationFlag(triangle) ? corners : vkm::Reversed(corners));
  }
  body->AddCell(&interior);
  return body;
}

// Searches outwards from the middle of the parameter box and stops at the first point inside the
// face. Column 1 and row 2 try the grid points (6, 7) and then (4, 3). On false, the point is left
// unchanged.
unsigned char VKMCldMeshTrimmer::GetPointOnFace(VKMFace* face, VKMMathPoint& point) {
  if (!FaceSampler::CanSample(face)) return false;
  constexpr int kMiddle = kBoxDivisions / 2;
  FaceSampler sampler(*face);
  for (int column = 0; column < kMiddle; ++column) {
    for (int row = 0; row < kMiddle; ++row) {
      for (const int sense : {1, -1}) {
        if (const auto inner = sampler.At(kMiddle + sense * column, kMiddle + sense * row)) {
          point = *inner;
          return true;
        }
      }
    }
  }
  return false;
}
