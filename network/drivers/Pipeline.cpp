#include "network/drivers/Pipeline.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "network/engine/EdgeCourse.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/measure/CurveLength.h"
#include "platform/math/Simplex.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "toolbox/curves/SurfaceBound.h"
#include "toolbox/mesh/HoleSpan.h"

namespace vkm::network {

VKMListPtrVKMFace AsFaces(const VKMListPtrVKMCell& cells) {
  VKMListPtrVKMFace faces;
  for (VKMCell* cell : cells) faces.Append(dynamic_cast<VKMFace*>(cell));
  return faces;
}

namespace {

/// A curve is measured against the mesh at steps of this share of the tolerance.
constexpr double kMeshCheckShare = 0.05;

/// Points at which a piece is compared with another.
constexpr int kDuplicateSamples = 16;

/// Lengths of duplicate pieces that differ by less than this share are equal.
constexpr double kLengthTie = 1e-9;

/// A chord between two nearest points of the mesh lies on the surface when its middle does within
/// this share of its length. Where it does not, its halves are tried with its middle brought onto
/// the mesh: on one surface the halves that cross a crease or a fold shrink onto it, and once one
/// is this much shorter than the first chord the surface is followed; across the air a half as
/// long as the gap between the two sheets stays, however often it is halved.
constexpr double kChordOnSurface = 0.125;
constexpr double kShrinkOntoSurface = 1.0 / 64;
constexpr int kMostChordHalvings = 16;
/// A gap narrower than this share of the longest side of the triangles on either side, and than
/// the tolerance, is a crack in one surface, as between patches whose seams do not quite meet.
constexpr double kCrackShare = 0.05;
/// Where the chord does not lie on the surface, its two ends still lie on one surface when the
/// triangles join them without leaving the ball of this many chord lengths about its middle: the
/// two sides of a crease, a knife edge or a valley whose sides meet at more than about 28 degrees,
/// which the piece may bridge. Two sheets that a silhouette parts, or any gap, are joined farther
/// away or not at all.
constexpr double kJoinReach = 2;
/// Of the distance from the origin, what rounding leaves of a point's distance to the mesh.
constexpr double kRoundingShare = 1e-12;
/// The most points at which a curve is compared with the mesh.
constexpr double kMostSteps = 100'000;

/// The chord of `StrayFromMesh` between two nearest points, from `from` to `to`, both on the mesh;
/// `shortEnough` is the length under which a piece of it counts as shrunk onto the surface.
bool ChordOnSurface(const VKMMathPoint& from, const VKMMathPoint& to, const VKMCldPolygon& mesh,
                    HoleSpan& holes, double shortEnough, int halvings) {
  const double length = from.DistanceTo(to);
  const VKMMathPoint middle = Midpoint(from, to);
  const double slack = kRoundingShare * middle.AsVector().Norm();
  if (length <= shortEnough + slack) return true;
  const auto off = holes.Distance(middle);
  if (!off) return false;
  if (*off <= kChordOnSurface * length + slack) return true;
  if (halvings == kMostChordHalvings) return false;
  const auto onMesh = mesh.GetNearestLocation(middle);
  return onMesh && ChordOnSurface(from, onMesh->point, mesh, holes, shortEnough, halvings + 1) &&
         ChordOnSurface(onMesh->point, to, mesh, holes, shortEnough, halvings + 1);
}

double LongestSide(const VKMCldPolygon& mesh, int first, int second) {
  double longest = 0;
  for (const int triangle : {first, second}) {
    const auto corners = mesh.GetCornerPoints(triangle);
    for (int corner = 0; corner < 3; ++corner) {
      longest = std::max(longest, corners[corner].DistanceTo(corners[NextCorner(corner)]));
    }
  }
  return longest;
}

/// Whether the surface of the active triangles joins triangle `from` to triangle `to` within
/// `reach` of `centre`: from one triangle to the next over a shared side or corner that comes that
/// near, so that the way between them nowhere leaves the ball, however long the triangles.
bool JoinedNear(const VKMCldPolygon& mesh, int from, int to, const VKMMathPoint& centre,
                double reach) {
  const double most = Square(reach);
  const auto isNear = [&](const Simplex& part) { return SquareDistance(part, centre) <= most; };
  std::unordered_set<int> seen{from};
  std::vector<int> next{from};
  while (!next.empty()) {
    const int triangle = next.back();
    next.pop_back();
    if (triangle == to) return true;
    const auto corners = mesh.GetCorners(triangle);
    for (int corner = 0; corner < 3; ++corner) {
      const int vertex = corners[corner];
      const VKMMathPoint at = mesh.GetPointAt(vertex);
      const bool isCornerNear = isNear(Simplex(at));
      for (const int around : mesh.GetTrianglesAround(vertex)) {
        if (seen.contains(around) || !mesh.IsTriangleActive(around)) continue;
        // Over a side: the next corner of this triangle is a corner of that one too.
        const int following = corners[NextCorner(corner)];
        const auto aroundCorners = mesh.GetCorners(around);
        const bool sharesSide = std::ranges::find(aroundCorners, following) != aroundCorners.end();
        if (!isCornerNear && !(sharesSide && isNear(Simplex(at, mesh.GetPointAt(following))))) {
          continue;
        }
        seen.insert(around);
        next.push_back(around);
      }
    }
  }
  return false;
}

bool IsClosed(VKMEdge* edge, double tolerance) {
  if (!edge) return false;
  const EdgeCourse course(*edge);
  return course.IsValid() && course.At(0).DistanceTo(course.At(1)) < tolerance;
}

}  // namespace

void Pipeline::DropDuplicatePieces(VKMHWBJournalList* journal) {
  if (!(toleranceG0 > 0)) return;
  struct Kept {
    Piece piece;
    std::optional<EdgeCourse> course;
    double length = 0;
  };
  std::vector<Kept> kept;
  const auto drop = [&](const Piece& piece) {
    dropped.push_back({piece.ancestor, DropReason::Duplicate});
    if (journal) journal->ReportDeletion({piece.edge});
  };
  for (const Piece& piece : pieces) {
    if (!piece.edge || !EdgeCourse(*piece.edge).IsValid()) {
      kept.push_back({piece, std::nullopt, 0});
      continue;
    }
    const EdgeCourse course(*piece.edge);
    // Each runs along the other: a short piece between the ends of a long one, as the stretch of
    // a closed stroke between its start and a contact, lies near that one's ends only.
    const auto original = std::ranges::find_if(kept, [&](const Kept& other) {
      return other.course && course.RunsAlong(*other.course, toleranceG0, kDuplicateSamples) &&
             other.course->RunsAlong(course, toleranceG0, kDuplicateSamples);
    });
    const double length = piece.edge->CalcLength();
    if (original == kept.end()) {
      kept.push_back({piece, course, length});
      continue;
    }
    // Of two strokes drawn along each other, the one that wavers less stays, whichever comes first.
    if (length < original->length * (1 - kLengthTie)) {
      drop(original->piece);
      *original = {piece, course, length};
    } else {
      drop(piece);
    }
  }
  pieces.RemoveAll();
  for (const Kept& piece : kept) pieces.Append(piece.piece);
  _duplicateCount = dropped.size();
}

void Pipeline::RecordDroppedPieces() {
  dropped.resize(_duplicateCount);
  if (!engine) return;
  for (int piece = 1; piece <= pieces.Size(); ++piece) {
    const int ancestor = pieces[piece].ancestor;
    if (!engine->IsConnectedEdge(piece)) {
      VKMEdge* edge = nullptr;
      engine->GetEdge(piece, edge);
      dropped.push_back({ancestor, IsClosed(edge, toleranceG0) ? DropReason::ClosedInTolerance
                                                               : DropReason::FreeEnd});
      continue;
    }
    int first = 0, second = 0;
    if (engine->GetNbreLoop() > 0 && engine->GetLoopPartageEdge(piece, first, second) == 0 &&
        first == 0 && second == 0) {
      dropped.push_back({ancestor, DropReason::InNoLoop});
    }
  }
}

VKMBvqBreakEdge& Pipeline::NewBreaker(VKMTopData* data) {
  pieces.RemoveAll();
  dropped.clear();
  _duplicateCount = 0;
  SetErrInfos({}, {}, {});
  breaker.emplace(factory, inputEdges, data);
  breaker->SetFace(inputFaces);
  breaker->SetConstraints(constraints);
  if (toleranceG0 > 0) breaker->SetToleranceG0(toleranceG0);
  return *breaker;
}

int Pipeline::Break(VKMListValVKMMathPoint& crossings) {
  const int status = breaker->ComputeBreakEdge();
  VKMListPtrVKMMathPoint points;
  breaker->GetBreakResult(points);
  for (VKMMathPoint* point : points) {
    crossings.Append(*point);
    delete point;
  }
  if (status == 0) TakePieces();
  return status;
}

std::optional<double> StrayFromMesh(const VKMEdge& edge, double tolerance, double most,
                                    const VKMCldPolygon& mesh, HoleSpan& holes) {
  const VKMCurve* curve = edge.GetFirstCurve();
  if (!curve) return std::nullopt;
  const double spacing = kMeshCheckShare * tolerance;
  std::optional<MeshLocation> before;
  const auto toSurface = [&](const VKMMathPoint& point) -> std::optional<double> {
    const auto foot = mesh.GetNearestLocation(point);
    if (!foot) return std::nullopt;
    // Within a triangle the chord lies on the surface. A gap narrower than the steps is finer
    // than this measures; one narrower than the triangles beside it may be a seam that patches
    // sample apart, but not one that the tolerance tells, however long the triangles.
    if (before && before->triangle != foot->triangle) {
      const double chord = before->point.DistanceTo(foot->point);
      const double crack =
          std::min(kCrackShare * LongestSide(mesh, before->triangle, foot->triangle), tolerance);
      if (!ChordOnSurface(before->point, foot->point, mesh, holes,
                          std::max({kShrinkOntoSurface * chord, spacing, crack}), 0) &&
          !JoinedNear(mesh, before->triangle, foot->triangle, Midpoint(before->point, foot->point),
                      kJoinReach * chord)) {
        return std::nullopt;
      }
    }
    before = foot;
    // Off a free border the hole span measures what the nearest point does.
    if (foot->kind == MeshLocation::Kind::Triangle) return foot->distance;
    return holes.Distance(point);
  };
  return BoundFromSurface(*curve, edge.GetLimits(), spacing, toSurface, most);
}

int Pipeline::RefuseStrayPieces() {
  if (!mesh || !(toleranceG0 > 0)) return 0;
  HoleSpan holes(*mesh);
  const double most = kMostWireDeviation * toleranceG0;
  for (int piece = 1; piece <= pieces.Size(); ++piece) {
    const VKMEdge* edge = pieces[piece].edge;
    const auto offSurface =
        edge ? StrayFromMesh(*edge, toleranceG0, most, *mesh, holes) : std::nullopt;
    if (offSurface && *offSurface <= most) continue;
    _errorNodes.RemoveAll();
    _errorEdges = {piece};
    _errorLoops.RemoveAll();
    return kNoNetwork;
  }
  return 0;
}

void Pipeline::TakePieces() {
  VKMListPtrVKMEdge edges;
  VKMRawCollint ancestors;
  VKMRawCollint cutCounts;
  breaker->GetBreakResult(edges);
  breaker->GetAncestorList(ancestors);
  breaker->GetNbIntersection(cutCounts);

  for (int piece = 1; piece <= edges.Size(); ++piece) {
    // The breaker's edge for one that it has not cut may be an approximation.
    const int ancestor = ancestors[piece];
    const bool isCut = cutCounts[ancestor] != 0;
    pieces.Append(PieceOf(isCut ? edges[piece] : inputEdges[ancestor], ancestor));
  }
  if (!edges.IsEmpty()) return;
  for (int input = 1; input <= inputEdges.Size(); ++input) {
    pieces.Append(PieceOf(inputEdges[input], input));
  }
}

Piece Pipeline::PieceOf(VKMEdge* edge, int ancestor) const {
  return {edge, EntryOr(inputFaces, ancestor), ancestor};
}

void Pipeline::Load(std::unique_ptr<VKMBvqNetworkEngine> newEngine) {
  engine = std::move(newEngine);
  _networkEdges.RemoveAll();
  VKMListPtrVKMFace faces;
  for (const Piece& piece : pieces) faces.Append(piece.face);
  VKMRawCollint numbers;
  engine->AddEdge(PieceEdges(), faces, numbers);
  engine->SetPolygon(mesh);
}

int Pipeline::PassConstraints() {
  if (!engine) return kNoNetwork;
  VKMRawCollint codes;
  for (const Piece& piece : pieces) {
    if (piece.ancestor < 1) return kNoAncestor;
    if (piece.ancestor > constraints.Size()) return kNoConstraint;
    codes.Append(constraints[piece.ancestor]);
  }
  return engine->SetCNConstraints(codes);
}

int Pipeline::NumberNetworkEdges() {
  int count = 0;
  for (int piece = 1; piece <= pieces.Size(); ++piece) {
    _networkEdges.Append(engine->IsConnectedEdge(piece) ? ++count : kNotConnected);
  }
  return engine->GetNbreNoeud() > 0 ? 0 : kNoNetwork;
}

int Pipeline::Checked(int status) {
  if (status != 0) engine->GetErrInfos(_errorNodes, _errorEdges, _errorLoops);
  return status;
}

int Pipeline::AdjustNodes() {
  if (const int status = PassConstraints()) return status;
  engine->SetTolAngulaire(kNoAngle);
  return Checked(engine->AjustementAuxNoeudsNouvelleVersion());
}

int Pipeline::AdjustPieces() {
  if (const int status = AdjustNodes()) return status;
  for (int piece = 1; piece <= pieces.Size(); ++piece) engine->GetEdge(piece, pieces[piece].edge);
  return 0;
}

int Pipeline::MakePiecesTangent() {
  if (const int status = PassConstraints(); status < 0) return status;
  engine->SetTolAngulaire(angleG1Max);
  // The pieces have been moved to meet at the nodes: the tangency stage is bounded by the strokes.
  VKMListPtrVKMEdge strokes;
  for (const Piece& piece : pieces) strokes.Append(EntryOr(inputEdges, piece.ancestor));
  engine->SetReferenceEdges(strokes);
  VKMListPtrVKMEdge edges;
  engine->ComputeCurveTangency(edges);
  // There is no result at all while the angle is unset.
  for (int piece = 1; piece <= pieces.Size(); ++piece) {
    if (VKMEdge* edge = EntryOr(edges, piece)) pieces[piece].edge = edge;
  }
  return 0;
}

int Pipeline::MergePieces(std::vector<std::vector<int>>& groups) {
  groups.clear();
  if (const int status = PassConstraints()) return status;
  if (const int status = engine->TopologySimplification()) return status;

  VKMListPtrVKMEdge edges;
  VKMListPtrVKMFace faces;
  VKMRawCollint representatives;
  std::vector<std::vector<int>> members;
  engine->GetTopologySimplificationResult(edges, faces, representatives, members);

  const VKMList<Piece> unmerged = std::exchange(pieces, {});
  for (int entry = 1; entry <= edges.Size(); ++entry) {
    if (!edges[entry]) continue;
    std::vector<int>& group = groups.emplace_back();
    for (const int member : members[entry - 1]) group.push_back(unmerged[member].ancestor);
    pieces.Append(Piece{edges[entry], faces[entry], unmerged[representatives[entry]].ancestor,
                        group, engine->GetMergedKink(edges[entry])});
  }
  return 0;
}

std::vector<int> Pipeline::PieceNumbers(Scope scope) const {
  std::vector<int> numbers;
  for (int piece = 1; engine && piece <= pieces.Size(); ++piece) {
    if (scope == Scope::All || engine->IsConnectedEdge(piece)) numbers.push_back(piece);
  }
  return numbers;
}

VKMListPtrVKMEdge Pipeline::PieceEdges() const {
  VKMListPtrVKMEdge edges;
  for (const Piece& piece : pieces) edges.Append(piece.edge);
  return edges;
}

VKMListPtrVKMEdge Pipeline::CurrentEdges(Scope scope) const {
  VKMListPtrVKMEdge edges;
  for (const int piece : PieceNumbers(scope)) {
    VKMEdge* edge = nullptr;
    engine->GetEdge(piece, edge);
    edges.Append(edge);
  }
  return edges;
}

int Pipeline::NetworkEdgeOf(int piece) const {
  return EntryOr(_networkEdges, piece, kNotConnected);
}

int Pipeline::GetInfoNoeud(int node, VKMMathPoint& point, VKMMathVector& normal) const {
  return engine ? engine->GetInfoNoeud(node, point, normal) : 1;
}

int Pipeline::GetEdgesOfNode(int node, VKMRawCollint& edges, VKMRawCollint& signs) const {
  edges.RemoveAll();
  signs.RemoveAll();
  if (!engine) return 0;
  const int count = engine->GetEdgeListePourUnNoeud(node, edges, signs);
  for (int& edge : edges) edge = NetworkEdgeOf(edge);
  return count;
}

int Pipeline::GetCreases(VKMListPtrVKMEdge& edges, VKMRawCollint& codes) {
  edges.RemoveAll();
  codes.RemoveAll();
  if (!engine) return 1;
  engine->UpdateCNConstraint();
  VKMListPtrVKMEdge allEdges;
  VKMRawCollint allCodes;
  const int status = engine->GetConstraintsEdges(allEdges, allCodes);
  for (const int piece : PieceNumbers(Scope::Connected)) {
    edges.Append(allEdges[piece]);
    codes.Append(allCodes[piece]);
  }
  return status;
}

void Pipeline::GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges, VKMRawCollint& loops) const {
  nodes = _errorNodes;
  edges = _errorEdges;
  loops = _errorLoops;
}

void Pipeline::SetErrInfos(const VKMRawCollint& nodes, const VKMRawCollint& edges,
                           const VKMRawCollint& loops) {
  _errorNodes = nodes;
  _errorEdges = edges;
  _errorLoops = loops;
}

}  // namespace vkm::network
