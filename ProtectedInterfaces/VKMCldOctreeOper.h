#pragma once

#include <cstdint>
#include <memory>

#include "VKMCldOctree.h"

class VKMMathPlane;

/// Builds the octree of a cloud body, leaves it on the body for other operators, and queries it.
///
/// After `AttachOctree`, and in a copy, the operator keeps a plain pointer to an octree that it
/// does not own: once that is deleted or replaced, build again. An octree does not follow edits of
/// its body. Without a body or an octree, an operation does nothing or answers false.
class VKM_EXPORT VKMCldOctreeOper {
public:
  /// Any other value than `CountOrSize` stands for `CountAndSize`.
  enum Strategy : int { CountAndSize = 0, CountOrSize = 1 };

  VKMCldOctreeOper() = default;
  VKMCldOctreeOper(const VKMCldOctreeOper& other) { *this = other; }
  VKMCldOctreeOper& operator=(const VKMCldOctreeOper& other);

  /// A leaf holds at most `count` points, or its half edge is at most `size`. With both, either
  /// suffices, unless the strategy asks for both: the half edge is then below `size`.
  void BuildOctree(VKMCldBody* body, int count);
  void BuildOctree(VKMCldBody* body, double size);
  void BuildOctree(VKMCldBody* body, double size, int count);
  void BuildOctree(VKMCldBody* body, double size, int count, Strategy strategy);

  /// The body takes the octree, which has no other owner, and deletes any other that it had.
  static bool AttachOctree(VKMCldBody* body, VKMCldOctree* octree);
  /// The same with the operator's octree. False when that belongs to another body or operator.
  bool AttachOctree(VKMCldBody* body);
  /// The octree becomes the caller's, to `delete`.
  static bool DetachOctree(VKMCldBody* body, VKMCldOctree*& octree);
  /// The octree becomes the operator's, and the body that of its queries.
  bool DetachOctree(VKMCldBody* body);
  /// The octree stays the body's. It is null when the body was read back from a stream.
  static bool GetRefOctree(VKMCldBody* body, VKMCldOctree*& octree);
  static bool DeleteOctree(VKMCldBody* body);

  int GetOctreeHeight() const;
  /// The edges are full edges, and the build's times are in seconds.
  void GetOctreeSpec(unsigned char& height, std::uint64_t& leafCount, double& minLeafEdge,
                     double& rootEdge, std::uint64_t& leafMinPoints, std::uint64_t& leafMaxPoints,
                     double& elapsedTime, double& cpuTime, std::uint64_t& memorySize) const;

  /// Appends the numbers of the points nearer to the plane than `tolerance`, from the operator's
  /// octree, the given one or the body's.
  void GetPlanarSection(const VKMMathPlane& plane, double tolerance, VKMRawCollint& numbers) const;
  static void GetPlanarSection(const VKMMathPlane& plane, VKMCldOctree& octree, VKMCldBody* body,
                               double tolerance, VKMRawCollint& numbers);
  static void GetPlanarSection(const VKMMathPlane& plane, VKMCldBody* body, double tolerance,
                               VKMRawCollint& numbers);

  /// Appends the edges of the cells at `depth` and of the leaves above it; of all leaves when it
  /// is negative. Each is a new `float[6]`, start and end: free it with `delete[]`.
  void DrawOctree(int depth, VKMRawCollPV& segments) const;
  /// Appends the points of the body's octree leaf by leaf, depth first.
  static void TestLeafWalker(VKMCldBody* body, VKMRawCollint& numbers);

protected:
  void BuildOctree(VKMCldBody* body);
  static void GetPlanarSection(VKMCldOctree::NodeWalker cell, VKMCldBody* body,
                               const VKMMathPlane& plane, double tolerance, VKMRawCollint& numbers);

private:
  static void DrawRec(const VKMCldOctree::NodeWalker& cell, int depth, VKMRawCollPV& segments);
  static void DrawCube(const float* center, float size, VKMRawCollPV& segments);
  static void DrawLine(const float* start, const float* end, VKMRawCollPV& segments);

  VKMCldBody* _body = nullptr;
  VKMCldOctree* _octree = nullptr;
  std::unique_ptr<VKMCldOctree> _owned;  ///< `_octree` or null
  VKMCldOctree::Strategy _strategy{.minSize = 0.1F, .mode = VKMCldOctree::Strategy::CountOrSize};
  double _elapsedTime = 0;
  double _cpuTime = 0;
};
