#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/cloud/CloudModel.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/poly/IndexedMesh.h"
#include "platform/poly/VKMIPolyMesh.h"
#include "platform/topology/TopologyLists.h"

// Whatever an operator is given, it answers its status or raises the platform's error. It does not
// crash, hang, succeed with a value that is not finite, or change an input that it only reads.
namespace vkm::test {

/// One row of the table, in every form that operators take. In the row "null" all pointers but the
/// factory are null and all lists empty.
struct HostileInput {
  int Count() const { return static_cast<int>(points.size()); }
  const float* Floats() const { return floats.empty() ? nullptr : floats.data(); }
  const double* Doubles() const { return doubles.empty() ? nullptr : doubles.data(); }
  /// Whether every point is finite. Operators that only copy points may carry the others over.
  bool IsFinite() const {
    return std::ranges::all_of(points, [](const VKMMathPoint& point) { return point.IsFinite(); });
  }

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
  /// The same triangles as a polyhedral mesh of its own, with the same removals.
  VKMRef<VKMIPolyMesh> polyMesh;

  /// The diagonal of the finite points' box, or 1 if that is 0. Sizes that follow it keep a run
  /// short at every scale.
  double size = 1;
};

enum class Inputs { StayIntact, MayBeEdited };

/// One row of the table of exact bodies. In the row "null" the body is null.
struct HostileBrep {
  std::string name;
  VKMGeoFactoryProtected* factory = nullptr;
  VKMBody* body = nullptr;
  /// The body's length, or 1 where it has none. Sags and steps that follow it keep a run short.
  double size = 1;
  /// For the blocks that are sound, the frame they stand on and the height (their sides are 3 and 2
  /// times that); 0 for the others.
  VKMMathPlane frame;
  double height = 0;
};

/// Calls `use` with each row, in a factory of its own: a sound dome, null, empty, one point,
/// collinear, coincident, NaN, infinity, far (1e7), huge (1e7), tiny (1e-7), non-manifold, and a
/// mesh with removed and hidden elements. A `VKMError` counts as an answer.
void ForEachHostileInput(const std::function<void(HostileInput&)>& use,
                         Inputs inputs = Inputs::StayIntact);

/// Calls `use` with each row, in a factory of its own: a sound block, null, a body without a
/// domain, a NURBS sphere of zero radius, a NURBS sheet of zero size, a block far from the origin
/// (1e7), a tiny block (1e-7), and the block with a corner moved to NaN. A `VKMError` counts as an
/// answer. After the call, the faces, edges and the ends and middles of the edges must be as they
/// were.
void ForEachHostileBrep(const std::function<void(HostileBrep&)>& use);

/// The rows far, huge and tiny are the dome moved or scaled. Given a length that a test measured on
/// some rows, by name, expects each of those to be the dome's, scaled, within `relative` of it.
void ExpectSimilarLengths(const std::map<std::string, double>& lengths, double relative);

/// For results. Null has no point, and so passes.
testing::AssertionResult HasFinitePoints(const VKMCldGenEntity* entity);
/// The same for the ends and middles of edges, or of the edges of a body.
testing::AssertionResult HasFiniteEdges(const VKMListPtrVKMEdge& edges);
testing::AssertionResult HasFiniteEdges(VKMBody* body);

}  // namespace vkm::test
