#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/math/VKMMathPoint2D.h"

/// A polyline through vertices of a polygon. A closed one repeats its first vertex.
struct VKMPolyWire2D {
  std::vector<int> vertices;
};

/// Vertices in a plane, and wires through them. Vertices count from 1 in creation order.
class VKMPolyPolygon2D {
public:
  int GetNbVertices() const { return static_cast<int>(_positions.size()); }
  /// The origin for an unknown vertex.
  VKMMathPoint2D GetVertexPosition(int vertex) const {
    return vertex >= 1 && vertex <= GetNbVertices() ? _positions[vertex - 1] : VKMMathPoint2D();
  }
  /// Answers the next vertex number. The position may be occupied, as where a mesh touches itself.
  int AppendVertex(const VKMMathPoint2D& position) {
    _positions.push_back(position);
    return GetNbVertices();
  }

  const std::vector<VKMPolyWire2D>& GetWires() const { return _wires; }
  void AddWire(VKMPolyWire2D wire) { _wires.push_back(std::move(wire)); }

private:
  std::vector<VKMMathPoint2D> _positions;
  std::vector<VKMPolyWire2D> _wires;
};

/// Walks the wires of a polygon, which must outlive it.
class VKMPolyWireIter2D {
public:
  explicit VKMPolyWireIter2D(const VKMPolyPolygon2D& polygon) : _polygon(&polygon) {}

  void Reset() { _next = 0; }
  /// Null after the last wire.
  const VKMPolyWire2D* Next() {
    return _next < _polygon->GetWires().size() ? &_polygon->GetWires()[_next++] : nullptr;
  }

private:
  const VKMPolyPolygon2D* _polygon;
  std::size_t _next = 0;
};

/// Walks the vertices of a wire, which must outlive it.
class VKMPolyWireVertexIter2D {
public:
  explicit VKMPolyWireVertexIter2D(const VKMPolyWire2D& wire) : _wire(&wire) {}

  void Reset() { _next = 0; }
  /// 0 after the last vertex.
  int Next() { return _next < _wire->vertices.size() ? _wire->vertices[_next++] : 0; }

private:
  const VKMPolyWire2D* _wire;
  std::size_t _next = 0;
};
