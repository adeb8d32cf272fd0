/*
 * Finds the vertices of the mesh region that target points select and a limit line bounds. The
 * cells of a loaded line are first chained into a single scan. Run projects the targets, traces
 * the line to flag the triangles under it, then floods from the target triangles and gathers the
 * corners reached. Targets that lead to two separate regions are refused with kBadTargets. The
 * array getters lend pointers into member vectors, which hold only until a load or Run changes
 * those vectors.
 */
#include "VKMCldVertexTrimmer.h"

#include <algorithm>
#include <deque>

#include "VKMCldCurveOnMesh.h"
#include "VKMCldDiscrCurveOper.h"
#include "VKMCldTolerance.h"
#include "meshedit/trimming/MeshRegions.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/topology/VKMBody.h"
#include "toolbox/mesh/TriangleFlood.h"

namespace {

constexpr float kTolerance3D = 0.1F;

using Ends = std::array<VKMMathPoint, 2>;

// Tells how a second line attaches to a first: atEnd picks the end of the first line rather than
// its start, and forward means the second is read from its own start.
struct Joint {
  bool atEnd = false;
  bool forward = true;
};

std::optional<Ends> EndsOf(const VKMCldUniCell* cell) {
  const std::vector<int> positions = cell ? cell->GetPositions() : std::vector<int>();
  if (positions.empty()) return std::nullopt;
  return Ends{cell->GetPointAt(positions.front()), cell->GetPointAt(positions.back())};
}

// Compares the four pairings of ends by squared distance. If one line runs from x = 0 to 10 and
// the other from 20 to 11, the squared gaps are 400, 121, 100 and 1, so the second is attached at
// the end and read backwards. On a tie the earlier entry wins, because min_element returns the
// first smallest.
Joint NearestEnds(const Ends& first, const Ends& second) {
  const auto gap = [&](const Joint& joint) {
    return first[joint.atEnd ? 1 : 0].SquareDistanceTo(second[joint.forward ? 0 : 1]);
  };
  constexpr Joint kByPreference[] = {{false, true}, {false, false}, {true, true}, {true, false}};
  return *std::ranges::min_element(kByPreference, {}, gap);
}

/// False when either has no point.
bool Join(std::deque<VKMMathPoint>& line, const VKMCldUniCell& cell) {
  const std::optional<Ends> ends = EndsOf(&cell);
  if (line.empty() || !ends) return false;
  const Joint joint = NearestEnds({line.front(), line.back()}, *ends);
  std::vector<int> positions = cell.GetPositions();
  if (!joint.forward) std::ranges::reverse(positions);
  // The first position is the joining one and is left out, as the line's own end stands for it.
  // Points added at the front each go before the last one added, so the line grows outwards at
  // either end. The subspan needs at least one position, which the test on ends has ensured.
  for (const int position : std::span(positions).subspan(1)) {
    if (!cell.IsActiveAt(position)) continue;
    line.insert(joint.atEnd ? line.end() : line.begin(), cell.GetPointAt(position));
  }
  return true;
}

bool IsOneClosedScan(const VKMCldBody& body) {
  const std::vector<VKMCldScan*> scans = body.GetScans();
  return scans.size() == 1 && scans.front()->IsClosed();
}

void Append(std::vector<double>& xyz, const VKMMathPoint& point) {
  xyz.insert(xyz.end(), {point.x, point.y, point.z});
}

// Lends the vector's own storage, so the caller must not free it. An empty vector gives a null
// pointer and 0.
template <class Value>
int HandOut(std::vector<Value>& values, Value*& array) {
  array = values.empty() ? nullptr : values.data();
  return static_cast<int>(values.size());
}

}  // namespace

VKMCldVertexTrimmer::VKMCldVertexTrimmer(VKMGeoFactory*) {}

VKMCldVertexTrimmer::~VKMCldVertexTrimmer() = default;

HRESULT VKMCldVertexTrimmer::LoadMesh(VKMGeometry* mesh) {
  _mesh = dynamic_cast<VKMCldPolygon*>(mesh);
  // Drops the curve built on the former mesh, so that the next Run makes one for the new mesh.
  _curve.Reset();
  return _mesh ? S_OK : E_FAIL;
}

HRESULT VKMCldVertexTrimmer::LoadLimitLine(VKMCldBody* scans) {
  if (!scans) return E_FAIL;
  _limitLine = {scans->GetFactory(), ConcatenateAllScans(scans)};
  const std::optional<Ends> ends = EndsOf(_limitLine.Get());
  // A closed scan may leave out the repeated first point. Adding it again closes the line, as the
  // flood could otherwise leak through the gap between last and first point. Having ends also
  // proves that the limit line is not null.
  if (ends && IsOneClosedScan(*scans) && ends->front() != ends->back()) {
    _limitLine->AddPointByNumber(_limitLine->GetPointNumberAt(1));
  }
  return S_OK;
}

// Accepts only a body of dimension 1. It is discretised with its own sag and step, and the
// resulting scans go through the overload above. That one succeeds even without a line, hence the
// extra test on _limitLine.
HRESULT VKMCldVertexTrimmer::LoadLimitLine(VKMGeometry* wire) {
  auto* const body = dynamic_cast<VKMBody*>(wire);
  if (!body || body->GetDimension() != 1) return E_FAIL;
  double sag = 0.0;
  double step = 0.0;
  VKMCldTolerance::GetSagAndStep(body, sag, step);
  VKMCldDiscrCurveOper discretiser;
  discretiser.SetModeSagStep(sag, step);
  const vkm::ScopedGeometry scans(body->GetFactory(), discretiser.ComputeScan(body));
  return SUCCEEDED(LoadLimitLine(scans.Get())) && _limitLine ? S_OK : E_FAIL;
}

HRESULT VKMCldVertexTrimmer::LoadTargetPoints(int count, const double* xyz) {
  if (count < 1 || !xyz) return E_FAIL;
  // Three coordinates per point; the cast widens the count before the multiplication, which could
  // overflow in int.
  _targets = std::vector(xyz, xyz + 3 * static_cast<std::size_t>(count));
  _projectedTargets.clear();
  return S_OK;
}

HRESULT VKMCldVertexTrimmer::SetProjectionMode(ProjectMode mode, const double* direction) {
  _mode = mode;
  (mode == kAlongDirection && direction ? VKMMathVector(direction) : VKMMathVector())
      .CopyTo(_direction);
  return S_OK;
}

// Without a limit line, Run only projects the targets and succeeds even if none of them lands.
// With one, at least one target must land. Having no targets loaded fails in both cases.
unsigned char VKMCldVertexTrimmer::Run() {
  if (!_mesh) return false;
  if (_curve) {
    _status = kNoError;
    _curve->Reset();
  } else {
    _curve = vkm::MakeRef<VKMCldCurveOnMesh>();
    _curve->SetTolerance3D(kTolerance3D);
    _curve->SetMesh(_mesh);
  }
  _limitPoints.clear();
  _internalVertices.clear();

  // Read before the projection, which replaces _targets with those that landed and may leave it
  // empty.
  const bool hadTargets = !_targets.empty();
  const std::vector<int> seeds = ProjectTargetPoints();
  if (!hadTargets || (_limitLine && seeds.empty())) {
    _status = kBadTargets;
    return false;
  }
  if (!_limitLine) return true;

  VKMCldBitsArray limitTriangles(_mesh->GetTriangleCount());
  for (const auto& traced : vkm::TracePolyline(*_curve, _limitLine->GetPoints(), limitTriangles)) {
    Append(_limitPoints, traced.onMesh);
  }
  FindInternalVertices(seeds, limitTriangles);
  return _status == kNoError;
}

// Returns the triangle under each target that lands. Targets that miss are removed from _targets
// too, so entry i there and entry i of _projectedTargets belong to the same point, and a later Run
// starts from the reduced list.
std::vector<int> VKMCldVertexTrimmer::ProjectTargetPoints() {
  std::vector<int> triangles;
  std::vector<double> kept;
  _projectedTargets.clear();
  for (std::size_t first = 0; first < _targets.size(); first += 3) {
    const double* const target = &_targets[first];
    double projection[3];
    int triangle = 0;
    const bool isProjected =
        _mode == kAlongDirection
            ? _curve->GetCoordsOnMesh(target, _direction, projection, &triangle)
            : _curve->GetCoordsOnMesh(target, projection, &triangle);
    if (!isProjected || triangle == 0) continue;
    triangles.push_back(triangle);
    // Collected apart, because target points into _targets, which must not change during the loop.
    Append(kept, VKMMathPoint(target));
    Append(_projectedTargets, VKMMathPoint(projection));
  }
  _targets = std::move(kept);
  return triangles;
}

void VKMCldVertexTrimmer::FindInternalVertices(const std::vector<int>& seeds,
                                               const VKMCldBitsArray& limitTriangles) {
  const auto isFree = [&](int triangle) { return !limitTriangles.GetBitState(triangle); };
  VKMCldBitsArray reached(_mesh->GetTriangleCount());
  std::vector<int> region;
  for (const int seed : seeds) {
    // A seed under the limit line belongs to no side and is skipped. One already reached lies in
    // the region found before, so several targets in one region flood it only once.
    if (!isFree(seed) || reached.GetBitState(seed)) continue;
    // A free seed that the first flood did not reach lies in a second region, which makes the
    // choice ambiguous.
    if (!region.empty()) {
      _status = kBadTargets;
      break;
    }
    region = vkm::FloodTriangles(*_mesh, seed, reached, isFree);
  }
  if (_status != kNoError) return;

  // The bits merge corners shared by several triangles, and reading them in order gives ascending
  // vertex numbers without duplicates. Vertices that the region shares with flagged triangles are
  // included.
  VKMCldBitsArray inside(_mesh->GetPointCount());
  for (const int triangle : region) {
    for (const int vertex : _mesh->GetCorners(triangle)) inside.SetBitState(vertex, true);
  }
  for (int vertex = 1; vertex <= inside.GetSize(); ++vertex) {
    if (inside.GetBitState(vertex)) _internalVertices.push_back(vertex);
  }
}

// Targets are handed out only while the status is kNoError; otherwise the result is null and 0.
// The division turns coordinates into points: 12 doubles are 4 points.
int VKMCldVertexTrimmer::HandOutTargets(std::vector<double>& points, double*& xyz) const {
  xyz = nullptr;
  return _status == kNoError ? HandOut(points, xyz) / 3 : 0;
}

int VKMCldVertexTrimmer::GetTargetPoints(double*& xyz) { return HandOutTargets(_targets, xyz); }

int VKMCldVertexTrimmer::GetProjectedTargetPoints(double*& xyz) {
  return HandOutTargets(_projectedTargets, xyz);
}

int VKMCldVertexTrimmer::GetLimitPtsOnMesh(double*& xyz) { return HandOut(_limitPoints, xyz) / 3; }

int VKMCldVertexTrimmer::GetInternalVertices(int*& vertices) {
  return HandOut(_internalVertices, vertices);
}

// Chains the cells in their given order, attaching each at whichever end of the line is nearer.
// The first cell without points ends the chain, and later cells are left out. The result is a new
// scan made by the body's factory; the callers here hand it to a ScopedGeometry.
VKMCldScan* VKMCldVertexTrimmer::ConcatenateAllScans(VKMCldBody* body) {
  if (!body || !body->GetFactory()) return nullptr;
  const std::vector<VKMCldUniCell*> cells = body->GetUniCells();
  VKMCldScan* const scan = cells.empty() ? nullptr : body->GetFactory()->CreateCldScan(body);
  if (!scan) return nullptr;

  const std::vector<VKMMathPoint> start = cells.front()->GetActivePoints();
  std::deque<VKMMathPoint> line(start.begin(), start.end());
  for (const VKMCldUniCell* cell : std::span(cells).subspan(1)) {
    if (!Join(line, *cell)) break;
  }
  for (const VKMMathPoint& point : line) scan->AddPoint(point);
  return scan;
}

HRESULT VKMCldVertexTrimmer::GetJoinPointOfTwoScans(VKMCldScan* first, VKMCldScan* second,
                                                    unsigned char& atEnd, unsigned char& forward) {
  // Both answers are preset to true, which is what the caller finds when either scan has no
  // positions and the call fails.
  atEnd = forward = true;
  const std::optional<Ends> firstEnds = EndsOf(first);
  const std::optional<Ends> secondEnds = EndsOf(second);
  if (!firstEnds || !secondEnds) return E_FAIL;
  const Joint joint = NearestEnds(*firstEnds, *secondEnds);
  atEnd = joint.atEnd;
  forward = joint.forward;
  return S_OK;
}

double VKMCldVertexTrimmer::SquareDistance(const double* first, const double* second) {
  return VKMMathPoint(first).SquareDistanceTo(VKMMathPoint(second));
}
