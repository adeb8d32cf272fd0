#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "VKMBvqBreakEdge.h"
#include "VKMBvqNetworkEngine.h"
#include "platform/math/VKMMathLists.h"

class VKMHWBJournalList;

namespace vkm {
class HoleSpan;
}

namespace vkm::network {

/// The statuses that the drivers add to those of the breaker and the engine.
inline constexpr int kNoNetwork = -1;
inline constexpr int kNoConstraint = -2;
inline constexpr int kNoAncestor = -3;

/// In place of the network edge number of a piece with a free end.
inline constexpr int kNotConnected = -1;

/// The angular tolerance under which the engine makes nothing tangent.
inline constexpr double kNoAngle = -1;

/// One current edge of a driver. Its position is its edge number in the engine.
struct Piece {
  VKMEdge* edge = nullptr;
  VKMFace* face = nullptr;
  int ancestor = 0;          ///< The number of its input edge.
  std::vector<int> group{};  ///< After simplification, the ancestors of all that it merges.
  double mergedKink = 0;     ///< The largest kink inside it that simplification merged, degrees.
};

/// Why a piece of an input edge is left out of the network; callers receive these values.
enum class DropReason {
  FreeEnd = 1,            ///< An end meets no other end within the G0 tolerance.
  ClosedInTolerance = 2,  ///< Its ends meet each other within the G0 tolerance, and nothing else.
  Duplicate = 3,          ///< It runs within the G0 tolerance of a shorter piece, end to end.
  InNoLoop = 4,           ///< It joins two nodes, but no loop runs along it.
};

struct DroppedPiece {
  int input = 0;  ///< The number of its input edge.
  DropReason reason = DropReason::FreeEnd;
};

/// Takes the cells that are faces; any other gives a null entry.
VKMListPtrVKMFace AsFaces(const VKMListPtrVKMCell& cells);

/// An upper bound of how far an edge, between its limits, strays from the surface that `mesh`
/// samples, measured at steps of a twentieth of `tolerance`; over a hole, from the surface that
/// the hole leaves out (`holes` knows the free borders of `mesh`). None for an edge without a
/// curve, where a point of it reaches no surface, or where it leaves the surface that it follows:
/// between the nearest points of the mesh from each two of its points, the chord lies on the
/// surface within an eighth of its length, or else each half of it does once the chord's middle
/// is brought onto the mesh, down to 16 halvings or to a 64th of the chord; or else the triangles
/// join its two ends without leaving the ball of twice its length about its middle. A chord across
/// a crease, a fold, a knife edge or a valley whose sides meet at more than about 28 degrees lies
/// on one surface so; one that crosses the air between two sheets, as where a stroke laid on what
/// a view shows jumps past a silhouette, keeps a piece as long as the gap, half of it off both
/// sheets, however near they are, and they are joined farther away or not at all. A gap narrower
/// than the steps, or than both a twentieth of the sides of the triangles beside it and the
/// tolerance, is a crack in one surface, as between patches that do not quite meet. The measure
/// stops once the bound passes `most`, which then tells the edge too far.
std::optional<double> StrayFromMesh(const VKMEdge& edge, double tolerance, double most,
                                    const VKMCldPolygon& mesh, HoleSpan& holes);

/// The state of a network driver, and the work that its two versions share. Each version makes its
/// own breaker and engines, and sets them up between these steps.
struct Pipeline {
  /// Starts a run afresh, with a breaker that knows the inputs and the tolerance.
  VKMBvqBreakEdge& NewBreaker(VKMTopData* data);

  /// Runs that breaker and takes its pieces. The crossing points are appended, also on failure.
  int Break(VKMListValVKMMathPoint& crossings);

  /// Of pieces that run within the G0 tolerance of each other from end to end, keeps the shortest,
  /// or the earliest of those as short to 1e-9, and records the others. The journal, if any, learns
  /// of their deletion.
  void DropDuplicatePieces(VKMHWBJournalList* journal);

  /// `kNoNetwork`, with the first such piece in the error lists, when a piece strays from the mesh
  /// by more than `kMostWireDeviation` G0 tolerances, or leaves the surface that it follows at all,
  /// as a stroke laid on what a view shows does where it jumps past a silhouette to another sheet
  /// (`StrayFromMesh`). Over a hole the piece is measured from the surface that the hole
  /// leaves out, so that it may bridge it. 0 without a mesh or a G0 tolerance.
  int RefuseStrayPieces();

  /// Records, after the duplicates, the pieces that the engine leaves out of the network, and once
  /// the loops are known those that no loop runs along.
  void RecordDroppedPieces();

  /// Replaces the engine by one that holds the pieces and the mesh.
  void Load(std::unique_ptr<VKMBvqNetworkEngine> newEngine);

  /// Gives the engine the code of each piece's ancestor. Answers `kNoNetwork` without engine,
  /// `kNoAncestor`, `kNoConstraint`, or the engine's refusal, which alone is positive.
  int PassConstraints();

  /// Numbers the pieces that lie on nodes. `kNoNetwork` when there is no node.
  int NumberNetworkEdges();

  /// Answers `status`, and keeps the engine's error lists if it is not 0.
  int Checked(int status);

  /// Rebuilds the engine's edges through their nodes, making nothing tangent.
  int AdjustNodes();

  /// These three replace the pieces. The engine has the new edges, but its nodes are the old ones.
  int AdjustPieces();
  int MakePiecesTangent();
  int MergePieces(std::vector<std::vector<int>>& groups);

  enum class Scope { All, Connected };

  /// The numbers of the pieces, or of the network edges among them; none without engine.
  std::vector<int> PieceNumbers(Scope scope) const;
  VKMListPtrVKMEdge PieceEdges() const;
  VKMListPtrVKMEdge CurrentEdges(Scope scope) const;

  /// One member of each of those pieces.
  template <class Value>
  std::vector<Value> Column(Scope scope, Value Piece::*member) const {
    std::vector<Value> values;
    for (const int piece : PieceNumbers(scope)) values.push_back(pieces[piece].*member);
    return values;
  }

  int NetworkEdgeOf(int piece) const;

  // The queries that both versions offer, in network edge numbers.
  int GetInfoNoeud(int node, VKMMathPoint& point, VKMMathVector& normal) const;
  int GetEdgesOfNode(int node, VKMRawCollint& edges, VKMRawCollint& signs) const;
  int GetCreases(VKMListPtrVKMEdge& edges, VKMRawCollint& codes);
  void GetErrInfos(VKMRawCollint& nodes, VKMRawCollint& edges, VKMRawCollint& loops) const;
  void SetErrInfos(const VKMRawCollint& nodes, const VKMRawCollint& edges,
                   const VKMRawCollint& loops);

  VKMGeoFactory* factory = nullptr;
  VKMCldPolygon* mesh = nullptr;
  VKMListPtrVKMEdge inputEdges;
  VKMListPtrVKMFace inputFaces;
  VKMRawCollint constraints;

  double toleranceG0 = 0;  ///< Unset unless positive.
  double filterLength = -1;
  double angleG1Max = kNoAngle;

  std::optional<VKMBvqBreakEdge> breaker;
  std::unique_ptr<VKMBvqNetworkEngine> engine;
  VKMList<Piece> pieces;
  std::vector<DroppedPiece> dropped;

private:
  void TakePieces();
  Piece PieceOf(VKMEdge* edge, int ancestor) const;

  VKMRawCollint _networkEdges;
  VKMRawCollint _errorNodes;
  VKMRawCollint _errorEdges;
  VKMRawCollint _errorLoops;
  std::size_t _duplicateCount = 0;
};

/// The entry of a list, or `missing` where the list is too short.
template <class Value>
Value EntryOr(const VKMList<Value>& list, int position, Value missing = Value()) {
  return position >= 1 && position <= list.Size() ? list[position] : missing;
}

}  // namespace vkm::network
