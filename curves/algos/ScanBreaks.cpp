#include <algorithm>
#include <optional>

#include "VKMCldCurveOnSupportAlgos.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/math/VKMMathLine.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/splines/smoothing/VKMIPGMBtoSmoothingOper.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"

namespace {

using Algos = VKMCldCurveOnSupportAlgos;

constexpr int kStartCurveMode = 2;
constexpr int kFirstGivenPointMode = 6;
constexpr int kNoIndex = -1;

/// The factory's resolution at first, for a break search without a mesh.
constexpr double kDefaultResolution = 0.001;

/// A break keeps a fifth of its segment's points, and five at least, from both ends.
constexpr int kMarginDivisor = 5;
constexpr int kMinMargin = 5;

constexpr int kTangentSpanDivisor = 3;
constexpr int kMaxUnsmoothedSpan = 10;
constexpr int kTangentDegree = 6;
constexpr int kTangentArcs = 3;
constexpr int kReversedSense = 1;
constexpr int kDirectSense = 2;

/// A point to insert among the breaks, and the position that it takes there.
struct Break {
  int index = 0;
  int position = 0;
};

bool AreIndicesOf(const VKMRawCollint& indices, const VKMListValVKMMathPoint& points) {
  return std::ranges::all_of(indices, [&](int i) { return i >= 1 && i <= points.Size(); });
}

std::optional<Break> PlaceBreak(const VKMRawCollint& breaks, int index) {
  for (int position = 1; position <= breaks.Size(); ++position) {
    if (index < breaks[position]) return Break{index, position};
  }
  return std::nullopt;
}

/// The later segment wins a tie. A point within the resolution of its chord is no candidate: on a
/// straight run it would only stand out by rounding.
std::optional<Break> FindWorstPoint(const VKMRawCollint& breaks,
                                    const VKMListValVKMMathPoint& points, double resolution) {
  std::optional<Break> worst;
  double largest = resolution;
  for (int j = 1; j < breaks.Size(); ++j) {
    VKMListValVKMMathPoint segment;
    for (int i = breaks[j]; i <= breaks[j + 1]; ++i) segment.Append(points[i]);
    double deviation = 0;
    const int found = Algos::SearchMaxAngle(segment, deviation);
    if (found != kNoIndex && deviation > resolution && deviation >= largest) {
      largest = deviation;
      worst = Break{breaks[j] - 1 + found, j + 1};
    }
  }
  return worst;
}

/// The tangent, in the scan's sense, at the break `end`. The next break lies `length` points away
/// in the direction `inwards`, which is 1 at the start and -1 at the end.
VKMMathVector EndTangent(VKMCldPolygon* mesh, const VKMListValVKMMathPoint& points, int end,
                         int inwards, int length) {
  const bool isSmoothing = VKMGetEnv("CLD_TANGENTE_SMOOTH") != nullptr;
  const int pointCount = length + 1;
  if (isSmoothing && pointCount > kMaxUnsmoothedSpan) {
    VKMMathSetOfPointsND span(3, pointCount);
    for (int i = 0; i < pointCount; ++i) span.AddPoint(points[end + inwards * i]);
    return Algos::TangenteFromSmoothing(mesh, &span, inwards > 0 ? kDirectSense : kReversedSense);
  }

  VKMMathVector sum;
  for (int i = 0; i <= (isSmoothing ? pointCount : length) / kTangentSpanDivisor; ++i) {
    const int inner = end + inwards * (i + 1);
    if (inner < 1 || inner > points.Size()) break;
    sum += (points[inner] - points[inner - inwards]).Normalized();
  }
  return inwards * sum;
}

/// The unit tangent at the first point of the points smoothed in a few arcs, or zero. The fit runs
/// about the first point, which keeps its digits far from the origin.
VKMMathVector SmoothedStartTangent(VKMGeoFactory& factory, const VKMMathSetOfPointsND& points) {
  std::vector<VKMMathPoint> local = points.GetPoints();
  const VKMMathVector origin = local.front() - VKMMathPoint();
  for (VKMMathPoint& point : local) point -= origin;
  try {
    VKMIPGMBtoSmoothingOper smoother(factory, std::move(local));
    smoother.SetTolerance(0);
    smoother.SetMaxDegree(kTangentDegree);
    smoother.SetMaxArcs(kTangentArcs, kTangentDegree - 1);
    smoother.Run();
    const vkm::ScopedGeometry wire(&factory, smoother.GetResult());
    if (!wire) return {};
    const VKMEdge& edge = *wire->GetAllEdges().front();
    VKMCrvParam start;
    start.SetParam(0, edge.GetStartParam(), edge.GetEndParam());
    return edge.EvalFirstDeriv(start).Normalized();
  } catch (const VKMError&) {
    return {};
  }
}

}  // namespace

void Algos::PrepareScanToCurveConversion(VKMCldPolygon* mesh, VKMListValVKMMathPoint& points,
                                         VKMListValVKMMathPoint& corners) {
  corners.RemoveAll();
  if (points.Size() < 2 || !mesh || !mesh->GetFactory()) return;
  if (!std::ranges::all_of(points, &VKMMathPoint::IsFinite)) return;
  const VKMRawCollint numbers =
      VKMIPGMBtoSmoothingOper(*mesh->GetFactory(), points.AsVector()).GetAutomaticTopology();
  if (numbers.IsEmpty()) VKMHWBOutput::GetOut() << "////////// autoTopList vide !!!!!!d\n";
  for (const int number : numbers) corners.Append(points[number]);
}

HRESULT Algos::PrepareScanToCurvesConversion(
    VKMCldPolygon* mesh, VKMListValVKMMathPoint& points, VKMListValVKMMathVector& vectors,
    VKMListValVKMMathPoint& breakPoints, VKMRawCollint& breakIndices,
    VKMListValVKMMathVector& breakVectors, VKMListValVKMMathVector& tangents,
    VKMRawCollint& curveStarts, unsigned char, double, int mode, int& index) {
  const int count = points.Size();
  if (count < 2 || vectors.Size() != count) return E_FAIL;
  if (!std::ranges::all_of(points, &VKMMathPoint::IsFinite)) return E_FAIL;

  const auto insert = [&](const Break& added) {
    breakPoints.InsertAt(added.position, points[added.index]);
    breakVectors.InsertAt(added.position, vectors[added.index]);
    breakIndices.InsertAt(added.position, added.index);
  };
  HRESULT status = S_OK;
  if (mode == kStartCurveMode) {
    curveStarts.Append(breakPoints.Size() + 1);
    for (const int end : {1, count}) {
      breakPoints.Append(points[end]);
      breakVectors.Append(vectors[end]);
      breakIndices.Append(end);
    }
  } else if (!AreIndicesOf(breakIndices, points) ||
             breakIndices.Size() > std::min(breakPoints.Size(), breakVectors.Size())) {
    return E_FAIL;
  } else if (mode >= kFirstGivenPointMode && index != kNoIndex) {
    if (index < 1) return E_FAIL;
    if (const auto given = PlaceBreak(breakIndices, index)) {
      insert(*given);
      breakVectors[1] = breakVectors[2];
      breakVectors[breakVectors.Size()] = breakVectors[breakVectors.Size() - 1];
    }
  } else if (const auto worst =
                 FindWorstPoint(breakIndices, points,
                                mesh && mesh->GetFactory() ? mesh->GetFactory()->GetResolution()
                                                           : kDefaultResolution)) {
    insert(*worst);
  } else {
    status = E_FAIL;
  }
  calculTangente(mesh, breakIndices, tangents, points);
  return status;
}

int Algos::SearchMaxAngle(VKMListValVKMMathPoint& points, double& distance) {
  const int count = points.Size();
  if (count <= kMinMargin) return kNoIndex;
  const int margin = std::max(count / kMarginDivisor, kMinMargin);
  const VKMMathLine chord(points[1], points[count]);
  int farthest = kNoIndex;
  distance = 0;
  for (int i = margin + 1; i <= count - margin; ++i) {
    if (const double deviation = chord.DistanceTo(points[i]); deviation > distance) {
      distance = deviation;
      farthest = i;
    }
  }
  return farthest;
}

void Algos::calculTangente(VKMCldPolygon* mesh, VKMRawCollint breakIndices,
                           VKMListValVKMMathVector& tangents, VKMListValVKMMathPoint& points) {
  const int count = breakIndices.Size();
  const int first = tangents.Size() + 1;
  tangents.Resize(tangents.Size() + count);
  if (count < 2 || !AreIndicesOf(breakIndices, points)) return;

  const int start = breakIndices[1];
  const int end = breakIndices[count];
  tangents[first] = EndTangent(mesh, points, start, 1, breakIndices[2] - start);
  tangents[tangents.Size()] = EndTangent(mesh, points, end, -1, end - breakIndices[count - 1]);
}

VKMMathVector Algos::TangenteFromSmoothing(VKMCldPolygon* mesh, VKMMathSetOfPointsND* points,
                                           int sense) {
  if (!points || points->GetNumberOfPoints() < 2 || !mesh || !mesh->GetFactory()) return {};
  // The chord to a point that the smoothing retains would hang on where its inner knots fall,
  // which on a round stretch is a near tie that rounding settles: the curve's own tangent does not.
  VKMMathVector tangent = SmoothedStartTangent(*mesh->GetFactory(), *points);
  if (!tangent.IsFinite() || tangent.IsZero()) tangent = points->GetPoint(1) - points->GetPoint(0);
  if (!tangent.IsFinite()) return {};
  return (sense == kReversedSense ? -tangent : tangent).Normalized();
}
