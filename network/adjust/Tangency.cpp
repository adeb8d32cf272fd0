#include <array>

#include "VKMBvqTools_AdjustNode.h"
#include "network/adjust/EndTarget.h"

using namespace vkm::adjust;

namespace {

constexpr double kLeastAngle = 1e-6;

double AngleTolerance(double degrees) {
  return degrees > 0 ? degrees * VKMDegreeToRadian : kLeastAngle;
}

/// The new tangents of two ends; one that is absent stays.
struct Turns {
  std::optional<VKMMathVector> first;
  std::optional<VKMMathVector> second;
};

/// Makes two tangents parallel for `sense` 1 and opposite for -1. They keep their lengths, by which
/// the common direction of two free ones is weighted.
Turns Align(const VKMMathVector& first, int firstCode, const VKMMathVector& second, int secondCode,
            int sense) {
  if (firstCode == 0 && secondCode == 0) {
    const VKMMathVector common = (first + sense * second).Normalized();
    return {first.Norm() * common, sense * second.Norm() * common};
  }
  if (firstCode == 0) return {sense * first.Norm() * second.Normalized(), std::nullopt};
  if (firstCode >= 1 && secondCode == 0) {
    return {std::nullopt, sense * second.Norm() * first.Normalized()};
  }
  return {};
}

struct EndRecord {
  int edge = 0;
  int side = 0;
  VKMMathPoint point;
  VKMMathVector tangent;
  bool isModified = false;

  VKMMathVector Inwards() const { return -side * tangent; }
  void Turn(const std::optional<VKMMathVector>& to) {
    if (!to) return;
    tangent = *to;
    isModified = true;
  }
};

using EdgeEnds = std::array<EndRecord, 2>;

struct TangencyPair {
  EndRecord* first;
  EndRecord* second;
  double deviation;

  bool SharesAnEndWith(const TangencyPair& other) const {
    return first == other.first || first == other.second || second == other.first ||
           second == other.second;
  }
};

/// Keeps each end in one pair at most: a candidate displaces a worse pair, but never two.
void Offer(const TangencyPair& candidate, std::vector<TangencyPair>& kept) {
  const auto competes = [&](const TangencyPair& pair) { return pair.SharesAnEndWith(candidate); };
  const auto rival = std::ranges::find_if(kept, competes);
  if (rival == kept.end()) {
    kept.push_back(candidate);
  } else if (candidate.deviation < rival->deviation &&
             std::none_of(rival + 1, kept.end(), competes)) {
    *rival = candidate;
  }
}

std::vector<TangencyPair> FindPairs(const std::vector<EdgeEnds*>& edges, double largestGap,
                                    double largestKink) {
  std::vector<TangencyPair> kept;
  for (std::size_t i = 0; i < edges.size(); ++i) {
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      for (EndRecord& first : *edges[i]) {
        for (EndRecord& second : *edges[j]) {
          if (!(first.point.DistanceTo(second.point) <= largestGap)) continue;
          if (!(Dot(first.Inwards(), second.Inwards()) < 0)) continue;
          const double kink = first.Inwards().GetAngleTo(-second.Inwards());
          if (kink < largestKink) Offer({&first, &second, kink}, kept);
        }
      }
    }
  }
  return kept;
}

}  // namespace

int VKMBvqTools_AdjustNode::SetTangence(const VKMListPtrVKMEdge& edges, const VKMRawCollint& flags,
                                        const double& degrees, VKMListPtrVKMEdge& results) {
  const int count = edges.Size();
  if (count < 2) return kTooFewEdges;
  if (flags.Size() != count || results.Size() != count) return kUnequalLists;
  VKMRawCollint sides;
  if (!ComputeOrientation(edges, sides)) return kNoSides;

  // Each turn starts from the given edge, so only the last of an edge counts.
  VKMList<std::optional<VKMMathVector>> targets;
  targets.Resize(count);
  const double tolerance = AngleTolerance(degrees);
  const auto codeOf = [this](int k) { return k <= _constraints.Size() ? _constraints[k] : 0; };
  for (int i = 1; i < count; ++i) {
    const VKMMathVector first = GetTangenteExtremite(edges[i], sides[i]);
    for (int j = i + 1; j <= count; ++j) {
      const VKMMathVector second = GetTangenteExtremite(edges[j], sides[j]);
      if (codeOf(i) < 0 || codeOf(j) < 0 || first.IsZero() || second.IsZero()) continue;
      const double angle = first.GetAngleTo(second);
      if (!(angle < tolerance || angle > VKMPI - tolerance)) continue;
      const Turns turns = Align(first, codeOf(i), second, codeOf(j), angle < tolerance ? 1 : -1);
      if (turns.first) targets[i] = turns.first;
      if (turns.second) targets[j] = turns.second;
    }
  }

  for (int k = 1; k <= count; ++k) {
    if (!targets[k]) continue;
    if (VKMEdge* turned = ModifyTangente(*edges[k], sides[k], *targets[k])) results[k] = turned;
  }
  return kDone;
}

int VKMBvqTools_AdjustNode::ConstraintTangences(const VKMListPtrVKMEdge& edges,
                                                const VKMRawCollint& constraints,
                                                const double& degrees, VKMListPtrVKMEdge& results) {
  const int count = edges.Size();
  if (count < 2) return kTooFewEdges;
  if (constraints.Size() != count || results.Size() != count) return kUnequalLists;
  if (_constraints.Size() < count) _constraints = constraints;

  VKMList<EdgeEnds> records;
  for (int k = 1; k <= count; ++k) {
    const auto record = [&](int side) {
      return EndRecord{k, side, GetPointExtremite(edges[k], side),
                       GetTangenteExtremite(edges[k], side)};
    };
    records.Append(EdgeEnds{record(kLowSide), record(kHighSide)});
  }
  std::vector<EdgeEnds*> active;
  for (int k = 1; k <= count; ++k) {
    if (_constraints[k] != kInactiveCode) active.push_back(&records[k]);
  }

  for (const TangencyPair& pair : FindPairs(active, _toleranceG0, AngleTolerance(degrees))) {
    EndRecord& first = *pair.first;
    EndRecord& second = *pair.second;
    const Turns turns = Align(first.tangent, _constraints[first.edge], second.tangent,
                              _constraints[second.edge], -first.side * second.side);
    first.Turn(turns.first);
    second.Turn(turns.second);
  }

  for (int k = 1; k <= count; ++k) {
    const auto& [start, end] = records[k];
    ModifyTangente(edges[k], constraints[k], start.isModified, 0, start.point, start.tangent, {},
                   end.isModified, 0, end.point, end.tangent, {}, results[k]);
  }
  return kDone;
}

VKMEdge* VKMBvqTools_AdjustNode::ModifyTangente(VKMEdge& edge, int side,
                                                const VKMMathVector& tangent) {
  double distortion = 0;
  return ModifyEdge(edge, side, GetPointExtremite(&edge, side), tangent, distortion);
}

unsigned char VKMBvqTools_AdjustNode::ModifyTangente(VKMEdge* edge, int keep, int hasStartTangent,
                                                     int, const VKMMathPoint& start,
                                                     const VKMMathVector& startTangent,
                                                     const VKMMathVector&, int hasEndTangent, int,
                                                     const VKMMathPoint& end,
                                                     const VKMMathVector& endTangent,
                                                     const VKMMathVector&, VKMEdge*& result) {
  result = nullptr;
  if (!_factory || !edge) return 0;
  if (keep) {
    result = edge;
  } else if (HasCurve(edge)) {
    result =
        ModifyEdge(*edge, {start, hasStartTangent ? startTangent : EndOf(*edge, kLowSide).first},
                   {end, hasEndTangent ? endTangent : EndOf(*edge, kHighSide).first});
  }
  return result != nullptr;
}
