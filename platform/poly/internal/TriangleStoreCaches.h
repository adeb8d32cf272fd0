#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/math/BoxTree.h"
#include "platform/poly/TriangleStore.h"
#include "platform/poly/internal/Adjacency.h"

namespace vkm {

/// A sum that keeps the digits that its running total rounds away (Neumaier's compensation), so
/// that terms added and later taken back leave it within a rounding of its true total.
struct CompensatedSum {
  double total = 0.0;
  double error = 0.0;

  void Add(double term) {
    const double sum = total + term;
    error += std::abs(total) >= std::abs(term) ? (total - sum) + term : (term - sum) + total;
    total = sum;
  }
  double Value() const { return total + error; }
  /// Adds what another sum holds, `sign` times, as if each of its terms were added or taken back.
  void Add(const CompensatedSum& other, int sign = 1) {
    Add(sign * other.total);
    Add(sign * other.error);
  }
};

/// What the reading of a piece is decided from: sums over its triangles, each read by its own
/// flag `reversed` alone (the piece's base reading).
struct PieceMeasures {
  CompensatedSum forwardArea;   ///< Of the triangles that the base reading leaves in stored order.
  CompensatedSum backwardArea;  ///< Of the others.
  /// The volume that the base reading bounds, positive when its normals point away from it:
  /// tetrahedra from the orientation's origin.
  CompensatedSum volume;
  /// Of each triangle's area and perimeter, each times its scale: the largest coordinate of its
  /// corners, in absolute value, about the origin or about `Orientation::origin`, at which
  /// rounding moves its corners and its terms.
  CompensatedSum reachTimesArea;
  CompensatedSum reachTimesPerimeter;
  int freeSides = 0;      ///< Sides without a neighbour.
  int backwardCount = 0;  ///< Triangles that the base reading turns.
  /// Triangles whose area or volume is not finite, as with a corner at NaN: they are left out of
  /// the sums, and the piece counts as open.
  int unmeasured = 0;

  /// Adds the sums of a part that joins the piece.
  void Add(const PieceMeasures& part) { Combine(part, 1); }
  /// Takes away the sums of a part of the piece.
  void TakeAway(const PieceMeasures& part) { Combine(part, -1); }

private:
  void Combine(const PieceMeasures& part, int sign) {
    for (CompensatedSum PieceMeasures::*sum :
         {&PieceMeasures::forwardArea, &PieceMeasures::backwardArea, &PieceMeasures::volume,
          &PieceMeasures::reachTimesArea, &PieceMeasures::reachTimesPerimeter}) {
      (this->*sum).Add(part.*sum, sign);
    }
    freeSides += sign * part.freeSides;
    backwardCount += sign * part.backwardCount;
    unmeasured += sign * part.unmeasured;
  }
};

/// Connected groups, or clusters, of at most `kSize` triangles in each larger piece, and which of
/// them touch, so that a search across a piece can step over whole clusters instead of single
/// triangles.
///
/// An edit makes the cluster of its triangle, and those of the triangles whose neighbours it
/// changes, dirty. A clean cluster therefore still holds all its triangles, joined among
/// themselves, and its triangles touch triangles of the clusters listed and of no other. A search
/// that goes over a dirty cluster makes it clean again where what is left of it still holds
/// together.
///
/// All triangles of a clean cluster lie in one piece, which the cluster holds for them (or its
/// group, while that is clean), with the sums of their measures, so that a part of a piece that
/// comes away changes piece in a step for each clean cluster or group that it holds. Only the
/// triangles of dirty clusters, and those in no cluster, hold their piece themselves.
struct Clusters {
  static constexpr int kSize = 64;

  std::vector<int> clusterOf;  ///< By triangle: its cluster from 1, or 0 for none.
  /// By cluster, and one past the last: where the room for its triangles, and for the clusters
  /// that it touches, starts; `memberEnd` and `touchEnd` say how much of it is used.
  std::vector<int> memberStart, memberEnd, members;
  /// By cluster: where its triangles that touch other clusters, which come first, end.
  std::vector<int> borderEnd;
  std::vector<int> touchStart, touchEnd, touching;  ///< 0 for a triangle in no cluster.
  std::vector<std::uint8_t> isDirty;  ///< By cluster; 0 stands for none and is always dirty.
  /// Triangles of larger pieces that searches went over one at a time since the clusters were made.
  std::size_t singleSteps = 0;

  int ClusterOf(int triangle) const {
    return triangle < std::ssize(clusterOf) ? clusterOf[triangle] : 0;
  }
  /// The cluster of the triangle if it is clean, else 0.
  int CleanClusterOf(int triangle) const {
    const int cluster = ClusterOf(triangle);
    return cluster != 0 && !isDirty[cluster] ? cluster : 0;
  }
  std::span<const int> Members(int cluster) const {
    return std::span(members).subspan(memberStart[cluster],
                                      memberEnd[cluster] - memberStart[cluster]);
  }
  std::span<const int> Border(int cluster) const {
    return std::span(members).subspan(memberStart[cluster],
                                      borderEnd[cluster] - memberStart[cluster]);
  }
  std::span<const int> Touching(int cluster) const {
    return std::span(touching).subspan(touchStart[cluster],
                                       touchEnd[cluster] - touchStart[cluster]);
  }
  /// By cluster, while it is clean and its group is not: the piece of its triangles. By cluster
  /// and by group while clean: the sums of its triangles' measures, its lowest triangle, and for a
  /// group how many triangles it holds.
  std::vector<int> clusterPiece;
  std::vector<PieceMeasures> clusterMeasures;
  std::vector<int> clusterLowest;
  std::vector<int> groupPiece, groupLowest, groupSize;
  std::vector<PieceMeasures> groupMeasures;
  /// By cluster and by group: whether a split gave it a piece that its triangles, or for a group
  /// its clusters, do not hold, to be handed down when it gets dirty.
  std::vector<std::uint8_t> hasNewPiece, hasGroupNewPiece;

  /// The piece of the triangles of a clean cluster.
  int PieceOfClean(int cluster) const {
    const int group = groupOf[cluster];
    return isGroupDirty[group] ? clusterPiece[cluster] : groupPiece[group];
  }

  /// The clusters fall in turn into connected groups of at most `kGroupSize`, so that a search
  /// across a large piece steps over a whole group where no edit has touched it. A group is clean
  /// while all its clusters have stayed clean since it was made; it is not made clean again.
  static constexpr int kGroupSize = 32;
  std::vector<int> groupOf;  ///< By cluster: its group from 1; 0 for none.
  /// By group, and one past the last: where its clusters, and the groups that it touches, start.
  std::vector<int> groupMemberStart, groupMembers;
  std::vector<int> groupTouchStart, groupTouching;
  std::vector<std::uint8_t> isGroupDirty;  ///< By group; 0 stands for none and is always dirty.

  /// The group of a cluster if it is clean, else 0.
  int CleanGroupOf(int cluster) const {
    const int group = groupOf[cluster];
    return isGroupDirty[group] ? 0 : group;
  }
  std::span<const int> GroupMembers(int group) const {
    return std::span(groupMembers)
        .subspan(groupMemberStart[group], groupMemberStart[group + 1] - groupMemberStart[group]);
  }
  std::span<const int> GroupTouching(int group) const {
    return std::span(groupTouching)
        .subspan(groupTouchStart[group], groupTouchStart[group + 1] - groupTouchStart[group]);
  }
};

/// Which triangles must be read backwards, and how each piece is read.
///
/// On a common winding every vector is empty. Otherwise each piece has a number, its lowest
/// triangle, the sums of `PieceMeasures` and a flag that turns all its triangles at once, set from
/// those sums after every edit (see `TriangleStore::OrientationFlag` for the rule), so that an edit
/// that tips the balance of a piece costs a flag rather than a pass over the piece.
struct Orientation {
  std::vector<bool> reversed;  ///< By triangle; read through the flag of its piece.
  /// By triangle: its piece from 1, or 0 for none; read through `PieceOf`, as the clean clusters
  /// hold the piece of their triangles.
  std::vector<int> pieceOf;
  /// By piece: its lowest triangle, 0 for an emptied one. Only a tie reads it, so where an edit
  /// took the lowest away it is left to be found then: -n says that all the piece's triangles are
  /// numbered n or above.
  std::vector<int> lowest;
  std::vector<bool> turned;  ///< By piece: whether its triangles read `reversed` the other way.
  std::vector<int> sizes;    ///< By piece: how many triangles it holds, so that an emptied one
                             ///< needs no look for a next lowest triangle.
  std::vector<PieceMeasures> measures;  ///< By piece.
  /// By triangle, as last added to the sums of its piece: its area, the volume of the tetrahedron
  /// from `origin` in stored order, its scale and perimeter (rounded up) and how many of its sides
  /// have no neighbour.
  std::vector<double> areaOf;
  std::vector<double> volumeOf;
  std::vector<float> reachOf;
  std::vector<float> perimeterOf;
  std::vector<std::uint8_t> freeSidesOf;
  /// Fixed while the sums last, near the mesh, so that far from the origin they keep their digits.
  VKMMathPoint origin;
  Clusters clusters;  ///< Of the pieces, once they are known.
  bool isConsistent = true;

  bool HasPieces() const { return !pieceOf.empty(); }
  int PieceOf(int triangle) const {
    if (triangle >= std::ssize(pieceOf)) return 0;
    const int cluster = clusters.CleanClusterOf(triangle);
    return cluster == 0 ? pieceOf[triangle] : clusters.PieceOfClean(cluster);
  }
  /// Makes the cluster of the triangle, and its group, dirty; its triangles then hold their piece
  /// themselves.
  void MarkDirty(int triangle);
  /// Has every triangle hold its piece itself, as before the clusters are made again.
  void HandDownPieces();
  /// Adds what the triangle last added to the sums of its piece, times `sign`, to `sums`.
  void AddTerms(PieceMeasures& sums, int triangle, int sign) const;
  /// Triangles beyond the ends, as those added while the flags are held, are not reversed.
  bool IsReversed(int triangle) const {
    if (triangle >= std::ssize(reversed)) return false;
    const int piece = PieceOf(triangle);
    return reversed[triangle] != (piece != 0 && turned[piece]);
  }
  /// A new piece, empty and not turned.
  int AddPiece(int lowestTriangle);
  /// Takes the area and volume of the triangle from its corners, and adds them to its piece.
  void Measure(int triangle, const std::array<VKMMathPoint, 3>& corners, int freeSides);
  /// Adds what the triangle last added to the sums of `piece`, times `sign`, and to those of its
  /// cluster and group while they are clean.
  void Tally(int triangle, int piece, int sign);
  /// Sets the flag `turned` of the piece from its sums: constant time. False, with the flag as it
  /// was, at a tie while the piece's lowest triangle is not known.
  bool Decide(int piece);
};

struct TriangleStore::Caches {
  /// What a local edit of one triangle needs so that the orientation flags survive it.
  struct OrientationEdit {
    enum class Outcome { Untouched, Derive, Keep };
    Outcome outcome = Outcome::Untouched;
    std::vector<int> affected;    ///< Triangles whose pairings the edit may change.
    int piece = 0;                ///< That of the triangle before the edit.
    TriangleCorners corners{};    ///< Those of the triangle before the edit.
    std::array<int, 3> across{};  ///< Its neighbours before the edit.
    /// By corner: whether every edge at it had two triangles before the edit, so that a removal
    /// leaves the neighbours on its two sides joined the other way round it.
    std::array<bool, 3> closedFans{};
    /// Whether the triangle meets the borders, along its outline, in stretches of pairwise
    /// different classes of borders, so that taking it away leaves its piece whole.
    bool isBridge = false;
  };

  explicit Caches(const TriangleStore& owner) : store(owner) {}

  const Adjacency& GetAdjacency() {
    if (!adjacency) adjacency.emplace(store._corners);
    return *adjacency;
  }
  const Orientation& GetOrientation();
  const BoxTree& GetTree();

  /// Called before the corners of `triangle` change, and after, with what the first call answered.
  /// The flags are kept when the edit provably leaves every piece whole with its lowest triangle,
  /// and neighbours agreeing; otherwise they are derived again at the next query.
  OrientationEdit PrepareOrientationEdit(int triangle);
  void FinishOrientationEdit(int triangle, OrientationEdit edit);
  /// After an edit that kept the pieces and the flags of `triangles`: whether their neighbours
  /// still agree with them. If not, the flags are derived again at the next query.
  void CheckOrientationAround(std::span<const int> triangles);

  const TriangleStore& store;
  std::optional<Adjacency> adjacency;
  std::optional<Orientation> orientation;
  bool isOrientationFrozen = false;
  std::vector<std::uint32_t> walkMarks;     // by triangle: the walk that reached it last
  std::vector<std::uint32_t> clusterMarks;  // by cluster: the walk that reached it last
  std::vector<std::uint32_t> groupMarks;    // by group of clusters: the walk that reached it last
  std::uint32_t walkCount = 0;
  std::optional<BoxTree> tree;
  int treeEditsSinceSearch = 0;
  std::vector<int> undecided;      // pieces whose sums an edit changed
  std::vector<int> spareAffected;  // the room of the last edit's list of affected triangles

  /// Whether the sums of the pieces follow the edits now: the pieces are known and not held.
  bool AreMeasuresKept() const {
    return orientation && orientation->HasPieces() && !isOrientationFrozen && adjacency;
  }
  /// After the corners of the triangle moved, or it was written while the flags were held with its
  /// piece and sides unchanged: takes its area and volume again, and decides its piece.
  void Remeasure(int triangle);

  /// Makes the cluster of the triangle, and those of the triangles whose neighbours depend on it,
  /// dirty.
  void MarkClustersAround(int triangle);
  /// Makes a dirty cluster clean again if what is left of it holds together and its list of
  /// touched clusters fits where the old one was: a look at its triangles.
  void Reclean(int cluster);

private:
  /// The work of `FinishOrientationEdit`, which then keeps the room of the edit's lists.
  void KeepFlagsThrough(int triangle, OrientationEdit& edit);
  void CollectAround(int triangle, std::vector<int>& affected) const;
  int FreeSidesOf(int triangle) const;
  /// Takes what the triangle adds to the sums of its piece from its corners and sides.
  void MeasureTriangle(int triangle);
  /// Counts the sides without a neighbour of a triangle whose neighbours an edit may change.
  void RecountFreeSides(int triangle);
  /// After `triangle` came in: whether it joins at most one piece, in agreement with it.
  bool PutIntoPiece(int triangle);
  /// Makes each part of a piece that no longer holds together, as the triangles of the piece
  /// among these show, a piece of its own. False when the edit joined pieces instead.
  bool SettlePieces(std::span<const int> triangles);
  bool SettlePiece(int piece, std::span<const int> members);
  /// Makes the part a new piece, and leaves the piece's lowest triangle to be found if the part had
  /// it.
  /// Both pieces are left to be decided. The part is given as the steps of a search across the
  /// piece: triangles, clean clusters under their numbers negated, and clean groups under their
  /// numbers past the clusters' negated.
  void SplitOff(int piece, std::span<const int> part);
  /// Whether the neighbours that the edited triangle had in its piece still reach each other around
  /// its corners, or on along the edges of the holes that break the fans there; false when that
  /// cannot be shown within a bounded walk.
  bool AreJoinedAroundCorners(const OrientationEdit& edit, std::span<const int> triangles) const;
  /// Whether taking the triangle away provably leaves its piece whole: see `isBridge`.
  bool IsBridge(const OrientationEdit& edit) const;
  /// Makes the first triangle of the piece from `from` on its lowest: all of its triangles lie
  /// there. `member`, one of them or 0, allows a walk over the piece instead of a look at every
  /// number.
  void FindLowest(int piece, int from, int member);
  /// The lowest triangle of the piece, in a walk over it from one of its triangles.
  int LowestOfPiece(int piece, int member);
  /// Sets the flag `turned` of the piece from its sums, after finding its lowest triangle if a tie
  /// needs it; `near` may hold triangles of the piece, from which that look may walk.
  void Decide(int piece, std::span<const int> near);
  /// The first of `count` marks of walks that no triangle bears yet.
  std::uint32_t ReserveWalkMarks(std::uint32_t count);
};

}  // namespace vkm
