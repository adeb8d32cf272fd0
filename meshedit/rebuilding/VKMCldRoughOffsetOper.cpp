/*
 * Offsets the mesh of one polygon into that of another and keeps the outcome as an error code. The
 * voxel size queries build a short-lived offset object of the same kind, but from a level instead
 * of a voxel size.
 */
#include "VKMCldRoughOffsetOper.h"

#include <numbers>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/meshops/offset/VKMPolyMeshOffset.h"

namespace {

constexpr int kAdvisedLevel = 12;
constexpr int kBothSidesMode = 0;
constexpr int kOutsideMode = 1;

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
  // A non-null output mesh also implies a non-null _outputCell, which is dereferenced next.
  if (!_input || !_output) return VKMFuzError::MissingMesh;
  const auto offset = VKMCreateVKMPolyMeshOffset(nullptr, _outputCell->GetTolerance(), *_input,
                                                 *_output, _offsetSize, _voxelSize);
  int level = 0;
  if (SUCCEEDED(offset->GetLevel(level)) && level > VKMPolyMeshOffset::kFinestLevel) {
    return VKMFuzError::VoxelSizeRefused;
  }
  // Mode 1 is one-sided with the side flag true, higher modes are one-sided with it false, and 0
  // or less is two-sided.
  offset->SetSide(mode == kOutsideMode, false);
  offset->SetOneSided(mode > kBothSidesMode);
  offset->SetProgressBar(_progressBar);
  // A run can succeed and still leave no triangles, which is reported as an error of its own.
  if (SUCCEEDED(offset->Run()) && _output->GetNbTriangles() == 0) return VKMFuzError::EmptyResult;
  return offset->GetError();
}

double VKMCldRoughOffsetOper::GetVoxelAdvisedSize() const { return _GetVoxelSize(kAdvisedLevel); }

double VKMCldRoughOffsetOper::GetVoxelMinSize() const {
  return _GetVoxelSize(VKMPolyMeshOffset::kFinestLevel);
}

double VKMCldRoughOffsetOper::_GetVoxelSize(int level) const {
  // Used whatever the level when a mesh is missing. An offset of 6 gives about 1.73, a voxel whose
  // diagonal is 3, half the offset.
  double size = _offsetSize / (2 * std::numbers::sqrt3);
  if (_input && _output) {
    VKMCreateVKMPolyMeshOffset(nullptr, _outputCell->GetTolerance(), *_input, *_output, _offsetSize,
                               level)
        ->GetVoxelSize(size);
  }
  return size;
}
