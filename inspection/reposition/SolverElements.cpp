/*
 * Implements the elements that the constraint solver works on: points, lines, planes, the rigid
 * sets that carry them and the coincidences between them. Geometry is fixed at construction, with
 * null arrays read as zeros, and handed back coordinate by coordinate. Only a rigid set changes
 * later, when ApplyTransformation stores the motion that GetTransformation returns.
 */
#include "VKMCldCSCoincidence.h"
#include "VKMCldCSLine.h"
#include "VKMCldCSPlane.h"
#include "VKMCldCSPoint.h"
#include "VKMCldCSRigidSet.h"
#include "inspection/reposition/Triples.h"

namespace {

// One template serves points and vectors alike, as it needs only members x, y and z.
template <class Triple>
void Write(const Triple& triple, double& x, double& y, double& z) {
  x = triple.x;
  y = triple.y;
  z = triple.z;
}

}  // namespace

VKMCldCSPoint::VKMCldCSPoint(const double* coordinates) : _point(vkm::PointOrOrigin(coordinates)) {}

void VKMCldCSPoint::GetCoord(double& x, double& y, double& z) const { Write(_point, x, y, z); }

VKMCldCSLine::VKMCldCSLine(const double* origin, const double* direction)
    : _origin(vkm::PointOrOrigin(origin)), _direction(vkm::VectorOrZero(direction)) {}

void VKMCldCSLine::GetOrigin(double& x, double& y, double& z) const { Write(_origin, x, y, z); }

void VKMCldCSLine::GetDirection(double& x, double& y, double& z) const {
  Write(_direction, x, y, z);
}

VKMCldCSPlane::VKMCldCSPlane(const double* origin, const double* normal)
    : _origin(vkm::PointOrOrigin(origin)), _normal(vkm::VectorOrZero(normal)) {}

void VKMCldCSPlane::GetOrigin(double& x, double& y, double& z) const { Write(_origin, x, y, z); }

void VKMCldCSPlane::GetNormal(double& x, double& y, double& z) const { Write(_normal, x, y, z); }

void VKMCldCSRigidSet::ApplyTransformation(const double (*rotation)[3], const double* translation) {
  // Without both parts the previous motion stays whole, rather than being half replaced.
  if (!rotation || !translation) return;
  // The first index of `rotation` selects a row, so a caller with column-wise data must transpose
  // it first.
  const auto row = [&](int k) { return VKMMathVector(rotation[k]); };
  _motion = {VKMMath3x3Matrix::FromRows(row(0), row(1), row(2)), VKMMathVector(translation)};
}

HRESULT VKMCldCSRigidSet::GetTransformation(VKMMathTransformation& transformation) const {
  transformation = _motion;
  return S_OK;
}

VKMCAlignment VKMCldCSCoincidence::GetAlignment() const { return _alignment; }
