#include "network/engine/NodeNormals.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "VKMCldEdgeFaceServices.h"
#include "VKMCldGeoServices.h"
#include "network/engine/Network.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMCurve.h"

namespace vkm::network {
namespace {

constexpr int kSamplesPerEnd = 51;
constexpr double kCollinearRadians = 0.1;
constexpr double kFlatnessRatio = 0.1;
constexpr double kSnapDegrees = 15;
constexpr double kShortestProjectedTangent = 0.05;
constexpr double kKeysPerDegree = 1000;
/// Ends whose tangents lie this close, in degrees, leave the node together, as where a curve
/// touches another: their order comes from where they are a little farther on.
constexpr double kTouchingDegrees = 0.5;
/// How far on, in G0 tolerances and at most a quarter of the edge, that order is read.
constexpr double kTouchReachInTolerances = 10;
/// Steps along an edge over which a node's normal is carried to the node at its other end.
constexpr int kCarrySteps = 64;
/// Edges that carry a normal nearly across the other node's tell nothing of its side.
constexpr double kLeastAgreement = 0.25;

/// The normal of a node, and the direction from which the angles of its edges count.
struct Frame {
  VKMMathVector normal;
  VKMMathVector first;
};

Frame FrameOf(const VKMMathPlane& plane) { return {plane.GetNormal(), plane.GetFirstDirection()}; }

/// The stretches of a node's edges next to it, each shifted to start at the node.
struct Star {
  std::vector<double> coordinates;
  std::vector<VKMMathVector> chords;
};

void PointsSurEdge(const Edge& edge, int side, double length, const VKMMathPoint& origin,
                   Star& star) {
  const End& near = edge.ends[side];
  const End& far = edge.ends[1 - side];
  const double step =
      (far.parameter - near.parameter) * std::min(1.0, length / edge.length) / (kSamplesPerEnd - 1);
  VKMMathPoint point;
  for (int i = 0; i < kSamplesPerEnd; ++i) {
    point = origin + (edge.curve->EvalPoint(near.parameter + i * step) - near.point);
    star.coordinates.insert(star.coordinates.end(), {point.x, point.y, point.z});
  }
  star.chords.push_back(point - origin);
}

/// The normal of the mesh at the node's foot, and whether the node lies on the mesh there.
struct MeshNormal {
  VKMMathVector normal;
  bool isUnder = false;
};

std::optional<MeshNormal> NormaleNoeudOnPolygone(VKMCldPolygon* mesh, const Node& node,
                                                 double toleranceG0) {
  if (!mesh) return std::nullopt;
  VKMMathPoint projected;
  VKMMathVector normal;
  const int status =
      VKMCldEdgeFaceServices().NormalePointOnPolygone(mesh, node.position, projected, normal);
  if (status != 0 || normal.IsZero()) return std::nullopt;
  return MeshNormal{normal.Normalized(), projected.DistanceTo(node.position) <= toleranceG0};
}

Frame FrameOfTwoEnds(const Star& star, const std::optional<VKMMathVector>& meshNormal) {
  const VKMMathVector first = star.chords[0].Normalized();
  const VKMMathVector second = star.chords[1].Normalized();
  if (!first.IsParallel(second, kCollinearRadians)) {
    return {Cross(first, second).Normalized(), first};
  }
  return {meshNormal.value_or(VKMMathPlane({}, first).GetFirstDirection()), first};
}

Frame FrameOfManyEnds(const Star& star) {
  VKMMathPlane median;
  double spreads[3] = {};
  VKMCldGeoServices::GetMedianPlaned(
      star.coordinates.data(), static_cast<int>(star.coordinates.size() / 3), median, spreads);
  if (spreads[2] < kFlatnessRatio * (spreads[0] + spreads[1])) return FrameOf(median);

  // The edges leave the node as they would the tip of a cone, unless they balance each other.
  VKMMathVector axis;
  for (const VKMMathVector& chord : star.chords) axis += chord;
  if (axis.IsZero()) return FrameOf(median);
  return {axis.Normalized(), star.chords[0].Across(axis).Normalized()};
}

/// The world axis, of either sense, that lies close to a direction.
std::optional<VKMMathVector> DirectionPrincipale(const VKMMathVector& direction) {
  const int dominant = direction.DominantAxis();
  const VKMMathVector axis = VKMMathVector::Axis(dominant) * (direction[dominant] < 0 ? -1 : 1);
  if (direction.AngleTo(axis) < kSnapDegrees) return axis;
  return std::nullopt;
}

Frame FrameAt(const Network& network, const Node& node) {
  Star star;
  for (const int end : node.ring) {
    PointsSurEdge(network.edges[EdgeOfEnd(end)], SideOfEnd(end), network.toleranceG0, node.position,
                  star);
  }
  // On a scan the normal is the surface's under the node: the chords of curves drawn on it span
  // its tangent plane only where they leave the node at an angle, and a curve that runs on through
  // the node spans its own osculating plane instead.
  // A node off the scan, beyond G0, has no surface under it: its edges tell its plane.
  const auto foot = NormaleNoeudOnPolygone(network.mesh, node, network.toleranceG0);
  if (foot && foot->isUnder) {
    const VKMMathVector across = star.chords.front().Across(foot->normal);
    if (!across.IsZero()) return {foot->normal, across.Normalized()};
    return FrameOf(VKMMathPlane(node.position, foot->normal));
  }
  const std::optional<VKMMathVector> meshNormal = foot ? std::optional(foot->normal) : std::nullopt;
  Frame frame = node.ring.size() == 2 ? FrameOfTwoEnds(star, meshNormal) : FrameOfManyEnds(star);
  if (const auto axis = DirectionPrincipale(frame.normal)) {
    frame = FrameOf(VKMMathPlane(node.position, *axis));
  }
  if (meshNormal && Dot(*meshNormal, frame.normal) < 0) frame.normal = -frame.normal;
  return frame;
}

/// The direction in which an end's edge lies from the node a little farther on, in the node plane.
VKMMathVector FartherOn(const Network& network, int end, const VKMMathVector& normal) {
  const Edge& edge = network.edges[EdgeOfEnd(end)];
  const End& near = edge.ends[SideOfEnd(end)];
  const End& far = edge.ends[1 - SideOfEnd(end)];
  const double share =
      edge.length > 0 ? std::min(0.25, kTouchReachInTolerances * network.toleranceG0 / edge.length)
                      : 0.25;
  const VKMMathPoint point =
      edge.curve->EvalPoint(near.parameter + share * (far.parameter - near.parameter));
  return (point - near.point).Across(normal);
}

/// Orders each run of ends that leave the node together by the angle at which they lie a little
/// farther on, measured from their common tangent.
void SeparateTouchingEnds(const Network& network, const Frame& frame,
                          std::vector<std::pair<int, int>>& keysAndEnds) {
  const int touching = static_cast<int>(std::lround(kTouchingDegrees * kKeysPerDegree));
  // Ends that leave together across the direction from which the angles count are one run too:
  // those just below a full turn go first, a turn lower.
  const int fullTurn = static_cast<int>(std::lround(360 * kKeysPerDegree));
  for (std::size_t moved = 1;
       moved < keysAndEnds.size() &&
       keysAndEnds.front().first + fullTurn - keysAndEnds.back().first <= touching;
       ++moved) {
    std::pair<int, int> wrapped = keysAndEnds.back();
    wrapped.first -= fullTurn;
    keysAndEnds.pop_back();
    keysAndEnds.insert(keysAndEnds.begin(), wrapped);
  }
  for (std::size_t first = 0; first < keysAndEnds.size();) {
    std::size_t last = first + 1;
    while (last < keysAndEnds.size() &&
           keysAndEnds[last].first - keysAndEnds[last - 1].first <= touching) {
      ++last;
    }
    if (last - first > 1) {
      const VKMMathVector common =
          network.GetTangenteVertex(keysAndEnds[first].second).Across(frame.normal);
      std::vector<std::pair<double, int>> anglesAndEnds;
      for (std::size_t k = first; k < last; ++k) {
        const int end = keysAndEnds[k].second;
        double degrees = common.AngleTo(FartherOn(network, end, frame.normal), frame.normal);
        if (degrees > 180) degrees -= 360;
        anglesAndEnds.emplace_back(degrees, end);
      }
      std::ranges::stable_sort(anglesAndEnds, {}, &std::pair<double, int>::first);
      for (std::size_t k = first; k < last; ++k) {
        keysAndEnds[k].second = anglesAndEnds[k - first].second;
      }
    }
    first = last;
  }
}

bool OrderRing(Network& network, int node, const Frame& frame) {
  std::vector<int>& ring = network.nodes[node].ring;
  std::vector<std::pair<int, int>> keysAndEnds;
  for (const int end : ring) {
    const VKMMathVector tangent = network.GetTangenteVertex(end).Across(frame.normal);
    if (tangent.Norm() < kShortestProjectedTangent) {
      network.errorNodes.Append(node);
      network.errorEdges.Append(EdgeOfEnd(end));
      return false;
    }
    const double degrees = frame.first.AngleTo(tangent, frame.normal);
    keysAndEnds.emplace_back(static_cast<int>(std::lround(degrees * kKeysPerDegree)), end);
  }
  std::ranges::stable_sort(keysAndEnds, {}, &std::pair<int, int>::first);
  SeparateTouchingEnds(network, frame, keysAndEnds);
  std::ranges::transform(keysAndEnds, ring.begin(), &std::pair<int, int>::second);
  return true;
}

/// How the normal of an edge's start node, carried along the edge with the least turn, meets the
/// normal of its end node: positive where they face the same side of the surface.
double CarriedAgreement(const Edge& edge, const VKMMathVector& startNormal,
                        const VKMMathVector& endNormal) {
  const double low = edge.ends[kStartSide].parameter;
  const double high = edge.ends[kEndSide].parameter;
  VKMMathVector carried = startNormal;
  for (int k = 1; k <= kCarrySteps; ++k) {
    const VKMMathVector tangent = edge.curve->EvalFirstDeriv(low + (high - low) * k / kCarrySteps);
    const VKMMathVector across = carried.Across(tangent);
    if (!across.IsZero()) carried = across.Normalized();
  }
  return Dot(carried, endNormal);
}

/// The connected pieces of the scan under the nodes.
struct PiecesUnderNodes {
  /// Under each node on the scan, from 0, or -1.
  std::vector<int> pieceOfNode;
  std::vector<double> areaOfPiece;
};

PiecesUnderNodes PieceUnderNodes(const Network& network, const std::vector<bool>& isOnScan) {
  PiecesUnderNodes under{std::vector<int>(isOnScan.size(), -1), {}};
  if (std::ranges::count(isOnScan, true) < 2) return under;
  const std::vector<std::vector<int>> pieces = network.mesh->GetTriangleStore().ConnectedPieces();
  std::vector<int> pieceOfTriangle;
  for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
    double area = 0;
    for (const int triangle : pieces[piece]) {
      if (triangle >= static_cast<int>(pieceOfTriangle.size())) {
        pieceOfTriangle.resize(triangle + 1, -1);
      }
      pieceOfTriangle[triangle] = static_cast<int>(piece);
      const auto [a, b, c] = network.mesh->GetCornerPoints(triangle);
      area += Cross(b - a, c - a).Norm() / 2;
    }
    under.areaOfPiece.push_back(area);
  }
  for (std::size_t node = 0; node < isOnScan.size(); ++node) {
    if (!isOnScan[node]) continue;
    const auto foot =
        network.mesh->GetNearestLocation(network.nodes[static_cast<int>(node) + 1].position);
    if (foot && foot->triangle > 0 && foot->triangle < static_cast<int>(pieceOfTriangle.size())) {
      under.pieceOfNode[node] = pieceOfTriangle[foot->triangle];
    }
  }
  return under;
}

/// Gives the normals of each connected part of the network one side of the surface. The scan's
/// normals follow its oriented order, which agrees across each connected piece of the scan but may
/// read one piece one way and the next the other way, as on a scan of several zones or of loose
/// triangles: the ring orders would then turn against each other and no loop could be traced.
/// The nodes on one piece face it together, as the scan's normals there do. Between pieces, and to
/// nodes off the scan, the start node's normal is carried along each edge to the end node; the
/// edges that tell most clearly join the nodes first, so that the answer does not follow their
/// numbers, and each part then takes the side that most of its nodes on the scan already face, or
/// with as many each way, the side that the larger area of its pieces faces.
void OrientAlongEdges(const Network& network, const std::vector<bool>& isOnScan,
                      std::vector<Frame>& frames) {
  struct Link {
    double clarity;
    int from, to;
    bool agrees;
  };
  // Above any agreement carried along an edge.
  constexpr double kSamePiece = 2;
  std::vector<Link> links;
  const PiecesUnderNodes under = PieceUnderNodes(network, isOnScan);
  const std::vector<int>& pieceOfNode = under.pieceOfNode;
  std::vector<int> firstOnPiece;
  for (int node = 0; node < static_cast<int>(pieceOfNode.size()); ++node) {
    const int piece = pieceOfNode[node];
    if (piece < 0) continue;
    if (piece >= static_cast<int>(firstOnPiece.size())) firstOnPiece.resize(piece + 1, -1);
    if (firstOnPiece[piece] < 0) {
      firstOnPiece[piece] = node;
    } else {
      links.push_back({kSamePiece, firstOnPiece[piece], node, true});
    }
  }
  for (const Edge& edge : network.edges) {
    const int from = edge.ends[kStartSide].node;
    const int to = edge.ends[kEndSide].node;
    if (!edge.isActive || !edge.curve || from == 0 || to == 0 || from == to) continue;
    if (pieceOfNode[from - 1] >= 0 && pieceOfNode[from - 1] == pieceOfNode[to - 1]) continue;
    const double agreement = CarriedAgreement(edge, frames[from - 1].normal, frames[to - 1].normal);
    if (std::abs(agreement) < kLeastAgreement) continue;
    links.push_back({std::abs(agreement), from - 1, to - 1, agreement > 0});
  }
  std::ranges::stable_sort(links, std::greater{}, &Link::clarity);

  // A forest of the nodes, in which each knows whether it faces as its parent does.
  std::vector<int> parent(frames.size());
  std::vector<bool> isFlipped(frames.size(), false);
  std::iota(parent.begin(), parent.end(), 0);
  const auto root = [&](int node) {
    bool flipped = false;
    while (parent[node] != node) {
      flipped = flipped != isFlipped[node];
      node = parent[node];
    }
    return std::pair(node, flipped);
  };
  for (const Link& link : links) {
    const auto [fromRoot, fromFlipped] = root(link.from);
    const auto [toRoot, toFlipped] = root(link.to);
    if (fromRoot == toRoot) continue;
    parent[toRoot] = fromRoot;
    isFlipped[toRoot] = (fromFlipped != toFlipped) != !link.agrees;
  }

  std::vector<int> votes(frames.size(), 0);
  std::vector<double> areaVotes(frames.size(), 0);
  std::vector<bool> hasScan(frames.size(), false);
  std::vector<bool> flips(frames.size());
  for (std::size_t node = 0; node < frames.size(); ++node) {
    const auto [top, flipped] = root(static_cast<int>(node));
    flips[node] = flipped;
    if (!isOnScan[node]) continue;
    hasScan[top] = true;
    votes[top] += flipped ? -1 : 1;
    // The nodes on one piece share its side: the piece's area counts once, with its first node.
    const int piece = pieceOfNode[node];
    if (piece >= 0 && firstOnPiece[piece] == static_cast<int>(node)) {
      areaVotes[top] += flipped ? -under.areaOfPiece[piece] : under.areaOfPiece[piece];
    }
  }
  for (std::size_t node = 0; node < frames.size(); ++node) {
    const int top = root(static_cast<int>(node)).first;
    // A part with no node on the scan keeps the normals that its edges gave.
    if (!hasScan[top]) continue;
    // Equal areas too, as on a symmetric scan, leave the side of the part's root in the forest,
    // which follows the order of the edges that joined it.
    const bool isAgainst = votes[top] < 0 || (votes[top] == 0 && areaVotes[top] < 0);
    if (flips[node] != isAgainst) frames[node].normal = -frames[node].normal;
  }
}

}  // namespace

bool HasNormalOfScan(const Network& network, const Node& node) {
  const auto foot = NormaleNoeudOnPolygone(network.mesh, node, network.toleranceG0);
  return foot && foot->isUnder;
}

bool ComputeNormaleAuxNoeuds(Network& network) {
  network.areNormalsComputed = true;
  std::vector<Frame> frames;
  std::vector<bool> isOnScan;
  for (const Node& node : network.nodes) {
    frames.push_back(FrameAt(network, node));
    isOnScan.push_back(HasNormalOfScan(network, node));
  }
  OrientAlongEdges(network, isOnScan, frames);
  for (int node = 1; node <= network.nodes.Size(); ++node) {
    const Frame& frame = frames[node - 1];
    network.nodes[node].normal = frame.normal;
    if (!OrderRing(network, node, frame)) return false;
  }
  return true;
}

}  // namespace vkm::network
