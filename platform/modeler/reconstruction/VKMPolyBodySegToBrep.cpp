/*
 * Builds one exact face body for each patch of a polyhedral body and sews them together. Run and
 * RunUpdate both go through RunKeeping, which enters the bodies to keep, has a PatchNetwork build
 * the rest and passes the list to the assembly. The list is indexed from 0, while patch numbers in
 * maps and answers count from 1.
 */
#include "platform/modeler/reconstruction/VKMPolyBodySegToBrep.h"

#include <algorithm>

#include "platform/model/VKMGeoFactory.h"
#include "platform/modeler/building/VKMTopAssemble.h"
#include "platform/modeler/reconstruction/internal/PatchNetwork.h"
#include "platform/topology/VKMBody.h"

VKMPolyBodySegToBrep::VKMPolyBodySegToBrep(VKMGeoFactory* factory, VKMTopData*, VKMIPolyMesh*,
                                           VKMPolyBody* body, const VKMMapOfPtrToPtr* formsByFace)
    : _factory(factory), _body(body), _formsByFace(formsByFace) {}

int VKMPolyBodySegToBrep::Run() { return RunKeeping({}); }

int VKMPolyBodySegToBrep::RunUpdate(VKMPolyBody* body, const VKMMapOfPtrToPtr* formsByFace,
                                    VKMMapOfIntToPtr& bodiesByPatch) {
  _body = body;
  _formsByFace = formsByFace;
  const int status = RunKeeping(bodiesByPatch);
  // The map is input and output, so it is replaced only after the run has read it. It ends up
  // empty if the run stopped for a null argument.
  GetResult(bodiesByPatch);
  return status;
}

int VKMPolyBodySegToBrep::RunKeeping(const VKMMapOfIntToPtr& bodiesByPatch) {
  // Two free-form faces that stray this much from their common chain can still be sewn.
  constexpr double kFreeFormPart = 0.25;
  _result = nullptr;
  _patchBodies.clear();
  if (!_factory || !_body || !_formsByFace) return 1;

  for (int patch = 1; patch <= _body->GetNbFaces(); ++patch) {
    void* const* kept = bodiesByPatch.Find(patch);
    // A null entry counts as absent, so a patch that failed in an earlier run is tried again.
    _patchBodies.push_back(kept ? static_cast<VKMBody*>(*kept) : nullptr);
  }
  // Gaps below the factory's resolution are always sewn. With the initial 0.1 and a finer
  // resolution, free-form faces may stray by 0.25 * 0.1 = 0.025.
  const double tolerance = std::fmax(_tolerance, _factory->GetResolution());
  vkm::PatchNetwork network(*_factory, *_body, *_formsByFace, _patchBodies,
                            kFreeFormPart * tolerance);
  for (int index = 0; index < std::ssize(_patchBodies); ++index) {
    if (!_patchBodies[index]) _patchBodies[index] = network.BuildPatch(index);
  }
  // Also stops for a body without faces, where both counts are 0.
  if (GetListOfFacesKO().Size() == _body->GetNbFaces()) return 1;

  VKMTopAssemble assembly(*_factory, nullptr, VKMListPtrVKMBody(_patchBodies),
                          VKMTopAssemble::Edges::New);
  assembly.SetTolerance(tolerance);
  const int status = assembly.Run();
  _result = assembly.GetResult();
  return status;
}

void VKMPolyBodySegToBrep::GetResult(VKMMapOfIntToPtr& bodiesByPatch) const {
  bodiesByPatch.RemoveAll();
  // The size before each insertion plus 1 is the patch number; failed patches keep their place
  // with a null.
  for (VKMBody* body : _patchBodies) bodiesByPatch.Insert(bodiesByPatch.Size() + 1, body);
}

VKMRawCollint VKMPolyBodySegToBrep::GetListOfFacesKO() const {
  VKMRawCollint failed;
  for (int index = 0; index < std::ssize(_patchBodies); ++index) {
    if (!_patchBodies[index]) failed.Append(index + 1);
  }
  return failed;
}
