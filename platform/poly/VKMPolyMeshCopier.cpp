/*
 * Appends one mesh to another through an indexed copy, after working out the new numbers for the
 * optional maps.
 */
#include "platform/poly/VKMPolyMeshCopier.h"

#include "platform/poly/IndexedMesh.h"

namespace {

/// The table that sends `numbers`, in their order, to the numbers that follow `lastTaken`.
std::vector<int> Renumbering(const std::vector<int>& numbers, int maxNumber, int lastTaken) {
  std::vector<int> table(maxNumber + 1);
  // Numbers 1 and 3 after a last taken 5 give the table 0, 6, 0, 7.
  for (const int number : numbers) table[number] = ++lastTaken;
  return table;
}

}  // namespace

HRESULT VKMPolyMeshCopier::Copy(const VKMIPolyMesh& source, VKMIPolyMesh& target,
                                std::vector<int>* vertexMap, std::vector<int>* triangleMap, bool) {
  // The maps come first because they count on from the target's highest numbers, which the append
  // raises.
  if (vertexMap) {
    *vertexMap =
        Renumbering(source.GetVertices(), source.GetMaxVertexNumber(), target.GetMaxVertexNumber());
  }
  if (triangleMap) {
    *triangleMap = Renumbering(source.GetTriangles(), source.GetMaxTriangleNumber(),
                               target.GetMaxTriangleNumber());
  }
  return vkm::AppendIndexedMesh(target.Store(), vkm::ToIndexedMesh(source.Store())) ? S_OK : E_FAIL;
}
