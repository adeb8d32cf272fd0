#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/cloud/CloudModel.h"
#include "platform/poly/IndexedMesh.h"

// Whatever an operator is given, it answers its status or raises the platform's error. It does not
// crash, hang, succeed with a value that is not finite, or change an input that it only reads.
namespace vkm::test {

/// One row of the table, in every form that operators take. In the row "null" all pointers but the
/// factory are null and all lists empty.
struct HostileInput {
  int Count() const { return static_cast<int>(points.size()); }
  const float* Floats() const { return floats.empty() ? nullptr : floats.data(); }
  const double* Doubles() const { return doubles.empty() ? nullptr : doubles.data(); }

  std::string name;
  VKMGeoFactory* factory = nullptr;

  std::vector<VKMMathPoint> points;
  std::vector<float> floats;
  std::vector<double> doubles;

  /// The points with the row's triangles, as one polyline, and loose; each alone in its body.
  VKMCldPolygon* mesh = nullptr;
  VKMCldScan* scan = nullptr;
  VKMCldCloud* cloud = nullptr;
  VKMCldBody* meshBody = nullptr;
  VKMCldBody* scanBody = nullptr;
  VKMCldBody* cloudBody = nullptr;

  /// The diagonal of the finite points' box, or 1 if that is 0. Sizes that follow it keep a run
  /// short at every scale.
  double size = 1;
};

enum class Inputs { StayIntact, MayBeEdited };

/// Calls `use` with each row, in a factory of its own: null, empty, one point, collinear,
/// coincident, NaN, infinity, far (1e7), huge (1e7), tiny (1e-7), non-manifold, and a mesh with
/// removed and hidden elements. A `VKMError` counts as an answer.
void ForEachHostileInput(const std::function<void(HostileInput&)>& use,
                         Inputs inputs = Inputs::StayIntact);

/// For results. Null has no point, and so passes.
testing::AssertionResult HasFinitePoints(const VKMCldGenEntity* entity);

}  // namespace vkm::test
