#pragma once

#include "platform/poly/VKMIPolyMesh.h"
#include "platform/poly/VKMPolyBars.h"
#include "platform/poly/VKMPolyExactArithmetic.h"

// The operands of the exact operators. They own nothing: what they are given must outlive them.

/// The vertex positions of a mesh as an exact context sees them, which is as they are.
class VKMPolySurfaceVertexPositionConstGridded {
public:
  VKMPolySurfaceVertexPositionConstGridded(const VKMPolyExactArithmetic&, const VKMIPolyMesh& mesh)
      : _mesh(mesh) {}

  VKMMathPoint Get(int vertex) const { return _mesh.GetVertexPosition(vertex); }

private:
  const VKMIPolyMesh& _mesh;
};

/// The same positions, taken from the mesh's position layer.
class VKMPolySurfaceVertexPositionGridOnGet : public VKMPolySurfaceVertexPositionConstGridded {
public:
  VKMPolySurfaceVertexPositionGridOnGet(const VKMPolyExactArithmetic& exact,
                                        const VKMIPolySurfaceVertexPositionLayer& layer)
      : VKMPolySurfaceVertexPositionConstGridded(exact, layer.GetMesh()) {}
};

namespace vkm {

/// A mesh with its bars and positions.
template <class Mesh, class Bars>
class GriddedMeshAndBars {
public:
  GriddedMeshAndBars(Mesh& mesh, Bars& bars, const VKMPolySurfaceVertexPositionConstGridded&)
      : _mesh(mesh), _bars(bars) {}

  Mesh& GetMesh() const { return _mesh; }
  Bars& GetBars() const { return _bars; }

private:
  Mesh& _mesh;
  Bars& _bars;
};

}  // namespace vkm

/// An operand that an operator may rewrite, and one that it only reads.
using VKMPolyGriddedMeshAndBars = vkm::GriddedMeshAndBars<VKMIPolyMesh, VKMPolyBars>;
using VKMPolyGriddedMeshAndBarsConst =
    vkm::GriddedMeshAndBars<const VKMIPolyMesh, const VKMPolyBars>;
