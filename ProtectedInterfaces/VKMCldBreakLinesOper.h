#pragma once

#include <memory>

#include "platform/base/VKMExport.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMCldProjectionOper;

/// Inserts break lines, such as ridges and kerbs, into a mesh: it makes a chain of edges follow
/// each line, as seen along the mesh's mean normal there, and moves that chain onto the line.
///
/// Nothing is reported. Lengths are in model units, whatever the mesh's size. A segment shorter
/// than 0.01 is skipped, and so is one whose end lies beyond the mesh; an end within 0.001 of the
/// mesh, on its border say, is taken where it lies. A line may run above or below the mesh. An end
/// off it is taken where the line's view meets the mesh, but only within twice its distance from
/// the mesh plus 0.001: on a plane that admits a view leaning up to 60 degrees from the normal.
/// A hit farther along means that the view grazes the mesh and has found another sheet: the segment
/// is then seen along a view of its own.
///
/// **No move turns a triangle over**: where the moves would turn a triangle against the way it
/// faced, its chain vertices stay where the chain was cut, on the mesh, and the chain leaves the
/// line there by the length of those moves. A triangle flat for its size, before or after the
/// moves, has no facing to keep. **No move lays a triangle flat**: where three corners of one
/// triangle go onto one segment, its longest side is flipped, or else those corners stay where the
/// chain was cut. A chain vertex that the walk reaches level with where it stands or behind it, or
/// level with the segment's end or beyond, stays where it was cut too, rather than join the vertex
/// that goes there; a vertex however little ahead goes onto the line. A line off the mesh still
/// draws the mesh to it, so the triangles beside such a line may fold sharply without turning over.
/// **A mesh of fewer than 4000 points takes at most 4500 chain vertices in a run**; the segments
/// after that are skipped too.
class VKM_EXPORT VKMCldBreakLinesOper {
public:
  VKMCldBreakLinesOper();
  /// A copy edits the same mesh, which it loads anew.
  VKMCldBreakLinesOper(const VKMCldBreakLinesOper& other);
  VKMCldBreakLinesOper& operator=(const VKMCldBreakLinesOper& other);
  ~VKMCldBreakLinesOper();

  /// Borrows the mesh; null is ignored. Load it again after any edit but this operator's own.
  void LoadMesh(VKMCldPolygon* mesh);

  /// Edits the mesh in place. The lines are the active points of the body's cells; those whose ends
  /// are less than 0.1 apart are joined first.
  void Run(const VKMCldBody* lines);

private:
  /// Writes (B - A) x (C - A) for the mesh points at positions a, b and c, not made unit, or zeros
  /// for a null mesh, a position that holds no point, or a product whose square is not positive.
  /// The insertion itself does not use it.
  static void ComputeTriangleNormal(const VKMCldPolygon* mesh, int a, int b, int c,
                                    double normal[3]);

  VKMCldPolygon* _mesh = nullptr;
  std::unique_ptr<VKMCldProjectionOper> _projector;
};
