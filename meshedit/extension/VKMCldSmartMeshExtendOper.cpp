/*
 * Extends a mesh by a ratio, which is either the stored one or one worked out from a border. Both
 * forms of Extend end in ExtendBy, which resets and then sets the polygon and status that
 * GetResultPolygon hands out.
 */
#include "VKMCldSmartMeshExtendOper.h"

#include <ios>

#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/CloudModel.h"
#include "platform/meshops/extension/VKMSmgExtrapoleMesh.h"

namespace {

constexpr double kLeastRatio = 0.02;

}  // namespace

VKMCldSmartMeshExtendOper::~VKMCldSmartMeshExtendOper() = default;

bool VKMCldSmartMeshExtendOper::Extend(int&) { return ExtendBy(_ratio); }

bool VKMCldSmartMeshExtendOper::Extend(const VKMCldScan* border) {
  return ExtendBy(border && _mesh ? ComputePercent(*border) : 0);
}

VKMCldPolygon* VKMCldSmartMeshExtendOper::GetResultPolygon(int& status) const {
  status = _status;
  return _result;
}

// Divides the parameter by twice the largest distance to the border: a parameter of 10 and a
// distance of 50 give 0.1. A distance of 0 gives 0, which ExtendBy refuses.
double VKMCldSmartMeshExtendOper::ComputePercent(const VKMCldScan& border) const {
  if (_parameter == 0) return 0;
  const double depth = vkm::LargestDistance(_mesh->GetPoints(), border.GetPoints());
  const double percent = depth > 0 ? _parameter / (2 * depth) : 0;
  VKMHWBOutput::GetOut() << "\nExtend Percent = " << std::scientific << percent << std::defaultfloat
                         << "\n\n";
  return percent;
}

bool VKMCldSmartMeshExtendOper::ExtendBy(double ratio) {
  _result = nullptr;
  _status = kNothingMade;
  // The negated comparison also refuses a NaN ratio, which `ratio < kLeastRatio` would let
  // through.
  if (!_mesh || !_mesh->GetFactory() || !(ratio >= kLeastRatio)) return false;

  VKMSmgExtrapoleMesh extrapolator(_mesh->GetFactory(), _mesh);
  extrapolator.SetExtrapolatePolygon(ratio);
  extrapolator.SetAutoClosedHoles(_closesHoles);
  _status = extrapolator.Run() == 0 ? kDone : kFailed;
  _result = extrapolator.GetExtrapolatePolygon();
  return _status == kDone;
}
