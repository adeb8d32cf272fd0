#pragma once

#include <map>

#include "platform/poly/VKMIPolyMesh.h"

struct HoleRepairReport {
  int holes = 0;
  int filled = 0;
  /// Filled on flat triangles, because the curved patch folded.
  int flatCaps = 0;
  /// Filled by the triangulation of the loop's own vertices that folds least, because the curved
  /// and the flat patch both folded.
  int leastFoldCaps = 0;
  /// The holes left open, by the code that the fill gave.
  std::map<int, int> refused;
};

/// Fills each hole of the mesh and merges the patches into it. Prints how many it filled, how many
/// got a flat patch or the least-folding one, and the code of each that it could not fill.
HoleRepairReport FillHoles(VKMIPolyMesh& mesh);
