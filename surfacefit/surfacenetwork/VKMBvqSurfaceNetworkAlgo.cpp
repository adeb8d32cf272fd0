// The inputs of a surface network: its loops as given, their decoding into network edges and
// nodes, the loading of the network engine, and the order in which to fill the loops.

#include "VKMBvqSurfaceNetworkAlgo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "VKMBvqBaseNetworkAlgo.h"
#include "VKMBvqPowerFit.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"

namespace {

constexpr double kEngineToleranceG0 = 0.2;

constexpr int kForward = 1;
constexpr int kBackward = -1;
constexpr int kLastOfRing = -1;

/// An SN code that validation keeps as it stands.
constexpr int kKeptCode = -1;
/// The continuity type of an edge along which the faces only meet.
constexpr int kPositionContinuity = 1;

/// In the orientation list, for a cell that was given none.
constexpr int kNoOrientation = std::numeric_limits<int>::min();

/// A score of `GetBestOrder` for a loop in the order.
constexpr int kTaken = -1;
/// Two loops whose lengths differ by less than this part of the longer are of one length.
constexpr double kSameLength = 1e-9;

/// What the engine loads on the mesh for its projections.
constexpr VKMCldData kSearchData[] = {VKMCldData::Neighbours, VKMCldData::Projection};

VKMEdge* EdgeOf(VKMCell* cell) { return dynamic_cast<VKMEdge*>(cell); }

VKMVertex* FirstVertexOf(VKMCell* cell) { return EdgeOf(cell)->GetStartVertex(); }

}  // namespace

VKMBvqSurfaceNetworkAlgo::VKMBvqSurfaceNetworkAlgo(VKMGeoFactory* factory) : _factory(factory) {}

VKMBvqSurfaceNetworkAlgo::~VKMBvqSurfaceNetworkAlgo() {
  std::free(_cloud);
  _fit.reset();
  _engine.reset();
  if (_mesh) {
    for (const VKMCldData data : kSearchData) _mesh->Unload(data);
  }
}

void VKMBvqSurfaceNetworkAlgo::SetPolygon(VKMCldPolygon* mesh) { _mesh = mesh; }

void VKMBvqSurfaceNetworkAlgo::SetCloudOfPoints(float* xyz, int count) {
  std::free(_cloud);
  _cloud = xyz;
  _pointCount = xyz && count > 0 ? count : 0;
}

void VKMBvqSurfaceNetworkAlgo::CleanMesh() {
  _networkEdges.RemoveAll();
  _decodedOrientations.RemoveAll();
  _cellEdgeNumbers.RemoveAll();
  _edgeFaces.RemoveAll();
  _snConstraints.RemoveAll();
  _cnConstraints.RemoveAll();
  _nodeNormals.RemoveAll();
  _ringLinks.clear();
  _nodeFirstEnds.clear();
}

void VKMBvqSurfaceNetworkAlgo::AddMesh(const VKMListPtrVKMCell& cells, VKMRawCollint orientations) {
  CleanMesh();
  if (_loopFirstCells.Size() != _loopLastCells.Size() || cells.IsEmpty()) return;
  _definition = Definition::Given;
  const int previous = _loopLastCells.IsEmpty() ? 0 : _loopLastCells[_loopLastCells.Size()];
  _loopFirstCells.Append(previous + 1);
  _loopLastCells.Append(previous + cells.Size());
  _cells.Append(cells);
  // One orientation for each cell, so that the loops after a short list keep theirs.
  orientations.Resize(cells.Size(), kNoOrientation);
  _cellOrientations.Append(orientations);
}

void VKMBvqSurfaceNetworkAlgo::ResetCurveNetworkDefinition() {
  _cells.RemoveAll();
  _cellOrientations.RemoveAll();
  _loopFirstCells.RemoveAll();
  _loopLastCells.RemoveAll();
}

int VKMBvqSurfaceNetworkAlgo::DecodeTopo(VKMListPtrVKMCell& edges, VKMListPtrVKMVertex& vertices) {
  vertices.RemoveAll();
  _twins.RemoveAll();
  _freeEdgeCounts.RemoveAll();
  CleanMesh();
  if (_definition != Definition::Given) return kNothingToDecode;
  _definition = Definition::Decoded;
  _loopCount = _loopFirstCells.Size();
  if (_loopCount == 0) return kBrokenLoop;

  try {
    std::vector<VKMVertex*> starts;
    std::vector<VKMVertex*> ends;
    if (const int status = DecodeLoops(starts, ends); status != kDecoded) return status;
    FindTwins(starts, ends);
    NumberEdges();
    for (int loop = 1; loop <= _loopCount; ++loop) {
      int count = 0;
      for (int cell = _loopFirstCells[loop]; cell <= _loopLastCells[loop]; ++cell) {
        count += _twins[cell] == 0;
      }
      _freeEdgeCounts.Append(count);
    }
    edges = _networkEdges;
    return FindNodes(std::move(starts), std::move(ends), vertices);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
}

// Where each loop enters and leaves each of its cells. Indexed by cell, from 1.
int VKMBvqSurfaceNetworkAlgo::DecodeLoops(std::vector<VKMVertex*>& starts,
                                          std::vector<VKMVertex*>& ends) {
  const int cellCount = _cells.Size();
  starts.assign(cellCount + 1, nullptr);
  ends.assign(cellCount + 1, nullptr);
  _decodedOrientations.Resize(cellCount);
  for (int loop = 1; loop <= _loopCount; ++loop) {
    const int first = _loopFirstCells[loop];
    const int last = _loopLastCells[loop];
    for (int cell = first; cell <= last; ++cell) {
      const VKMEdge* edge = EdgeOf(_cells[cell]);
      VKMVertex* a = nullptr;
      VKMVertex* b = nullptr;
      if (edge) edge->GetVertices(&a, &b);
      const int orientation = _cellOrientations[cell];
      if (!a || !b || orientation == kNoOrientation) return kBrokenLoop;
      // The last cell closes the loop and is not tested against the one before.
      if (cell != first && cell != last && ends[cell - 1] != a && ends[cell - 1] != b) {
        return kBrokenLoop;
      }
      if (cell != first && orientation != kForward && orientation != kBackward) return kBrokenLoop;
      const bool isForward = orientation == kForward;
      starts[cell] = isForward ? a : b;
      ends[cell] = isForward ? b : a;
      _decodedOrientations[cell] = isForward ? kForward : kBackward;
    }
  }
  return kDecoded;
}

// Two cells of different loops carry one network edge when they join the same two vertices on the
// same edge curve.
void VKMBvqSurfaceNetworkAlgo::FindTwins(const std::vector<VKMVertex*>& starts,
                                         const std::vector<VKMVertex*>& ends) {
  _twins.Resize(_cells.Size(), 0);
  const auto isSamePair = [&](int i, int j) {
    return (starts[i] == starts[j] && ends[i] == ends[j]) ||
           (starts[i] == ends[j] && ends[i] == starts[j]);
  };
  for (int loop = 1; loop < _loopCount; ++loop) {
    for (int cell = _loopFirstCells[loop]; cell <= _loopLastCells[loop]; ++cell) {
      const VKMEdgeCurve* curve = EdgeOf(_cells[cell])->GetCurve();
      if (_twins[cell] != 0 || !curve) continue;
      const int searched = _loopLastCells[_loopCount];
      for (int other = _loopLastCells[loop] + 1; other <= searched; ++other) {
        if (_twins[other] != 0 || !isSamePair(cell, other)) continue;
        if (EdgeOf(_cells[other])->GetCurve() != curve) continue;
        _twins[cell] = other;
        _twins[other] = cell;
        break;
      }
    }
  }
}

void VKMBvqSurfaceNetworkAlgo::NumberEdges() {
  _cellEdgeNumbers.Resize(_cells.Size(), 0);
  for (int cell = 1; cell <= _cells.Size(); ++cell) {
    const int twin = _twins[cell];
    if (twin == 0 || twin > cell) {
      _networkEdges.Append(_cells[cell]);
      _cellEdgeNumbers[cell] = _networkEdges.Size();
      if (twin != 0) _cellEdgeNumbers[twin] = _networkEdges.Size();
    } else if (FirstVertexOf(_cells[cell]) != FirstVertexOf(_cells[twin])) {
      // The engine knows the edge by its first cell: a twin on the other way round runs it the
      // other way.
      _decodedOrientations[cell] = -_decodedOrientations[cell];
    }
  }
}

// Each distinct vertex is a node, whose ring starts with the end at which it was met first; then
// come the ends met as later cells start, and then those met as they end.
int VKMBvqSurfaceNetworkAlgo::FindNodes(std::vector<VKMVertex*> starts,
                                        std::vector<VKMVertex*> ends,
                                        VKMListPtrVKMVertex& vertices) {
  const int cellCount = _cells.Size();
  _ringLinks.assign(2 * _networkEdges.Size() + 2, 0);
  for (int cell = 1; cell <= cellCount; ++cell) {
    if (_twins[cell] != 0 && _twins[cell] < cell) starts[cell] = ends[cell] = nullptr;
  }

  // The end of a cell's network edge where its loop enters it or leaves it. The start end of an
  // edge lies at the lower parameter of its curve, which is its second vertex when it runs against
  // the curve.
  const auto endOf = [&](int cell, bool isEntry) {
    const int edge = _cellEdgeNumbers[cell];
    bool isAtFirstVertex = isEntry == (_decodedOrientations[cell] == kForward);
    if (EdgeOf(_networkEdges[edge])->GetOrientation() < 0) isAtFirstVertex = !isAtFirstVertex;
    return isAtFirstVertex ? 2 * edge - 1 : 2 * edge;
  };

  _nodeFirstEnds.push_back(0);
  for (int seed = 1; seed < cellCount; ++seed) {
    for (const bool isEntry : {true, false}) {
      VKMVertex* vertex = isEntry ? starts[seed] : ends[seed];
      if (!vertex) continue;
      int last = endOf(seed, isEntry);
      _nodeFirstEnds.push_back(last);
      vertices.Append(vertex);
      for (const bool isLaterEntry : {true, false}) {
        std::vector<VKMVertex*>& entries = isLaterEntry ? starts : ends;
        for (int cell = seed + 1; cell <= cellCount; ++cell) {
          if (entries[cell] != vertex) continue;
          entries[cell] = nullptr;
          const int end = endOf(cell, isLaterEntry);
          _ringLinks[last] = end;
          last = end;
        }
      }
      _ringLinks[last] = kLastOfRing;
    }
  }
  return kDecoded;
}

unsigned char VKMBvqSurfaceNetworkAlgo::SetConstraint(const VKMListPtrVKMCell& faces,
                                                      const VKMRawCollint& snCodes,
                                                      const VKMRawCollint& cnCodes) {
  const int edgeCount = _networkEdges.Size();
  if (faces.Size() != edgeCount || snCodes.Size() != edgeCount) return false;
  _edgeFaces = faces;
  _snConstraints = snCodes;
  _cnConstraints = cnCodes;
  return true;
}

unsigned char VKMBvqSurfaceNetworkAlgo::UpdateConstraint(const VKMRawCollint& snCodes) {
  if (snCodes.Size() != _networkEdges.Size()) return false;
  _snConstraints = snCodes;
  if (_engine) _engine->UpdateSNConstraint(_snConstraints);
  return true;
}

void VKMBvqSurfaceNetworkAlgo::GetConstraint(VKMRawCollint& snCodes,
                                             VKMListPtrVKMMathVector& normals) {
  if (snCodes.Size() < _snConstraints.Size()) snCodes.Resize(_snConstraints.Size());
  for (int position = 1; position <= _snConstraints.Size(); ++position) {
    snCodes[position] = _snConstraints[position];
  }
  normals.RemoveAll();
  for (const auto& normal : _edgeNormals) normals.Append(normal.get());
}

unsigned char VKMBvqSurfaceNetworkAlgo::SetNodeNormal(const VKMRawColldouble& normals) {
  _nodeNormals = normals;
  return true;
}

void VKMBvqSurfaceNetworkAlgo::SetInitSurface(VKMSurface* surface) { _initialSurface = surface; }

void VKMBvqSurfaceNetworkAlgo::ComputeInitSurfaceIfTangency(int isWanted) {
  _initialSurfaceOnTangency = isWanted;
}

int VKMBvqSurfaceNetworkAlgo::ValidCurveNetwork() {
  _engine.reset();
  if (!_factory) return kNoEngine;
  try {
    _engine = std::make_unique<VKMBvqBaseNetworkAlgo>(_factory, kEngineToleranceG0);
  } catch (const std::bad_alloc&) {
    return kNoEngine;
  }

  VKMListPtrVKMEdge edges;
  for (VKMCell* cell : _networkEdges) edges.Append(EdgeOf(cell));
  VKMListPtrVKMFace faces;
  for (VKMCell* cell : _edgeFaces) faces.Append(dynamic_cast<VKMFace*>(cell));
  const bool hasNodes = !_nodeFirstEnds.empty();
  const int status = _engine->SetCurveNetwork(
      edges, faces, _snConstraints, _cnConstraints, _loopFirstCells, _loopLastCells,
      _cellEdgeNumbers, _decodedOrientations, hasNodes ? _ringLinks.data() : nullptr,
      hasNodes ? static_cast<int>(_nodeFirstEnds.size()) - 1 : 0,
      hasNodes ? _nodeFirstEnds.data() : nullptr, _nodeNormals);
  _engine->SetGlobalDeformation(false);
  _engine->SetPropagationTangence(true);

  // The engine's view of the continuity across each edge, which the caller may override. It is
  // meaningless for a network that the engine refused.
  _edgeNormals.clear();
  if (status != 0 || _engine->GetNbreLoop() < 2) return status;
  for (int edge = 1; edge <= _snConstraints.Size(); ++edge) {
    if (_snConstraints[edge] == kKeptCode) {
      _edgeNormals.push_back(std::make_unique<VKMMathVector>(0, 0, 1));
      continue;
    }
    int type = kPositionContinuity;
    VKMMathVector normal(0, 0, 0);
    _engine->ComputeLoopsContinuity(edge, type, normal);
    _edgeNormals.push_back(std::make_unique<VKMMathVector>(normal.Normalized()));
    _snConstraints[edge] = type != kPositionContinuity ? 1 : 0;
  }
  _engine->UpdateSNConstraint(_snConstraints);
  return status;
}

int VKMBvqSurfaceNetworkAlgo::LoopOfCell(int cell) const {
  for (int loop = 1; loop <= std::min(_loopFirstCells.Size(), _loopLastCells.Size()); ++loop) {
    if (cell >= _loopFirstCells[loop] && cell <= _loopLastCells[loop]) return loop;
  }
  return 0;
}

int VKMBvqSurfaceNetworkAlgo::GetBestOrder(const VKMRawCollint& firstLoops, VKMRawCollint& order) {
  order.RemoveAll();
  VKMRawCollint scores = _freeEdgeCounts;
  const auto take = [&](int loop, std::vector<int>& wave) {
    order.Append(loop);
    scores[loop] = kTaken;
    wave.push_back(loop);
  };

  // Loops rank by their edges of their own, then the shorter first, and only loops of one length by
  // number: the numbers follow the directions of the curves and the start of each loop, the
  // edges and lengths do not.
  std::vector<double> lengths(scores.Size() + 1, 0);
  for (int loop = 1; loop <= std::min(scores.Size(), _loopLastCells.Size()); ++loop) {
    lengths[loop] = LoopLength(loop);
  }
  const auto ranksBefore = [&](int a, int b) {
    if (_freeEdgeCounts[a] != _freeEdgeCounts[b]) return _freeEdgeCounts[a] > _freeEdgeCounts[b];
    if (std::abs(lengths[a] - lengths[b]) > kSameLength * std::max(lengths[a], lengths[b])) {
      return lengths[a] < lengths[b];
    }
    return a < b;
  };

  std::vector<int> wave;
  for (const int loop : firstLoops) {
    if (loop >= 1 && loop <= scores.Size() && scores[loop] != kTaken) take(loop, wave);
  }
  const int loopCount = _loopFirstCells.Size();
  while (order.Size() < loopCount) {
    if (wave.empty()) {
      int best = 0;
      for (int loop = 1; loop <= scores.Size(); ++loop) {
        if (scores[loop] != kTaken && (best == 0 || ranksBefore(loop, best))) best = loop;
      }
      if (best == 0) break;
      take(best, wave);
    }
    std::vector<int> next;
    for (const int loop : wave) {
      if (loop > std::min(_loopFirstCells.Size(), _loopLastCells.Size())) continue;
      std::vector<int> neighbours;
      for (int cell = _loopFirstCells[loop]; cell <= _loopLastCells[loop]; ++cell) {
        if (cell > _twins.Size() || _twins[cell] == 0) continue;
        const int neighbour = LoopOfCell(_twins[cell]);
        if (neighbour >= 1 && neighbour <= scores.Size() && scores[neighbour] != kTaken &&
            std::ranges::find(neighbours, neighbour) == neighbours.end()) {
          neighbours.push_back(neighbour);
        }
      }
      // Picked one by one: lengths within the tolerance rank by number, which no sort allows.
      while (!neighbours.empty()) {
        auto best = neighbours.begin();
        for (auto it = best + 1; it != neighbours.end(); ++it) {
          if (ranksBefore(*it, *best)) best = it;
        }
        take(*best, next);
        neighbours.erase(best);
      }
    }
    wave = std::move(next);
  }
  return 1;
}

double VKMBvqSurfaceNetworkAlgo::LoopLength(int loop) const {
  double length = 0;
  for (int cell = _loopFirstCells[loop]; cell <= _loopLastCells[loop]; ++cell) {
    const VKMEdge* edge = EdgeOf(_cells[cell]);
    if (!edge || !edge->GetCurve()) continue;
    const double part = edge->CalcLength();
    if (std::isfinite(part)) length += part;
  }
  return length;
}

int VKMBvqSurfaceNetworkAlgo::GetInfoLoopToFill(int loop, VKMListPtrVKMEdge& edges,
                                                VKMListPtrVKMFace& faces,
                                                VKMListPtrVKMCurve& ribbons, VKMRawCollint& flags,
                                                VKMRawCollint& edgeNumbers) {
  if (!_engine) return 0;
  return _engine->GetInfoLoopToFill(loop, edges, faces, ribbons, flags, edgeNumbers);
}

int VKMBvqSurfaceNetworkAlgo::RemoveFacePourUneMaille(int loop) {
  if (loop < 1 || loop > _loopCount) return 2;
  if (!_engine) return 1;
  _engine->SetEmptyLoop(loop);
  return 0;
}

int VKMBvqSurfaceNetworkAlgo::GetRibbonSpikes(const VKMListPtrVKMCell&, const VKMListPtrVKMCell&,
                                              double&, double&, double&, int&, float*&, float*&,
                                              float*&) {
  return 0;
}
