#pragma once

#include "platform/poly/VKMIPolyMesh.h"

/// Fills each hole of the mesh and merges the patches into it. Prints how many it filled, and the
/// code of each that it could not fill.
void FillHoles(VKMIPolyMesh& mesh);
