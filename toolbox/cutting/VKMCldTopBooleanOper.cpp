#include "VKMCldTopBooleanOper.h"

#include <optional>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "VKMCldTopServices.h"
#include "platform/base/VKMError.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/boolean/VKMPolyBooleanOper.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/poly/VKMPolyBody.h"
#include "platform/poly/VKMPolyMeshCleaner.h"

namespace {

using vkm::FrozenWinding;
using vkm::TriangleStore;

struct Recipe {
  VKMPolyBooleanOper::Operation operation = VKMPolyBooleanOper::Union;
  bool omitsSecond = false;
  bool cleansOperands = false;
};

bool Combine(VKMIPolyMesh& first, VKMIPolyMesh& second, const Recipe& recipe) {
  try {
    if (recipe.cleansOperands) {
      // What the cleaner cannot mend matters only at the cut, where the boolean refuses it.
      VKMPolyMeshCleaner().Run(first);
      VKMPolyMeshCleaner().Run(second);
    }
    VKMPolyBooleanOper oper;
    oper.SetFirstOperand(first);
    oper.SetSecondOperand(second);
    oper.SetDoNotAddSecondOperand(recipe.omitsSecond);
    oper.SetBooleanOperation(recipe.operation);
    return SUCCEEDED(oper.Run());
  } catch (const VKMError&) {
    return false;
  }
}

/// Whether the working copy of a mesh would hold the same triangles, in the same order and with
/// the same winding, as the mesh itself: it is one piece, already wound as it is oriented.
bool IsItsOwnCopy(VKMCldPolygon& mesh) {
  if (!VKMCldTopServices::GetHWBContainer(&mesh) || mesh.IsGone()) return false;
  const TriangleStore& store = mesh.GetTriangleStore();
  if (store.ConnectedPieces().size() != 1) return false;
  const std::optional<std::vector<int>> turns = vkm::OutwardTurns(store);
  return turns && turns->empty();
}

/// The copy is oriented by its geometry before the caller's reversal, so that the flags read the
/// same solid however its triangles are wound and numbered. A copy that cannot be oriented is none.
struct WorkingCopy {
  WorkingCopy(VKMCldBody& source, bool keepsOrientation) {
    VKMCldBody* copy = nullptr;
    mesh = VKMCldTopServices::CopyMesh(&source, copy);
    body = {source.GetFactory(), copy};
    if (mesh && !vkm::OrientOutwards(mesh->GetPolyMesh()->Store())) mesh = nullptr;
    if (mesh && !keepsOrientation) mesh->ReverseAllTriangles();
  }

  VKMCldPolygon* mesh;
  vkm::ScopedGeometry<VKMCldBody> body;
};

/// The second operand is only read, so it is copied only when its copy would differ from it.
class ReadOperand {
public:
  ReadOperand(VKMCldBody& source, bool keepsOrientation, bool isCleaned) {
    const std::vector<VKMCldPolygon*> meshes = source.GetMeshes();
    if (keepsOrientation && !isCleaned && meshes.size() == 1 && IsItsOwnCopy(*meshes.front())) {
      _mesh = meshes.front();
    } else {
      _copy.emplace(source, keepsOrientation);
      _mesh = _copy->mesh;
    }
  }

  VKMCldPolygon* Mesh() const { return _mesh; }

private:
  std::optional<WorkingCopy> _copy;
  VKMCldPolygon* _mesh = nullptr;
};

/// Only closed pieces are oriented outwards afterwards. An open piece holds the first operand's
/// surface, which the reversal turned over, so it gets that surface's own winding back.
void TurnBackOpenPieces(VKMCldPolygon& mesh) {
  TriangleStore& store = mesh.GetPolyMesh()->Store();
  std::vector<int> turns;
  for (const std::vector<int>& piece : store.ConnectedPieces()) {
    const bool isOpen = std::ranges::any_of(piece, [&](int triangle) {
      return std::ranges::count(store.Neighbours(triangle), 0) != 0;
    });
    if (isOpen) turns.insert(turns.end(), piece.begin(), piece.end());
  }
  const FrozenWinding frozen(store);
  for (const int triangle : turns) store.ReverseTriangle(triangle);
}

VKMCldBody* CombineCopies(VKMCldBody* firstBody, VKMCldBody* secondBody, bool keepsFirst,
                          bool keepsSecond, const Recipe& recipe) {
  if (!firstBody || !secondBody) return nullptr;
  WorkingCopy first(*firstBody, keepsFirst);
  if (!first.mesh) return nullptr;
  const ReadOperand second(*secondBody, keepsSecond, recipe.cleansOperands);
  if (!second.Mesh()) return nullptr;
  if (!Combine(*first.mesh->GetPolyMesh(), *second.Mesh()->GetPolyMesh(), recipe)) return nullptr;

  for (const int vertex : first.mesh->GetPositions()) {
    if (!first.mesh->IsVertexUsed(vertex)) first.mesh->RemovePointAt(vertex);
  }
  if (first.mesh->GetValidPointCount() == 0) return nullptr;
  if (!keepsFirst) TurnBackOpenPieces(*first.mesh);

  VKMCldBody* oriented = nullptr;
  const bool isOriented = VKMCldPolygonServices::OutwardsOrientation(first.body.Get(), oriented);
  return isOriented && oriented ? oriented : first.body.Keep();
}

VKMIPolyMesh* FirstMesh(const VKMPolyBody* body) {
  const VKMPolyFace* face = body ? body->GetFace(1) : nullptr;
  return face ? face->GetMesh() : nullptr;
}

}  // namespace

VKMCldBody* VKMCldTopBooleanOper::Run(VKMCldBody* first, VKMCldBody* second,
                                      unsigned char keepFirst, unsigned char keepSecond) {
  return CombineCopies(first, second, keepFirst != 0, keepSecond != 0,
                       {.omitsSecond = _doNotAddSecondOperand != 0});
}

VKMCldBody* VKMCldTopBooleanOper::RunNew(VKMCldBody* first, VKMCldBody* second,
                                         unsigned char keepFirst, unsigned char keepSecond) {
  const bool omitsSecond = _doNotAddSecondOperand != 0;
  const auto operation = omitsSecond ? VKMPolyBooleanOper::Intersection : VKMPolyBooleanOper::Union;
  return CombineCopies(
      first, second, keepFirst != 0, keepSecond != 0,
      {.operation = operation, .omitsSecond = omitsSecond, .cleansOperands = true});
}

VKMPolyBody* VKMCldTopBooleanOper::Run(VKMPolyBody* first, VKMPolyBody* second,
                                       unsigned char keepFirst, unsigned char keepSecond) {
  VKMIPolyMesh* firstMesh = FirstMesh(first);
  VKMIPolyMesh* secondMesh = FirstMesh(second);
  if (!firstMesh || !secondMesh) return nullptr;
  if (!vkm::OrientOutwards(firstMesh->Store()) || !vkm::OrientOutwards(secondMesh->Store())) {
    return nullptr;
  }
  if (keepFirst == 0) firstMesh->Store().ReverseAll();
  if (keepSecond == 0) secondMesh->Store().ReverseAll();
  if (!Combine(*firstMesh, *secondMesh, {})) return nullptr;

  auto result = vkm::MakeRef<VKMPolyBody>();
  result->MakeFace(firstMesh);
  return result.Detach();
}
