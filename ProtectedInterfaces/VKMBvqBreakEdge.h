#pragma once

#include <memory>

#include "platform/math/VKMMathLists.h"
#include "platform/topology/TopologyLists.h"

class VKMGeoFactory;
class VKMTopData;

/// Cuts the edges of a curve network so that they touch only at their ends: both edges where two
/// cross, an edge where it crosses itself, and the one on whose inside the end of another lies.
/// A piece whose ends lie within the G0 tolerance of each other, such as a circle that nothing
/// cuts or the loop of a self-crossing, is also cut in the middle of its length when it is longer
/// than twice that tolerance, so that it becomes two pieces between two nodes.
///
/// Two edges that run along each other within the tolerance stand for one stroke drawn twice
/// there: both are cut where they part or one ends on the other. A third edge that crosses such a
/// stretch, staying within the tolerance of it between its crossings of the two, cuts them at one
/// place, the mean of those crossings, each edge at its foot there; a cut that a third edge makes
/// inside the stretch on one of them is made on the other too, at its foot. So the pieces along
/// the stretch share their ends and are taken as duplicates. A place moves by at most half the
/// distance between the two crossings.
///
/// Edges count from 1 in the order given. They never change; the pieces live in the factory.
class VKM_EXPORT VKMBvqBreakEdge {
public:
  /// `data` may be null. Its journal, which must outlive the run, learns the pieces of each edge
  /// that is cut. A circle drawn on a plane is replaced by a NURBS for all that follows.
  VKMBvqBreakEdge(VKMGeoFactory* factory, const VKMListPtrVKMEdge& edges,
                  VKMTopData* data = nullptr);
  VKMBvqBreakEdge(const VKMBvqBreakEdge&) = delete;
  VKMBvqBreakEdge& operator=(const VKMBvqBreakEdge&) = delete;
  virtual ~VKMBvqBreakEdge();

  /// One entry for each edge; **a list of another length is ignored**. The pieces of an edge that
  /// is on a surface or has a positive code share its curve. The tracking ids have no effect.
  void SetFace(const VKMListPtrVKMFace& faces);
  void SetConstraints(const VKMRawCollint& codes);
  void SetEdgesToTrack(const VKMRawCollint& ids);

  /// Shorter pieces are **dropped, and leave a gap**; on a constrained edge on a surface they join
  /// a neighbour instead. At first every piece is kept.
  void SetFilterLength(double length);

  /// The distance within which edges meet, whether they cross or come near each other without
  /// crossing, such as a circle beside a side, and within which an end meets an edge. Where an
  /// edge stays that near another up to its end, as a stroke drawn again beside another does, only
  /// that end meets it. It is at least half the resolution, and unless set a
  /// fortieth of the mean edge length. Cuts within a fifth of it along the edge count as one. The
  /// edges are followed as polylines within a twentieth of it (within 50 resolutions while it is
  /// unset), so an end meets an edge up to three of those beyond it, and a cut that close to an
  /// edge's end is dropped; every length that decides a cut scales with the tolerance.
  void SetToleranceG0(double tolerance);

  /// Makes the run record what `GetAllIntersections` answers.
  void SetAllIntersections();

  /// 0 when done. 1 when an edge is null, has no curve, or cannot be sampled or cut. 1 also where
  /// one node is not sure, whatever the order of the edges and the way each runs: when the piece
  /// ends that node clustering may gather at a place where two edges meet (those within the
  /// tolerance of it, and those within the tolerance of one gathered) lie farther apart than the
  /// tolerance, or when two edges come within the tolerance at two places and part between them
  /// by more than it but at most twice it. A refused run makes no piece and writes nothing to the
  /// journal.
  int ComputeBreakEdge();

  /// **Appends** the pieces, edge by edge and along each curve; an edge without a cut stands for
  /// itself. **When no edge is cut there are none.**
  void GetBreakResult(VKMListPtrVKMEdge& pieces) const;

  /// Appends a new point for each cut, so two for a crossing. The caller deletes them.
  void GetBreakResult(VKMListPtrVKMMathPoint& points) const;

  /// 1 when there is a cut, else 0.
  void GetBreakResult(unsigned char& hasCuts) const;

  /// For each piece, the edge that it comes from.
  void GetAncestorList(VKMRawCollint& ancestors) const;

  /// For each edge, the number of its cuts.
  void GetNbIntersection(VKMRawCollint& counts) const;

  /// Replaces the lists by the nearest points of each contact, whether it ends as a cut or not, and
  /// their distances. The points are new, and the caller deletes them.
  void GetAllIntersections(VKMListPtrVKMMathPoint& onFirst, VKMListPtrVKMMathPoint& onSecond,
                           VKMRawColldouble& distances) const;

private:
  struct State;
  std::unique_ptr<State> _state;
};
