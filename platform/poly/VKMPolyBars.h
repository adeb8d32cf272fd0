#pragma once

#include <vector>

#include "platform/poly/VKMIPolyMesh.h"

/// Pairs of vertex numbers, counted from 1 in the order in which they were added.
class VKM_EXPORT VKMPolyBars : public VKMPolyRefCounted {
public:
  /// Holds a reference on the mesh whose vertices the bars name, if one is given.
  explicit VKMPolyBars(VKMIPolyMesh* mesh = nullptr) : _mesh(mesh) {}

  VKMIPolyMesh* GetMesh() const { return _mesh; }
  int GetNbBars() const { return static_cast<int>(_bars.size()); }

  /// The vertices need not exist yet, and a pair may come again. Fails for a number below 1.
  HRESULT AddBar(int vertexA, int vertexB, int& bar);
  /// Fails, with zeros, for an unknown bar.
  HRESULT GetBar(int bar, int& vertexA, int& vertexB) const;
  void Clear() { _bars.clear(); }

private:
  VKMRef<VKMIPolyMesh> _mesh;
  std::vector<vkm::MeshEdge> _bars;
};

/// Walks the bar numbers in increasing order. The bars must outlive it.
class VKMPolyBarsBarIterator {
public:
  explicit VKMPolyBarsBarIterator(const VKMPolyBars& bars) : _bars(bars) {}

  void Begin() { _current = 1; }
  bool End() const { return _current > _bars.GetNbBars(); }
  int Get() const { return _current; }
  VKMPolyBarsBarIterator& operator++() {
    ++_current;
    return *this;
  }

private:
  const VKMPolyBars& _bars;
  int _current = 1;
};

class VKM_EXPORT VKMPolyBarsExtractor {
public:
  /// Replaces the bars by the edges of the mesh, each once, lower vertex first.
  static HRESULT Run(const VKMIPolyMesh& mesh, VKMPolyBars& bars);
};
