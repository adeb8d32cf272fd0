/*
 * Finds the lines along which two meshes meet, and discards cloud bodies that hold no points.
 * IntersectionLines runs a boolean operation only as far as its intersection segments, which
 * Chained then links end to end into point sets.
 */
#include "toolbox/cutting/IntersectionLines.h"

#include <utility>

#include "platform/cloud/VKMCldBody.h"
#include "platform/meshops/boolean/VKMPolyBarsMeshVertexLineIterator.h"
#include "platform/meshops/boolean/VKMPolyBooleanSegmentsOper.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm {
namespace {

std::vector<VKMMathSetOfPoints> Chained(const VKMPolyBooleanSegments2& segments) {
  const VKMRef<VKMIPolyMesh> graph = MakePolyMesh();
  // The segments name their ends by point number, so the points are added in their own order to
  // serve as the graph's vertices.
  for (const VKMMathPoint& point : segments.GetConstructedPoints()) graph->AddVertex(point);
  VKMPolyBars bars(graph);
  VKMPolyBooleanSegments2Iterator segment(segments);
  for (int from = 0, to = 0, bar = 0; segment.GetNextSegment(from, to);) bars.AddBar(from, to, bar);

  std::vector<VKMMathSetOfPoints> lines;
  for (VKMPolyBarsMeshVertexLineIterator chain(*graph, bars); !chain.End(); ++chain) {
    const auto curve = VKMPolyBarsToPolyCurveFactory::ConstructCurve(chain);
    lines.emplace_back(curve->GetPositions());
    // A closed line repeats its first point at the end: A, B, C becomes A, B, C, A.
    if (curve->IsClosed()) lines.back().AddPoint(curve->GetVertexPosition(1));
  }
  return lines;
}

}  // namespace

std::optional<std::vector<VKMMathSetOfPoints>> IntersectionLines(const VKMIPolyMesh& first,
                                                                 const VKMIPolyMesh& second,
                                                                 int operation) {
  const VKMPolyExactArithmetic exact;
  const VKMPolyBars noBars;
  const VKMPolyMeshPartitionOper partition;
  VKMPolyBooleanSegmentsOper oper({first, noBars, {exact, first}},
                                  {second, noBars, {exact, second}}, partition);
  oper.SetBooleanOperation(operation);
  // Nullopt means that the operation failed; meshes that do not meet give an empty list instead.
  if (FAILED(oper.Run())) return std::nullopt;
  return Chained(VKMPolyBooleanSegments2(*oper.GetIntersectionSegments()));
}

VKMCldBody* DiscardIfEmpty(VKMCldBody*& body) {
  if (body && body->GetPointCount() < 1) {
    // The caller's pointer is cleared before the body is removed, so it is not left dangling.
    VKMCldBody* empty = std::exchange(body, nullptr);
    if (auto* factory = empty->GetFactory()) factory->Remove(empty, VKMRemoval::WithDependencies);
  }
  return body;
}

}  // namespace vkm
