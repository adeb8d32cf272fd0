#pragma once

namespace Poly {

/// The least precision that a caller needs. Meshes and lines store doubles for either.
enum Precision { Float = 0, Double = 1 };

}  // namespace Poly
