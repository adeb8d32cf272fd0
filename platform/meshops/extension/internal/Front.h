#pragma once

#include <vector>

#include "platform/poly/IndexedMesh.h"

namespace vkm {

struct FrontNode {
  int index;  ///< of its point
  VKMMathVector normal;
};

/// A closed border, run along its triangles, that moves outwards and leaves rows of triangles.
class Front {
public:
  /// Adds to `mesh`, in rows of the width given, with edges of about `spacing` along them.
  Front(IndexedMesh& mesh, std::vector<FrontNode> nodes, double width, double spacing)
      : _mesh(mesh), _nodes(std::move(nodes)), _width(width), _spacing(spacing) {}

  void AddRow();

private:
  class Row;

  int Count() const { return static_cast<int>(_nodes.size()); }
  int Next(int node) const { return (node + 1) % Count(); }
  VKMMathPoint Point(const FrontNode& node) const { return _mesh.points[node.index]; }
  VKMMathPoint Point(int node) const { return Point(_nodes[node]); }

  void FillNotches();
  std::vector<VKMMathVector> Steps() const;
  void StopOpposingNodes(std::vector<VKMMathVector>& steps) const;
  void Lay(Row& row);

  IndexedMesh& _mesh;
  std::vector<FrontNode> _nodes;
  double _width;
  double _spacing;
};

}  // namespace vkm
