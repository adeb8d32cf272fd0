// Queries for inspecting a network: its labelled nodes, and those on its free border.

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "VKMBvqBaseNetworkAlgo.h"
#include "VKMCldDiscrCurveOper.h"
#include "VKMCldGeoServices.h"
#include "network/engine/Network.h"
#include "platform/base/VKMEnvironment.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/math/Simplex.h"
#include "platform/math/VKMCldBscServices.h"
#include "platform/meshops/polygonize/VKMCloudPolygonizeOper.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/VKMEdge.h"

using namespace vkm::network;

namespace {

constexpr long kFilterByValence = 2;
constexpr std::size_t kMostEdgesOnBorder = 3;

constexpr int kPointsPerEdge = 10;
constexpr double kFlatness = 0.05;
constexpr double kBorderDistance = 1.0;

using Triangles = std::vector<std::array<int, 3>>;

/// The points along the current edges, and their three coordinates each as floats measured from
/// the first, which the triangulations take: so they keep the network's spacing wherever it lies.
struct Samples {
  std::vector<VKMMathPoint> points;
  std::vector<float> xyz;
};

Samples SampleEdges(const Network& network) {
  VKMListPtrVKMEdge edges;
  for (const Edge& edge : network.edges) edges.Append(edge.Current());
  VKMCldDiscrCurveOper sampler;
  sampler.SetModeLengthNbPoints(kPointsPerEdge);
  const vkm::ScopedGeometry scans(edges[1]->GetFactory(), sampler.ComputeScan(edges[1], edges));
  Samples samples;
  if (!scans) return samples;
  samples.points = scans->GetPoints();
  const VKMMathPoint origin = samples.points.empty() || !samples.points.front().IsFinite()
                                  ? VKMMathPoint()
                                  : samples.points.front();
  for (const VKMMathPoint& point : samples.points) {
    for (const double coordinate : VKMMathPoint(point - origin).ToArray()) {
      samples.xyz.push_back(static_cast<float>(coordinate));
    }
  }
  return samples;
}

Triangles Triangulate(const std::vector<float>& xyz) {
  const int count = static_cast<int>(xyz.size() / 3);
  VKMMathPlane plane;
  double spreads[3] = {};
  if (!VKMCldGeoServices::GetMedianPlanef(xyz.data(), count, plane, spreads)) return {};
  const double extent = spreads[0] + spreads[1];
  if (!(extent > 0)) return {};

  if (spreads[2] / extent >= kFlatness) {
    VKMCloudPolygonizeTo3DOper spatial(count, xyz.data(),
                                       VKMCldBscServices::GetMinMaxCoords(count, xyz.data()));
    spatial.Run();
    if (!spatial.GetResult().empty()) return spatial.GetResult();
  }
  VKMCloudPolygonizeTo2DOper planar(count, xyz.data());
  planar.SetProjectionPlane(planar.GetInitialProjectionPlane());
  planar.Run();
  return planar.GetResult();
}

/// The sides that belong to one triangle alone.
std::set<std::pair<int, int>> FreeSidesOf(const Triangles& triangles) {
  std::set<std::pair<int, int>> sides;
  for (const auto& triangle : triangles) {
    for (int corner = 0; corner < 3; ++corner) {
      const auto [side, isNew] =
          sides.insert(std::minmax(triangle[corner], triangle[(corner + 1) % 3]));
      if (!isNew) sides.erase(side);
    }
  }
  return sides;
}

VKMRawCollint NodesOnTriangulatedBorder(const Network& network) {
  if (!network.factory || network.edges.IsEmpty()) return {};
  const Samples samples = SampleEdges(network);
  const auto freeSides = FreeSidesOf(Triangulate(samples.xyz));

  VKMRawCollint nodes;
  for (int node = 1; node <= network.nodes.Size(); ++node) {
    const VKMMathPoint& position = network.nodes[node].position;
    const auto isNear = [&](const std::pair<int, int>& side) {
      const VKMMathPoint& from = samples.points[side.first];
      const VKMMathPoint& to = samples.points[side.second];
      // Rounding alone decides which points of a straight border are corners of its hull.
      return std::min(position.DistanceTo(from), position.DistanceTo(to)) < kBorderDistance ||
             SquareDistance(vkm::Simplex(from, to), position) <
                 vkm::Square(network.factory->GetResolution());
    };
    if (std::ranges::any_of(freeSides, isNear)) nodes.Append(node);
  }
  return nodes;
}

VKMRawCollint NodesOfFewEdges(const Network& network) {
  VKMRawCollint nodes;
  for (int node = 1; node <= network.nodes.Size(); ++node) {
    if (network.nodes[node].ring.size() <= kMostEdgesOnBorder) nodes.Append(node);
  }
  return nodes;
}

/// Walks the nodes along the edges between them. Answers why they form no chains, or null.
const char* FindChainingFault(const Network& network, const VKMRawCollint& nodes) {
  std::set<int> unvisited(nodes.begin(), nodes.end());
  std::vector<int> chainEnds;
  while (!unvisited.empty()) {
    const bool startsChain = chainEnds.empty();
    if (startsChain) chainEnds.push_back(unvisited.extract(unvisited.begin()).value());
    const int node = chainEnds.back();
    chainEnds.pop_back();

    int branchCount = 0;
    for (const int end : network.nodes[node].ring) {
      const int neighbour = network.EndAt(OppositeEnd(end)).node;
      if (!unvisited.erase(neighbour)) continue;
      chainEnds.push_back(neighbour);
      ++branchCount;
    }
    if (branchCount > 2) return "Pb de chainage des noeuds de bords libres\n";
    if (branchCount == 2 && !startsChain) {
      return "Fourche dans le chainage des noeuds de bords libres\n";
    }
  }
  return nullptr;
}

}  // namespace

int VKMBvqBaseNetworkAlgo::GetAllVertices(VKMListValVKMMathPoint& points,
                                          VKMListValVKMUnicodeString& labels) const {
  points.RemoveAll();
  labels.RemoveAll();
  const Network& network = *_network;
  std::map<int, int> positionOfNode;
  std::set<int> listedEnds;
  const auto list = [&](int end) {
    if (!listedEnds.insert(end).second) return;
    const int node = network.EndAt(end).node;
    const auto [entry, isNew] = positionOfNode.emplace(node, points.Size() + 1);
    if (isNew) {
      const bool isPlaced = network.HasNode(node) && network.areNormalsComputed;
      points.Append(isPlaced ? network.nodes[node].position : network.NoValue());
      labels.Append(VKMUnicodeString());
    }
    const std::string head = isNew ? "(" + std::to_string(node) + ") -" : "+";
    labels[entry->second] += VKMUnicodeString(head + std::to_string(end));
  };
  for (int loop = 1; loop <= network.loops.Size(); ++loop) {
    for (const LoopEntry& entry : network.ChainOf(loop)) {
      if (!network.HasEdge(entry.edge)) continue;
      list(EdgeVertex(entry.edge, kStartSide));
      list(EdgeVertex(entry.edge, kEndSide));
    }
  }
  return 0;
}

int VKMBvqBaseNetworkAlgo::GetFreeEdges(VKMRawCollint& nodes) const {
  constexpr int kDecimal = 10;
  const char* mode = VKMGetEnv("CURVE_NETWORK_FILTER_MODE");
  nodes = mode && std::strtol(mode, nullptr, kDecimal) == kFilterByValence
              ? NodesOfFewEdges(*_network)
              : NodesOnTriangulatedBorder(*_network);
  if (const char* fault = FindChainingFault(*_network, nodes)) {
    VKMHWBOutput::GetOut() << fault;
    nodes.RemoveAll();
  }
  return 0;
}
