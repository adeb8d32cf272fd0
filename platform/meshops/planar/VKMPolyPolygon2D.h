#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/math/VKMMathPoint2D.h"

namespace vkm {
struct PolygonTriangulation;
}

/// A polyline through vertices of a polygon. A closed one repeats its first vertex.
struct VKMPolyWire2D {
  std::vector<int> vertices;
};

/// A straight segment between two vertices of a polygon.
struct VKMPolyBar2D {
  int from = 0;
  int to = 0;
  /// True when it bounds the region, false when it only constrains the triangulation.
  bool bounds = true;
};

/// A triangle of a triangulated polygon, counter-clockwise.
struct VKMPolyFace2D {
  std::array<int, 3> vertices{};
  /// It lies outside the region.
  bool isHole = false;
};

/// Vertices in a plane, with wires, bars and faces on them. Vertices count from 1 in creation
/// order and keep their positions as given. The operators of "VKMPolyOperators2D.h" make the bars
/// and the faces.
class VKMPolyPolygon2D {
public:
  /// Without the removed ones.
  int GetNbVertices() const { return GetMaxVertexIndex() - _removedCount; }
  int GetMaxVertexIndex() const { return static_cast<int>(_positions.size()); }
  bool HasVertex(int vertex) const {
    return vertex >= 1 && vertex <= GetMaxVertexIndex() && !_isRemoved[vertex - 1];
  }
  /// The origin for an unknown vertex.
  VKMMathPoint2D GetVertexPosition(int vertex) const {
    return HasVertex(vertex) ? _positions[vertex - 1] : VKMMathPoint2D();
  }
  /// Answers the next vertex number. The position may be occupied, as where a mesh touches itself.
  int AppendVertex(const VKMMathPoint2D& position) {
    _positions.push_back(position);
    _isRemoved.push_back(false);
    return GetMaxVertexIndex();
  }
  /// Its bars and faces go with it, and nothing is renumbered. False for an unknown vertex.
  bool RemoveVertex(int vertex) {
    if (!HasVertex(vertex)) return false;
    _isRemoved[vertex - 1] = true;
    ++_removedCount;
    return true;
  }

  const std::vector<VKMPolyWire2D>& GetWires() const { return _wires; }
  void AddWire(VKMPolyWire2D wire) { _wires.push_back(std::move(wire)); }

  std::vector<VKMPolyBar2D> GetBars() const {
    std::vector<VKMPolyBar2D> bars = _bars;
    std::erase_if(bars,
                  [&](const auto& bar) { return !HasVertex(bar.from) || !HasVertex(bar.to); });
    return bars;
  }

private:
  friend class VKMPolyBooleanOper2D;
  friend class VKMPolyFaceIter2D;
  friend class VKMPolyTriangulateOper2D;

  std::vector<VKMMathPoint2D> _positions;
  std::vector<bool> _isRemoved;
  int _removedCount = 0;
  std::vector<VKMPolyWire2D> _wires;
  // Those on a removed vertex stay listed and are skipped, so that a removal takes constant time.
  std::vector<VKMPolyBar2D> _bars;
  std::vector<VKMPolyFace2D> _faces;
  // The overlay's triangulation when it split and added nothing: a triangulation of the same
  // vertices and bars that follows reads it instead of building it again.
  std::shared_ptr<const vkm::PolygonTriangulation> _overlaid;
};

/// Walks the faces of a polygon, which must outlive it, in a repeatable order.
class VKMPolyFaceIter2D {
public:
  explicit VKMPolyFaceIter2D(const VKMPolyPolygon2D& polygon, bool withHoleFaces = false)
      : _polygon(&polygon), _withHoleFaces(withHoleFaces) {}

  void Reset() { _next = 0; }
  /// Null after the last face.
  const VKMPolyFace2D* Next() {
    while (_next < _polygon->_faces.size()) {
      const VKMPolyFace2D& face = _polygon->_faces[_next++];
      const auto [a, b, c] = face.vertices;
      const bool exists =
          _polygon->HasVertex(a) && _polygon->HasVertex(b) && _polygon->HasVertex(c);
      if (exists && (_withHoleFaces || !face.isHole)) return &face;
    }
    return nullptr;
  }

private:
  const VKMPolyPolygon2D* _polygon;
  bool _withHoleFaces;
  std::size_t _next = 0;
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
