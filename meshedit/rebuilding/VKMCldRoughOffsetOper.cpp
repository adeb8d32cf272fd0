#include "VKMCldRoughOffsetOper.h"

#include <algorithm>
#include <numbers>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/offset/VKMPolyMeshOffset.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace {

constexpr int kAdvisedLevel = 12;
constexpr int kBothSidesMode = 0;
constexpr int kOutsideMode = 1;

/// The input with every closed piece facing out of the matter that it bounds, so that one side is
/// the solid's outside however the triangles are wound or numbered: a copy when some piece is to
/// turn, the input itself otherwise. Open pieces, and a mesh that cannot be oriented, keep the
/// side of their normals.
VKMRef<VKMIPolyMesh> FacingOutwards(const VKMRef<VKMIPolyMesh>& input) {
  const vkm::TriangleStore* const stores[] = {&input->Store()};
  const auto inwards = vkm::InwardTriangles(stores).front();
  if (!inwards || std::ranges::find(*inwards, true) == inwards->end()) return input;
  VKMRef<VKMIPolyMesh> copy = vkm::MakePolyMesh(vkm::ToIndexedMesh(input->Store()));
  if (!copy || !vkm::OrientOutwards(copy->Store())) return input;
  return copy;
}

}  // namespace

VKMCldRoughOffsetOper::VKMCldRoughOffsetOper(VKMCldPolygon* input, VKMCldPolygon* output)
    : _outputCell(output),
      _input(input ? input->GetPolyMesh() : nullptr),
      _output(output ? output->GetPolyMesh() : nullptr) {}

unsigned char VKMCldRoughOffsetOper::Run(int mode) {
  _error = Offset(mode);
  return _error == VKMFuzError::NoError;
}

VKMFuzError::ErrorCode VKMCldRoughOffsetOper::Offset(int mode) const {
  if (!_input || !_output) return VKMFuzError::MissingMesh;
  const VKMRef<VKMIPolyMesh> input = mode > kBothSidesMode ? FacingOutwards(_input) : _input;
  const auto offset = VKMCreateVKMPolyMeshOffset(nullptr, _outputCell->GetTolerance(), *input,
                                                 *_output, _offsetSize, _voxelSize);
  int level = 0;
  if (SUCCEEDED(offset->GetLevel(level)) && level > VKMPolyMeshOffset::kFinestLevel) {
    return VKMFuzError::VoxelSizeRefused;
  }
  offset->SetSide(mode == kOutsideMode, false);
  offset->SetOneSided(mode > kBothSidesMode);
  offset->SetProgressBar(_progressBar);
  if (SUCCEEDED(offset->Run()) && _output->GetNbTriangles() == 0) return VKMFuzError::EmptyResult;
  return offset->GetError();
}

double VKMCldRoughOffsetOper::GetVoxelAdvisedSize() const { return _GetVoxelSize(kAdvisedLevel); }

double VKMCldRoughOffsetOper::GetVoxelMinSize() const {
  return _GetVoxelSize(VKMPolyMeshOffset::kFinestLevel);
}

double VKMCldRoughOffsetOper::_GetVoxelSize(int level) const {
  double size = _offsetSize / (2 * std::numbers::sqrt3);
  if (_input && _output) {
    VKMCreateVKMPolyMeshOffset(nullptr, _outputCell->GetTolerance(), *_input, *_output, _offsetSize,
                               level)
        ->GetVoxelSize(size);
  }
  return size;
}
