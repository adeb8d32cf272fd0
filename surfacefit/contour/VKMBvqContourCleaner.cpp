/*
 * Puts the edges of a contour in order and then repairs the junctions between neighbours one by
 * one. RunCleaner checks the edges, finds or accepts an order, optionally simplifies the free
 * edges, and passes each pair to CleanJunction, which measures the gap and kink, has them
 * corrected and may snap the free edge onto a face border. Contacts and faces are matched to edges
 * by position, so they have to be set before the run. The result keeps the positions of the input;
 * the sequence is held separately in the order.
 */
#include "VKMBvqContourCleaner.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "VKMBvqTools_AdjustNode.h"
#include "VKMCldTolerance.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/Topology.h"
#include "surfacefit/contour/Junction.h"

namespace {

constexpr double kShortestEdge = 20;  // G0 tolerances
constexpr double kMargin = 1.1;
constexpr double kSnapAngle = 2;  // G1 thresholds

VKMEdge* AsEdge(VKMCell* cell) { return dynamic_cast<VKMEdge*>(cell); }

/// The end at which an order's entry is entered (`VKMEdge::kStart`) or left, as a side of its edge.
short SideOfEntry(int entry, short end) { return static_cast<short>(entry > 0 ? end : -end); }

// An entry's absolute value is the position of its edge, counted from 1, and its sign the
// direction of travel: entry -3 is entered at the end vertex of edge 3. A missing edge or vertex
// yields a default point.
VKMMathPoint VertexOfEntry(const VKMListPtrVKMCell& edges, int entry, short end) {
  const VKMEdge* edge = AsEdge(edges[std::abs(entry)]);
  if (!edge || !edge->GetStartVertex() || !edge->GetEndVertex()) return {};
  return edge->GetVertex(SideOfEntry(entry, end))->GetPosition();
}

// Unlike VertexOfEntry this evaluates the curve, which need not pass exactly through the vertex,
// and treats a missing edge or curve as fatal.
VKMMathPoint CurvePointOfEntry(const VKMListPtrVKMCell& edges, int entry, short end) {
  const VKMEdge* edge = AsEdge(edges[std::abs(entry)]);
  if (!edge) {
    VKMFatalError(end == VKMEdge::kStart ? "AssertionFailed:Edge1 != NULL"
                                         : "AssertionFailed:Edge2 != NULL");
  }
  if (!edge->GetCurve()) VKMFatalError("AssertionFailed:Curve != NULL");
  return edge->EvalPoint(edge->GetParam(SideOfEntry(entry, end)));
}

template <class List>
bool AppendOneForEach(const List& entries, int edgeCount, List& list) {
  // A list of the wrong length is refused whole, because entries are later looked up by the
  // position of their edge.
  if (entries.Size() != edgeCount) return false;
  list.Append(entries);
  return true;
}

}  // namespace

VKMBvqContourCleaner::VKMBvqContourCleaner(VKMGeoFactory* factory, const VKMListPtrVKMCell& edges,
                                           unsigned char)
    : _factory(factory),
      _configuration(vkm::MakeRef<VKMSoftwareConfiguration>()),
      _services(_configuration),
      _toleranceG0(VKMCldTolerance::ResolutionG0Half(factory)),
      _edges(edges) {}

VKMBvqContourCleaner::~VKMBvqContourCleaner() = default;

void VKMBvqContourCleaner::SetParamApprox(double tolerance, int degree, int maxSegments) {
  // These values take effect only in Reapproximate, so only in a run that has reapproximation
  // switched on.
  _approximationTolerance = tolerance;
  _approximationDegree = degree;
  _approximationSegments = maxSegments;
}

unsigned char VKMBvqContourCleaner::SetContact(VKMRawCollint& contacts) {
  return AppendOneForEach(contacts, _edges.Size(), _contacts);
}

unsigned char VKMBvqContourCleaner::SetFace(const VKMListPtrVKMCell& faces) {
  return AppendOneForEach(faces, _edges.Size(), _faces);
}

double VKMBvqContourCleaner::ChainageBonOrdre(const VKMListPtrVKMCell& edges, unsigned char closed,
                                              VKMRawCollint& order) const {
  constexpr unsigned char kOpenAtLargestGap = 0;
  constexpr unsigned char kAsChained = 2;
  constexpr double kAlwaysNearest = -1;

  VKMListPtrVKMEdge typed;
  for (VKMCell* cell : edges) typed.Append(AsEdge(cell));
  const double gap = _services.ChainageBonOrdre(typed, closed == 0 ? kOpenAtLargestGap : kAsChained,
                                                order, 0, kAlwaysNearest);
  // Only the value 1 also counts the gap between the end of the last entry and the start of the
  // first. If the chaining reports 0.02 and that gap is 0.5, the result is 0.5; with 2 it stays
  // 0.02. A single edge has no such gap to a neighbour.
  if (closed != 1 || edges.Size() < 2) return gap;
  const VKMMathPoint entry = VertexOfEntry(edges, order[1], VKMEdge::kStart);
  return std::max(gap, entry.DistanceTo(VertexOfEntry(edges, order[order.Size()], VKMEdge::kEnd)));
}

double VKMBvqContourCleaner::GetBonOrdre(const VKMListPtrVKMCell& edges, unsigned char closed,
                                         VKMRawCollint& order) const {
  return ChainageBonOrdre(edges, closed, order);
}

double VKMBvqContourCleaner::GetBonOrdre(const VKMListPtrVKMCell& edges) const {
  VKMRawCollint order;
  return ChainageBonOrdre(edges, 1, order);
}

double VKMBvqContourCleaner::GetBonOrdre(const VKMListPtrVKMCell& edges,
                                         VKMMathPoint& middle) const {
  VKMRawCollint order;
  const double gap = ChainageBonOrdre(edges, 1, order);
  // Without an order there is no first or last entry, and the caller's point stays untouched.
  if (order.IsEmpty()) return gap;
  const VKMMathPoint entry = CurvePointOfEntry(edges, order[1], VKMEdge::kStart);
  // The point lies halfway across the closing gap, between where the contour begins and where it
  // ends.
  middle = Midpoint(entry, CurvePointOfEntry(edges, order[order.Size()], VKMEdge::kEnd));
  return gap;
}

int VKMBvqContourCleaner::GetDistanceAngleBout2Edges(VKMEdge* first, VKMEdge* second,
                                                     double& distance, double& otherDistance,
                                                     double& angle, double& otherAngle,
                                                     int& firstSide, int& secondSide,
                                                     VKMMathPoint& firstPoint,
                                                     VKMMathPoint& secondPoint) const {
  return _services.GetDistanceAngleBout2Edges(first, second, distance, otherDistance, angle,
                                              otherAngle, firstSide, secondSide, firstPoint,
                                              secondPoint);
}

int VKMBvqContourCleaner::GetDistanceAngleBout2Edges(VKMEdge* first, VKMEdge* second,
                                                     double& distance, double& otherDistance,
                                                     double& angle, double& otherAngle,
                                                     int& firstSide, int& secondSide) const {
  VKMMathPoint firstPoint;
  VKMMathPoint secondPoint;
  return GetDistanceAngleBout2Edges(first, second, distance, otherDistance, angle, otherAngle,
                                    firstSide, secondSide, firstPoint, secondPoint);
}

void VKMBvqContourCleaner::RunCleaner(VKMListPtrVKMCell& result, int& status) {
  status = kDone;
  const int count = _edges.Size();
  for (int position = 1; position <= count; ++position) {
    const VKMEdge* edge = AsEdge(_edges[position]);
    // An edge must exist, have a curve and measure at least 20 tolerances: with a tolerance of
    // 0.001, anything under 0.02 is refused. The first edge to fail stops the run before the
    // result is written, and its position is added to the status, so the third gives
    // kCorrectionFailed + 3.
    if (edge && edge->GetCurve() && edge->CalcLength() >= kShortestEdge * _toleranceG0) continue;
    status = kCorrectionFailed + position;
    return;
  }

  if (_keepsOrder) {
    _order.Resize(count);
    // The input sequence is taken as it stands, with every edge run forwards.
    std::iota(_order.begin(), _order.end(), 1);
  } else {
    ChainageBonOrdre(_edges, _closed, _order);
  }
  result = _edges;
  // A negative method asks for the order alone; the result is then a plain copy of the input.
  if (_method < 0 || !_factory) return;

  // Positions without an entry are filled with no contact and no face, so that the lookups by
  // position below stay in range.
  _contacts.Resize(count, 0);
  _faces.Resize(count, nullptr);
  if (_reapproximates) Reapproximate(result);

  // Four edges have four junctions when closed and three when open; a single edge has none.
  const int junctionCount = _closed && count > 1 ? count : count - 1;
  if (count == 2) _closed = 1;
  for (int rank = 1; rank <= junctionCount && status == kDone; ++rank) {
    // The modulo leads from the last entry back to the first: at rank 4 of 4 the second edge is
    // entry 1. Two closed edges meet twice, so their second junction is taken at the other ends.
    // Signs are dropped because CleanJunction measures the sides itself.
    status = CleanJunction(std::abs(_order[rank]), std::abs(_order[rank % count + 1]),
                           count == 2 && rank == 2, result);
  }
}

void VKMBvqContourCleaner::Reapproximate(VKMListPtrVKMCell& edges) const {
  const vkm::ScopedGeometry scratch(_factory, _factory->CreateBody(), VKMRemoval::Alone);
  VKMBody* body = scratch.Get();
  for (int position = 1; position <= edges.Size(); ++position) {
    // Edges with a contact are to stay as they are, so they are not simplified either.
    if (_contacts[position] != 0) continue;
    VKMEdge* simpler = nullptr;
    double deviation = 0;
    const int status = _services.ReApproxEdgeOptim(
        _factory, _approximationTolerance, _approximationDegree, _approximationSegments,
        AsEdge(edges[position]), simpler, deviation, body, false);
    // If no simpler edge is found, the present one stays and the loop goes on; this does not fail
    // the run.
    if (status != 0 || !simpler) continue;
    _factory->Remove(edges[position]);
    edges[position] = simpler;
  }
}

int VKMBvqContourCleaner::CleanJunction(int first, int second, bool isAtOtherEnds,
                                        VKMListPtrVKMCell& edges) const {
  Junction junction{.edges = {AsEdge(edges[first]), AsEdge(edges[second])},
                    .isFixed = {_contacts[first] != 0, _contacts[second] != 0}};
  // With both edges fixed nothing may move, so the gap is left and this does not count as an
  // error.
  if (junction.isFixed[0] && junction.isFixed[1]) return kDone;

  std::array<double, 2> distances{};
  std::array<double, 2> angles{};
  GetDistanceAngleBout2Edges(junction.edges[0], junction.edges[1], distances[0], distances[1],
                             angles[0], angles[1], junction.sides[0], junction.sides[1]);
  // The sides are measured for the first pair of ends; at the other pair the contour runs the
  // opposite way along both edges.
  if (isAtOtherEnds) junction.sides = {-junction.sides[0], -junction.sides[1]};
  // The index is 0 or 1, from the bool. The margin widens a measured 0.2 to 0.22.
  junction.gap = kMargin * distances[isAtOtherEnds];
  // The measured angle depends on the sense of the curves, which does not matter for a kink: 175
  // degrees folds to 5.
  junction.kink = vkm::contour::Folded(angles[isAtOtherEnds]);

  // The adaptation always works where the edges are closest; only the classic form heeds the sides.
  const int status = isAtOtherEnds ? ClassicCorrection(junction) : Correction2Edges(junction);
  if (status > kDone) return status;

  auto& [firstEdge, secondEdge] = junction.edges;
  // At most one of the two is fixed here, so at most one snap takes place, and it moves the free
  // edge.
  if (junction.isFixed[0]) secondEdge = SnapOntoFace(firstEdge, _faces[first], secondEdge);
  if (junction.isFixed[1]) firstEdge = SnapOntoFace(secondEdge, _faces[second], firstEdge);
  // Written back at once, so that the next junction starts from the corrected edge.
  edges[first] = firstEdge;
  edges[second] = secondEdge;
  return kDone;
}

/// The free edge, made tangent to a border of the face that it nearly continues, if there is one.
VKMEdge* VKMBvqContourCleaner::SnapOntoFace(const VKMEdge* fixedEdge, const VKMCell* face,
                                            VKMEdge* freeEdge) const {
  const auto* support = dynamic_cast<const VKMFace*>(face);
  if (!support || _thresholdG1 <= 0) return freeEdge;

  VKMListPtrVKMEdge borders;
  _services.ExtractEdgeFace(support, borders);
  VKMEdge** target = std::ranges::find_if(borders, [&](VKMEdge* border) {
    // The fixed edge may itself be a border of the face, and the free edge has already been joined
    // to it.
    if (border == fixedEdge || !border->GetCurve()) return false;
    std::array<double, 2> distances{};
    std::array<double, 2> angles{};
    std::array<int, 2> sides{};
    GetDistanceAngleBout2Edges(border, freeEdge, distances[0], distances[1], angles[0], angles[1],
                               sides[0], sides[1]);
    // The first border that fits is taken, not the nearest. With a threshold of 0.5 degrees, a
    // border at 0.9 qualifies and one at 1.1 does not.
    return distances[0] < _toleranceG0 &&
           vkm::contour::Folded(angles[0]) < kSnapAngle * _thresholdG1;
  });
  if (target == borders.end()) return freeEdge;

  VKMBvqTools_AdjustNode adjuster(_factory);
  adjuster.SetLocalDistorsion();
  adjuster.SetMaxAngleCurveFace(kMargin * _thresholdG1);
  VKMEdge* snapped = adjuster.TargetFixedEdge(*target, freeEdge, kMargin * _thresholdG1, 0);
  // Snapping is optional: if the adjustment gives nothing, the edge from the correction is used.
  return snapped ? snapped : freeEdge;
}
