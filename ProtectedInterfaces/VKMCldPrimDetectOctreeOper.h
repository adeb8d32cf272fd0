#pragma once

#include "VKMCldOctree.h"
#include "VKMCldPrimDetectOper.h"

/// The seeded detection on the octree that `VKMCldOctreeOper` left on the body.
///
/// A wave goes on from one point of each neighbour cell, so leaves of very uneven size can leave
/// gaps: a tree built by size suits it. A coarse leaf is listed once for each direction that
/// reaches it. Call `Init` again once the body's octree is deleted or replaced.
///
/// A query takes the cells round a point's leaf, except the counted `GetNeighborhood`, which
/// steps the waves of the growth: it takes those round the smallest cell that holds the point and
/// another, so that leaves finer than the points' spacing, which have mostly empty neighbours, do
/// not stop the growth.
class VKM_EXPORT VKMCldPrimDetectOctreeOper : public VKMCldPrimDetectOper {
public:
  VKMCldPrimDetectOctreeOper();

  /// False when the body has no octree; every neighbourhood is then empty.
  bool Init(VKMCldBody* body) override;

  void GetBigNeighborhood(int number, VKMRawCollint& numbers) override;
  /// `lists` holds seven lists at least.
  void GetNeighborhood(int number, const VKMMathVector& direction, int& count,
                       VKMRawCollint* lists) override;
  void GetNeighborhood(int number, const VKMMathVector& direction, VKMRawCollint& numbers) override;
  void GetNeighborhood(int number, VKMRawCollint& numbers) override;

protected:
  /// The seven steps into the vector's octant: corner, edges, faces. Zero counts as negative.
  static void ConvertVectorToDir(const VKMMathVector& vector,
                                 const VKMCldOctree::Direction*& directions, int& count);

private:
  VKMCldOctree::BranchRunner Locate(int number) const;
  /// The point's leaf, or the smallest cell above it that holds two points.
  VKMCldOctree::BranchRunner LocateWave(int number) const;

  VKMCldOctree* _octree = nullptr;  ///< the body's; null without a body
};
