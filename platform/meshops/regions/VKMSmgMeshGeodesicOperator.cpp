#include "platform/meshops/regions/VKMSmgMeshGeodesicOperator.h"

#include <algorithm>
#include <functional>
#include <queue>
#include <tuple>
#include <unordered_map>

int VKMSmgMeshGeodesicOperator::Run() {
  _path.clear();
  if (!_mesh || !_mesh->IsVertexValid(_start) || !_mesh->IsVertexValid(_end)) return E_INVALIDARG;

  // A*: the straight line to the end never overestimates, and keeps the search near the path.
  struct Visit {
    double length;
    int previous;
  };
  using Entry = std::tuple<double, int, double>;  // estimate of the whole, vertex, length so far
  const VKMMathPoint goal = _mesh->GetVertexPosition(_end);
  std::unordered_map<int, Visit> visits{{_start, {0, 0}}};
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> front;
  front.emplace(0, _start, 0);
  while (!front.empty()) {
    const auto [estimate, vertex, length] = front.top();
    front.pop();
    if (length > visits.at(vertex).length) continue;
    if (vertex == _end) {
      for (int step = _end; step != 0; step = visits.at(step).previous) _path.push_back(step);
      std::ranges::reverse(_path);
      return S_OK;
    }
    const VKMMathPoint position = _mesh->GetVertexPosition(vertex);
    for (const int next : _mesh->GetVertexNeighbours(vertex)) {
      const VKMMathPoint nextPosition = _mesh->GetVertexPosition(next);
      const Visit visit{length + position.DistanceTo(nextPosition), vertex};
      const double nextEstimate = visit.length + nextPosition.DistanceTo(goal);
      if (!std::isfinite(nextEstimate)) continue;
      const auto [known, isNew] = visits.try_emplace(next, visit);
      if (!isNew && known->second.length <= visit.length) continue;
      known->second = visit;
      front.emplace(nextEstimate, next, visit.length);
    }
  }
  return E_FAIL;
}
