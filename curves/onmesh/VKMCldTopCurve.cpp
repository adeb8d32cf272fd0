/*
 * Turns a curve on a mesh into one body. The points are cut into ranges wherever the curve is not
 * smooth, or kept as one range on request, and each range asks the curve for its wire. The pieces
 * are assembled, their edges are reported to the journal if there is one, and the freeze mode is
 * applied last. BuildCurve has to run before GetResult has anything to give, and GetStatus tells
 * how it went. The curve is held by reference, so it must outlive the object.
 */
#include "VKMCldTopCurve.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "VKMCldCurveOnMesh.h"
#include "VKMCldTolerance.h"
#include "curves/WireJournal.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopAssemble.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMVertex.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;

/// The points `first` to `last` of a curve.
struct Range {
  int first = 0;
  int last = 0;
};

class VKMCldTopCurveImpl final : public VKMCldTopCurve {
public:
  VKMCldTopCurveImpl(VKMCldCurveOnMesh& curve, VKMGeoFactory* factory, VKMTopData* data)
      : VKMCldTopCurve(factory, data), _curve(curve) {}

  int BuildCurve(bool isOneCurve) override {
    _result = {};
    if (!GetTopData()->GetSoftwareConfiguration() || !Build(isOneCurve)) _status = kFailed;
    return _status;
  }

  VKMBody* GetResult() override { return _result.Keep(); }

  int GetStatus(int& status, int& secondStatus) override {
    secondStatus = 0;
    return status = _status;
  }

private:
  bool Build(bool isOneCurve) {
    vkm::ScopedGeometries scratch(GetFactory());
    VKMListPtrVKMBody pieces;
    for (const Range& range : Ranges(isOneCurve)) {
      if (VKMBody* piece = _curve.GetCurve(range.first, range.last)) {
        pieces.Append(scratch.Add(piece));
      } else if (!IsOnePoint(range)) {
        return false;
      }
    }
    // Without pieces, as with fewer than two points, the result is an empty body and not a
    // failure.
    _result = {GetFactory(), pieces.IsEmpty() ? GetFactory()->CreateBody() : Assemble(pieces)};
    if (!_result) return false;
    // The status keeps a failure from an earlier build, and a later result is then neither
    // reported nor frozen.
    if (_status == kDone) {
      Report(pieces);
      ApplyFreezeMode(_result.Get());
    }
    return true;
  }

  std::vector<Range> Ranges(bool isOneCurve) const {
    const int count = _curve.GetNbPoints();
    std::vector<Range> ranges;
    int first = 1;
    for (int index = 2; index <= count; ++index) {
      const bool isBreak = !isOneCurve && _curve.GetContinuity(index) != VKMCldCurveOnMesh::kSmooth;
      // With five points and a corner at 3 the ranges are 1 to 3 and 3 to 5, as each break ends
      // one range and starts the next. As one curve they are 1 to 5.
      if (isBreak || index == count) ranges.push_back({std::exchange(first, index), index});
    }
    return ranges;
  }

  /// On a closed curve the last range ends at point 1.
  std::vector<VKMMathPoint> PointsOf(const Range& range) const {
    double* xyz = nullptr;
    const int count = _curve.GetPointsOnCubic(range.first, range.last, &xyz);
    // The array was allocated with malloc, so it is freed the same way, also when filling the
    // vector throws. The count is 0 when the pointer is null.
    const std::unique_ptr<double, decltype(&std::free)> owner(xyz, &std::free);
    std::vector<VKMMathPoint> points;
    for (int i = 0; i < count; ++i) points.emplace_back(xyz + 3 * i);
    return points;
  }

  bool IsOnePoint(const Range& range) const {
    const std::vector<VKMMathPoint> points = PointsOf(range);
    const double resolution = VKMCldTolerance::ResolutionG0(GetFactory());
    // An empty list does not pass as one point: a range that could not be sampled has to fail.
    return !points.empty() && std::ranges::all_of(points, [&](const VKMMathPoint& point) {
      return point.DistanceTo(points.front()) <= resolution;
    });
  }

  VKMBody* Assemble(const VKMListPtrVKMBody& pieces) const {
    try {
      const auto assembler = VKMRef<VKMTopAssemble>::Adopt(
          VKMPGMCreateTopAssemble(GetFactory(), GetTopData(), pieces));
      assembler->SetFreezeMode(kFreezeOff);
      assembler->Run();
      return assembler->GetResult();
    } catch (const VKMError&) {
      // A platform error becomes a null body, which Build turns into a failure.
      return nullptr;
    }
  }

  /// The assembled wire holds the very edges of the pieces.
  void Report(const VKMListPtrVKMBody& pieces) const {
    VKMHWBJournalList* journal = GetTopData()->GetJournal();
    if (!journal) return;
    std::vector<VKMEdge*> edges;
    for (const VKMBody* piece : pieces) {
      for (VKMEdge* edge : piece->GetAllEdges()) edges.push_back(edge);
    }

    // The first and last edge are read below, so there must be at least one.
    if (edges.empty()) return;
    const std::vector<VKMMathPoint> points = PointsOf({1, _curve.GetNbPoints()});
    const VKMEdge& first = *edges.front();
    const VKMEdge& last = *edges.back();
    // An edge may run against the curve, so its end of the wire is the vertex nearer to the first
    // or last sampled point.
    vkm::ReportWire(
        *journal, vkm::NearerVertex(first.GetStartVertex(), first.GetEndVertex(), points.front()),
        vkm::NearerVertex(last.GetEndVertex(), last.GetStartVertex(), points.back()), edges);
  }

  VKMCldCurveOnMesh& _curve;
  vkm::ScopedGeometry<VKMBody> _result;
  int _status = kDone;
};

}  // namespace

VKMCldTopCurve* VKMCldTopCreateCurve(VKMCldCurveOnMesh* curve, VKMGeoFactory* factory,
                                     VKMTopData* data) {
  return curve && factory && data ? new VKMCldTopCurveImpl(*curve, factory, data) : nullptr;
}
