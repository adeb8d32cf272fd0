#pragma once

#include <memory>

#include "platform/base/VKMExport.h"

class VKMCldBody;
class VKMCldPolygon;
class VKMCldProjectionOper;

/// Inserts break lines, such as ridges and kerbs, into a mesh: it makes a chain of edges follow
/// each line, as seen along the mesh's mean normal there, and moves that chain onto the line.
///
/// Nothing is reported. A segment shorter than 0.01 model units is skipped, and so is one whose end
/// lies beyond the mesh; an end within 0.001 of the mesh, on its border say, is taken where it
/// lies. A line may run above or below the mesh. Where the line's view grazes the mesh, so that an
/// end seen along it would land on another sheet, the segment is seen along its own mean normal
/// instead. **No move turns a triangle over**: a chain vertex whose move would turn
/// a triangle of its star against the way it faced stays where the chain was cut, on the mesh,
/// and the chain leaves the line there. **A mesh of fewer than 4000 points takes at most 4500
/// chain vertices in a run**; the segments after that are skipped too.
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
