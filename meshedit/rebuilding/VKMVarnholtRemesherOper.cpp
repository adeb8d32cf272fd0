/*
 * Remeshes `_input` in one of two ways, with a triangle/quad remesher or with a wrapper that fills
 * a new mesh. Both ways start at `CanRun`, return 1 or 0, and set `_result` only on success.
 */
#include "VKMVarnholtRemesherOper.h"

#include "platform/math/VKMTolerance.h"
#include "platform/meshops/remeshing/VKMPGMSmgMesh2TriQuad.h"
#include "platform/meshops/remeshing/VKMPolyMeshWrapper.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace {

constexpr double kSizeSpread = 1.5;
constexpr double kSharpDegrees = 20.0;

}  // namespace

VKMVarnholtRemesherOper::~VKMVarnholtRemesherOper() = default;

bool VKMVarnholtRemesherOper::CanRun() const {
  // The null tests come first because the resolution is read through `_tolerance`.
  return _tolerance && _configuration &&
         (_meshSize >= _tolerance->GetResolution() || _density >= 1);
}

int VKMVarnholtRemesherOper::Run() {
  if (!CanRun()) return 0;
  const auto remesher = VKMPGMSmgCreateMesh2TriQuad(_configuration, *_tolerance, _input, -1);
  if (_meshSize == 0) {
    remesher->SetDensity(_density, 0);
  } else {
    // A mesh size of 3 gives 4.5 here and 2 for the second argument below.
    const double longest = _meshSize * kSizeSpread;
    remesher->SetSizes(longest, _meshSize / kSizeSpread, longest, false);
  }
  remesher->SetOptions(true, 0, true, 0);
  remesher->Prepare();
  remesher->SetAngle(kSharpDegrees);
  if (FAILED(remesher->Run())) return 0;
  _result = remesher->GetResult().Detach();
  return 1;
}

int VKMVarnholtRemesherOper::RunWrapper() {
  if (!CanRun()) return 0;
  auto wrap = VKMRef<VKMIPolyMesh>::Adopt(VKMPolyMeshImpl::New(Poly::Double, true, false));
  const auto wrapper =
      VKMCreateVKMPolyMeshWrapper(_configuration, *_tolerance, _input, *wrap, _meshSize);
  if (FAILED(wrapper->Run())) return 0;
  // Detached so that `wrap` does not release the mesh on return, as it does after a failed run.
  _result = wrap.Detach();
  return 1;
}
