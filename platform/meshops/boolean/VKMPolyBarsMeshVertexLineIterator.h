#pragma once

#include <cstddef>
#include <vector>

#include "platform/poly/VKMIPolyCurve.h"
#include "platform/poly/VKMPolyBars.h"

/// Walks the maximal chains of bars, which end where other than two bars meet. Chains come in the
/// order of their first bars, and run along them. Bars on unknown vertices are left out.
class VKM_EXPORT VKMPolyBarsMeshVertexLineIterator {
public:
  VKMPolyBarsMeshVertexLineIterator(VKMIPolyMesh& mesh, const VKMPolyBars& bars);

  void Begin() { _current = 0; }
  bool End() const { return _current >= _chains.size(); }
  VKMPolyBarsMeshVertexLineIterator& operator++() {
    ++_current;
    return *this;
  }

private:
  friend class VKMPolyBarsToPolyCurveFactory;

  VKMRef<VKMIPolyMesh> _mesh;
  std::vector<std::vector<int>> _chains;
  std::size_t _current = 0;
};

class VKM_EXPORT VKMPolyBarsToPolyCurveFactory {
public:
  /// The iterator's current chain; null at its end. A closed curve lists its first vertex once.
  static VKMRef<VKMIPolyCurve> ConstructCurve(const VKMPolyBarsMeshVertexLineIterator& chains);
};
