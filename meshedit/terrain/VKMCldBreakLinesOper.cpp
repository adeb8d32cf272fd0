/*
 * Cuts break lines into a loaded mesh, in place. `LoadMesh` pairs the mesh with a projector, and
 * `Run` needs both. `Run` first joins the scans that meet end to end into longer lines, then
 * chooses one viewing direction for each line and hands its segments in order to a single
 * `BreakLineInserter`. That inserter works on the mesh and the projector by reference, and moves
 * its vertices when all lines are in.
 */
#include "VKMCldBreakLinesOper.h"

#include <algorithm>
#include <deque>
#include <span>

#include "meshedit/LooseEnds.h"
#include "meshedit/terrain/BreakLineInserter.h"
#include "platform/cloud/CloudModel.h"

namespace {

using Points = std::vector<VKMMathPoint>;
using vkm::BreakLineInserter;

constexpr double kJoinDistance = 0.1;
// The square of `kJoinDistance`, so the two must change together.
constexpr double kSquareJoinDistance = 0.01;
constexpr int kViewsPerHalfTurn = 10;

/// The pairs of ends, the line's first, by which a piece can be attached.
enum Junction { kFrontToFront, kFrontToBack, kBackToFront, kBackToBack };

/// Attaches a piece by the nearest pair of ends. Both of those stay.
void Attach(Points piece, std::deque<VKMMathPoint>& line) {
  const std::array gaps{
      line.front().SquareDistanceTo(piece.front()), line.front().SquareDistanceTo(piece.back()),
      line.back().SquareDistanceTo(piece.front()), line.back().SquareDistanceTo(piece.back())};
  // With a line from x = 0 to 1 and a piece from 2 to 1.05, the gaps are 4, 1.1025, 1 and 0.0025.
  // The last is least, so the piece is reversed and appended: 0, 1, 1.05, 2.
  const auto nearest = static_cast<Junction>(std::ranges::min_element(gaps) - gaps.begin());
  if (nearest == kFrontToFront || nearest == kBackToBack) std::ranges::reverse(piece);
  const bool isBefore = nearest == kFrontToFront || nearest == kFrontToBack;
  line.insert(isBefore ? line.begin() : line.end(), piece.begin(), piece.end());
}

std::vector<Points> ConcatenateAllScans(const VKMCldBody& body) {
  std::vector<Points> pieces;
  vkm::LooseEnds ends(kJoinDistance);
  for (const VKMCldUniCell* cell : body.GetUniCells()) {
    // An empty cell has no ends to read. It is skipped for both lists, so a number in `ends` is
    // also the index in `pieces`.
    if (cell->GetActivePointCount() == 0) continue;
    const Points& piece = pieces.emplace_back(cell->GetActivePoints());
    ends.Add(piece.front(), piece.back());
  }

  const auto meet = [](const VKMMathPoint& a, const VKMMathPoint& b) {
    return a.SquareDistanceTo(b) < kSquareJoinDistance;
  };
  std::vector<Points> lines;
  for (int first = 0; first < std::ssize(pieces); ++first) {
    if (ends.IsTaken(first)) continue;
    ends.Take(first);
    std::deque<VKMMathPoint> line(pieces[first].begin(), pieces[first].end());
    const auto takeNext = [&](int from) {
      return ends.TakeNext(line.front(), line.back(), from, meet);
    };
    // The line's ends are read anew at each call, because an attached piece changes one of them.
    for (auto next = takeNext(first); next; next = takeNext(*next + 1)) Attach(pieces[*next], line);
    lines.emplace_back(line.begin(), line.end());
  }
  return lines;
}

/// The direction of the mesh's normals under the points, summed. Zero when there is none.
VKMMathVector MeanNormal(const VKMCldPolygon& mesh, BreakLineInserter& inserter,
                         std::span<const VKMMathPoint> points) {
  VKMMathVector sum;
  for (const VKMMathPoint& point : points) {
    const auto hit = inserter.Project(point, std::nullopt);
    if (!hit) continue;
    // A vertex or an edge belongs to several triangles, and the projector names just one. Taking
    // the vertex normal, or both sides of the edge, keeps the sum from hanging on that choice.
    if (const auto vertex = hit->NearVertex()) {
      sum += mesh.GetVertexNormal(*vertex);
      continue;
    }
    sum += mesh.GetTriangleNormal(hit->triangle);
    if (const auto edge = hit->NearEdge()) {
      sum += mesh.GetTriangleNormal(mesh.GetNeighbourAcross(hit->triangle, (*edge)[0], (*edge)[1]));
    }
  }
  return sum.Normalized();
}

/// Of some directions across a segment, the one in which the mesh is nearest to its middle.
VKMMathVector NearestView(BreakLineInserter& inserter, const VKMMathPoint& start,
                          const VKMMathPoint& end) {
  const VKMMathVector along = (end - start).Normalized();
  const VKMMathVector axis = VKMMathVector::Axis(along.x != 0 ? 0 : along.y != 0 ? 1 : 2);
  const VKMMathVector across = axis.Across(along).Normalized();
  // Equal ends give no direction. The zero returned here makes the caller fall back on the z axis.
  if (along.IsZero() || across.IsZero()) return {};

  const VKMMathPoint middle = Midpoint(start, end);
  VKMMathVector best;
  double least = VKMdoubleMax;
  // The views lie 18 degrees apart, from 18 to 162. If none meets the mesh, `best` stays zero.
  for (int k = 1; k < kViewsPerHalfTurn; ++k) {
    const VKMMathVector view = across.Rotated(along, k * VKMPI / kViewsPerHalfTurn);
    const auto hit = inserter.Project(middle, view);
    if (hit && hit->point.DistanceTo(middle) < least) {
      least = hit->point.DistanceTo(middle);
      best = view;
    }
  }
  return best;
}

/// For two points or more.
VKMMathVector GetBestNormalDirection(const VKMCldPolygon& mesh, BreakLineInserter& inserter,
                                     std::span<const VKMMathPoint> points) {
  VKMMathVector view = MeanNormal(mesh, inserter, points);
  // Reached when no point projects, or when the normals cancel out. Just the first segment is
  // tried then, which is why two points are needed.
  if (view.IsZero()) view = NearestView(inserter, points[0], points[1]);
  return view.IsZero() ? VKMMathVector(0, 0, 1) : view;
}

}  // namespace

VKMCldBreakLinesOper::VKMCldBreakLinesOper() = default;

VKMCldBreakLinesOper::VKMCldBreakLinesOper(const VKMCldBreakLinesOper& other) {
  // The mesh is shared with `other`, but the copy loads a projector of its own.
  LoadMesh(other._mesh);
}

VKMCldBreakLinesOper& VKMCldBreakLinesOper::operator=(const VKMCldBreakLinesOper& other) {
  _mesh = other._mesh;
  // `LoadMesh` returns at once for a null mesh, so without this the old projector would survive
  // and `Run` would go on with it.
  _projector.reset();
  LoadMesh(_mesh);
  return *this;
}

VKMCldBreakLinesOper::~VKMCldBreakLinesOper() = default;

void VKMCldBreakLinesOper::LoadMesh(VKMCldPolygon* mesh) {
  // Null leaves the mesh and projector loaded before in place.
  if (!mesh) return;
  _mesh = mesh;
  _projector = std::make_unique<VKMCldProjectionOper>();
  // Without a projector `Run` does nothing, so a failed load cannot lead to a half-made cut.
  if (!_projector->LoadTargets({mesh}, true)) _projector.reset();
}

void VKMCldBreakLinesOper::Run(const VKMCldBody* lines) {
  if (!lines || !_projector) return;
  BreakLineInserter inserter(*_mesh, *_projector);
  for (const Points& line : ConcatenateAllScans(*lines)) {
    if (line.size() < 2) continue;
    inserter.StartPolyline();
    const VKMMathVector view = GetBestNormalDirection(*_mesh, inserter, line);
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
      if (inserter.MakeBreakLine(line[i], line[i + 1], view)) continue;
      // The view of the whole line can fail where the surface bends away from it, so the segment
      // is tried once more with a view from its own two ends. If that fails too, the next segment
      // still gets its turn.
      const VKMMathVector own = GetBestNormalDirection(*_mesh, inserter, std::span(&line[i], 2));
      inserter.MakeBreakLine(line[i], line[i + 1], own);
    }
  }
  inserter.Finish();
}

void VKMCldBreakLinesOper::ComputeTriangleNormal(const VKMCldPolygon* mesh, int a, int b, int c,
                                                 double normal[3]) {
  if (!normal) return;
  (mesh ? vkm::TriangleNormal(*mesh, a, b, c) : VKMMathVector()).CopyTo(normal);
}
