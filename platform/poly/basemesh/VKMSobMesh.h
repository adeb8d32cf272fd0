#pragma once

#include <array>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMString.h"
#include "platform/math/VKMMathPoint.h"

// The control mesh of a subdivision surface: an oriented polygon mesh with creases. The surface
// itself is never evaluated. Cells belong to their mesh, and stay readable as long as it lives.

class VKMSobEdge;
class VKMSobFace;
class VKMSobVertex;

using VKMListPtrVKMSobEdge = VKMListPtr<VKMSobEdge>;
using VKMListPtrVKMSobFace = VKMListPtr<VKMSobFace>;
using VKMListPtrVKMSobVertex = VKMListPtr<VKMSobVertex>;

class VKMSobCell {
public:
  /// A cell keeps one rank, under the key of whoever numbered it last. Any other key reads 0.
  void SetCellRank(const void* key, int rank) {
    _rankKey = key;
    _rank = rank;
  }
  int GetCellRank(const void* key) const { return key == _rankKey ? _rank : 0; }

private:
  const void* _rankKey = nullptr;
  int _rank = 0;
};

class VKMSobVertex final : public VKMSobCell {
public:
  const VKMMathPoint& GetPoint() const { return _point; }
  const VKMListPtrVKMSobEdge& GetEdges() const { return _edges; }
  /// How sharp the vertex is; 0 at first.
  double GetValue() const { return _value; }
  void SetValue(double value) { _value = value; }

private:
  friend class VKMSobMesh;

  VKMMathPoint _point;
  VKMListPtrVKMSobEdge _edges;
  double _value = 0;
};

class VKMSobEdge final : public VKMSobCell {
public:
  static constexpr short kSmooth = 0;
  static constexpr short kSharp = 100;

  const std::array<VKMSobVertex*, 2>& GetVertices() const { return _vertices; }
  /// The face that runs along the edge, then the one that runs against it. One may be null.
  const std::array<VKMSobFace*, 2>& GetFaces() const { return _faces; }
  /// Where the face enters the edge; null for a face that it does not bound.
  VKMSobVertex* GetStartVertex(const VKMSobFace* face) const {
    if (!face || (face != _faces[0] && face != _faces[1])) return nullptr;
    return _vertices[face == _faces[1]];
  }

  /// Both are 0 at first.
  short GetSharpness() const { return _sharpness; }
  void SetSharpness(short sharpness) { _sharpness = sharpness; }
  int GetSharpnessMode() const { return _sharpnessMode; }
  void SetSharpnessMode(int mode) { _sharpnessMode = mode; }

private:
  friend class VKMSobMesh;

  std::array<VKMSobVertex*, 2> _vertices{};
  std::array<VKMSobFace*, 2> _faces{};
  short _sharpness = kSmooth;
  int _sharpnessMode = 0;
};

class VKM_EXPORT VKMSobFace final : public VKMSobCell {
public:
  /// At least three, in order. Edge k starts at vertex k.
  const VKMListPtrVKMSobEdge& GetEdges() const { return _edges; }
  VKMListPtrVKMSobVertex GetVertices() const;

private:
  friend class VKMSobMesh;

  VKMListPtrVKMSobEdge _edges;
};

/// The cells of a base mesh. **The lists are live**: a removed cell leaves them at once.
class VKMSobMeshBase {
public:
  const VKMListPtrVKMSobVertex& GetAllVertices() const { return _vertices; }
  const VKMListPtrVKMSobEdge& GetAllEdges() const { return _edges; }
  const VKMListPtrVKMSobFace& GetAllFaces() const { return _faces; }

protected:
  VKMListPtrVKMSobVertex _vertices;
  VKMListPtrVKMSobEdge _edges;
  VKMListPtrVKMSobFace _faces;
};

class VKM_EXPORT VKMSobMesh final : public VKMSobMeshBase {
public:
  /// The polygons index the points from 0. Null for a point that is not finite, an index out of
  /// range, a polygon that has under three corners or repeats one, and an edge that two polygons
  /// run the same way.
  static std::unique_ptr<VKMSobMesh> Create(std::span<const VKMMathPoint> points,
                                            const std::vector<std::vector<int>>& polygons);
  VKMSobMesh(const VKMSobMesh&) = delete;
  VKMSobMesh& operator=(const VKMSobMesh&) = delete;

  /// Collapses the edge at a position of the list, from 1. Its vertices merge at the middle; a
  /// triangle on it goes, and its two other edges become one, as sharp as the sharper.
  ///
  /// Answers 0, or 1 with nothing changed for a position out of range and where the collapse would
  /// pinch a face or double an edge. The second argument has no effect.
  int RemoveEdge(int position, int = 0);

  /// An edit is seen at once, so these only answer 0.
  int UpdateTopology() { return 0; }
  int UpdateGeometry() { return 0; }

private:
  VKMSobMesh() = default;

  bool AddFace(const std::vector<int>& polygon);
  void Erase(VKMSobEdge& edge);
  void Dissolve(VKMSobFace& face);

  std::deque<VKMSobVertex> _vertexStorage;
  std::deque<VKMSobEdge> _edgeStorage;
  std::deque<VKMSobFace> _faceStorage;
};

/// Writes the points and polygons as Wavefront OBJ text, and answers whether it could. It creates
/// no directory and prints nothing.
VKM_EXPORT bool SaveBaseMesh(const VKMSobMesh* mesh, const VKMUnicodeString& path);
