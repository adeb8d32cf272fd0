/*
 * Finds a box along the principal axes of points, clouds or bodies. The constructor keeps the
 * inputs of one kind, and Run picks the computation by that kind. Points, clouds and polyhedral
 * bodies are flattened into one list of x, y, z triples, whose inertial frame and extremes give
 * the box. Exact bodies take the frame from their combined mass properties, and their box is
 * symmetric about the common barycentre. The corners are coordinates in _frame, not in world axes,
 * and hold a result only once Run has returned true.
 */
#include "VKMCldOrientedBoundingBoxOper.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/math/VKMCldBscServices.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/modeler/measure/VKMIPGMMassProperties3D.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMVertex.h"

namespace {

void AppendCoordinates(const VKMCldBody& cloud, std::vector<double>& xyz) {
  const std::vector<double> own = cloud.GetCoordinatesByNumber<double>(cloud.GetPointNumbers());
  xyz.insert(xyz.end(), own.begin(), own.end());
}

int PointCount(const std::vector<double>& xyz) { return static_cast<int>(xyz.size() / 3); }

std::vector<VKMMathPoint> EdgeSamples(const VKMBody& body) {
  std::vector<VKMMathPoint> samples;
  for (const VKMEdge* edge : body.GetAllEdges()) {
    for (const VKMVertex* vertex : {edge->GetStartVertex(), edge->GetEndVertex()}) {
      if (vertex && vertex->GetPoint()) samples.push_back(vertex->GetPosition());
    }
    // The ends alone miss the bulge of a curve: a half circle from (-1, 0) to (1, 0) would seem
    // flat, and its middle adds the height of 1.
    if (edge->GetCurve()) samples.push_back(edge->EvalMiddle());
  }
  return samples;
}

}  // namespace

VKMCldOrientedBoundingBoxOper::VKMCldOrientedBoundingBoxOper(VKMListPtrVKMGeometry& geometries) {
  for (VKMGeometry* geometry : geometries) {
    if (!geometry) break;
    const Kind kind = KindOf(*geometry);
    // The first input of a known kind settles the kind for all. Given a cloud, a point and a
    // cloud, the two clouds are kept.
    if (_kind == Kind::None) _kind = kind;
    if (kind == _kind && kind != Kind::None) _inputs.Append(geometry);
  }
}

VKMCldOrientedBoundingBoxOper::Kind VKMCldOrientedBoundingBoxOper::KindOf(
    const VKMGeometry& geometry) {
  if (geometry.IsATypeOf(VKMPoint::kType)) return Kind::Points;
  if (geometry.IsATypeOf(VKMCldBody::kType)) return Kind::Clouds;
  if (!geometry.IsATypeOf(VKMBody::kType)) return Kind::None;
  return VKMPGMTopTools::IsAHWBPolyhedralTopology(static_cast<const VKMBody*>(&geometry))
             ? Kind::PolyhedralBodies
             : Kind::ExactBodies;
}

bool VKMCldOrientedBoundingBoxOper::Run() {
  switch (_kind) {
    case Kind::Points:
      return _RunPoint();
    case Kind::Clouds:
      return _RunCloud();
    case Kind::ExactBodies:
      return _RunBodyExact();
    case Kind::PolyhedralBodies:
      return _RunBodyPolyhedral();
    case Kind::None:
      break;
  }
  return false;
}

bool VKMCldOrientedBoundingBoxOper::_RunPoint() {
  std::vector<double> xyz;
  for (const VKMGeometry* input : _inputs) {
    const VKMMathPoint point = static_cast<const VKMPoint*>(input)->GetMathPoint();
    xyz.insert(xyz.end(), {point.x, point.y, point.z});
  }
  return _CenteredInertialFrame3D(PointCount(xyz), xyz.data());
}

bool VKMCldOrientedBoundingBoxOper::_RunCloud() {
  std::vector<double> xyz;
  for (const VKMGeometry* input : _inputs) {
    AppendCoordinates(*static_cast<const VKMCldBody*>(input), xyz);
  }
  return _CenteredInertialFrame3D(PointCount(xyz), xyz.data());
}

bool VKMCldOrientedBoundingBoxOper::_RunBodyPolyhedral() {
  std::vector<double> xyz;
  for (VKMGeometry* input : _inputs) {
    auto* factory = VKMGeoFactoryProtected::GetFactoryProtectedInterface(input->GetFactory());
    if (!factory) continue;
    // The cloud serves only to read the coordinates, which are copied into xyz before this holder
    // leaves scope. A body that yields no cloud adds nothing.
    const vkm::ScopedGeometry<VKMCldBody> cloud(
        factory,
        VKMCldPolygonServices::CreateCldBodyFromBodyPH(factory, static_cast<VKMBody*>(input)));
    if (cloud) AppendCoordinates(*cloud, xyz);
  }
  return _CenteredInertialFrame3D(PointCount(xyz), xyz.data());
}

bool VKMCldOrientedBoundingBoxOper::_CenteredInertialFrame3D(int count, const double* xyz) {
  double center[3], spreads[3], axes[3][3];
  if (!VKMCldBscServices::MedialAxis(count, xyz, center, spreads, axes)) return false;
  _frame.Set(VKMMathPoint(center), VKMMathVector(axes[0]), VKMMathVector(axes[1]),
             VKMMathVector(axes[2]));
  _minimum = _maximum = _frame.ToLocal(VKMMathPoint(xyz));
  // The wide index keeps 3 * i from overflowing an int, which would happen from i = 715827883 on.
  for (std::ptrdiff_t i = 1; i < count; ++i) {
    const VKMMathPoint local = _frame.ToLocal(VKMMathPoint(xyz + 3 * i));
    _minimum = ComponentMin(_minimum, local);
    _maximum = ComponentMax(_maximum, local);
  }
  return true;
}

// Moves every inertia matrix from its own centre to the common barycentre by the parallel axis
// theorem and adds them up. Two unit masses at x = -1 and x = 1 without inertia of their own give
// a barycentre at 0 and the diagonal (0, 2, 2).
bool VKMCldOrientedBoundingBoxOper::_ComposedInertiaComputation(int count, const double* masses,
                                                                const VKMMathPoint* centers,
                                                                const VKMMath3x3Matrix* inertias,
                                                                VKMMathPoint& barycenter,
                                                                VKMMath3x3Matrix& inertia) {
  double totalMass = 0;
  VKMMathVector moment;
  for (int i = 0; i < count; ++i) {
    totalMass += masses[i];
    moment += masses[i] * centers[i].AsVector();
  }
  if (totalMass == 0) return false;
  // A single centre is taken as it is, since multiplying and dividing by its mass could round it
  // and leave a small false arm.
  barycenter = count == 1 ? centers[0] : VKMMathPoint(moment / totalMass);
  inertia = VKMMath3x3Matrix(0);
  for (int i = 0; i < count; ++i) {
    const VKMMathVector arm = barycenter - centers[i];
    const auto shift =
        VKMMath3x3Matrix(arm.SquareNorm()) - VKMMath3x3Matrix::OuterProduct(arm, arm);
    inertia += masses[i] * shift + inertias[i];
  }
  return barycenter.IsFinite() && inertia.IsFinite();
}

bool VKMCldOrientedBoundingBoxOper::_RunBodyExact() {
  const VKMTopData data(vkm::MakeRef<VKMSoftwareConfiguration>());
  std::vector<double> masses;
  std::vector<VKMMathPoint> centers;
  std::vector<VKMMath3x3Matrix> inertias;
  for (const VKMGeometry* input : _inputs) {
    const auto properties = VKMRef<VKMIPGMMassProperties3D>::Adopt(
        VKMPGMDynCreateMassProperties3D(&data, static_cast<const VKMBody*>(input)));
    // The three lists grow together or not at all, so that one index means the same body in each.
    if (!properties) continue;
    masses.push_back(properties->GetVolume());
    centers.push_back(properties->GetCenterOfGravity());
    inertias.push_back(properties->GetInertia());
  }
  VKMMathPoint barycenter;
  VKMMath3x3Matrix inertia;
  if (!_ComposedInertiaComputation(static_cast<int>(masses.size()), masses.data(), centers.data(),
                                   inertias.data(), barycenter, inertia)) {
    return false;
  }

  // Moments of inertia are positive, so they come by falling magnitude.
  int momentCount = 0;
  double moments[3];
  VKMMathVector axes[3];
  inertia.EigenVectors(momentCount, moments, axes);
  // The last axis has the least moment, so the body is longest along it, and it becomes the first
  // of the frame. Reversing the order of three axes flips their handedness, and the minus sign
  // flips it back.
  _frame.Set(barycenter, -axes[2], axes[1], axes[0]);

  const VKMGeoFactory* factory = _inputs[1]->GetFactory();
  const double least = factory ? factory->GetResolution() : 0;
  // Half the least size of the box: a flat body still gets a thickness of twice the resolution.
  VKMMathVector reach(least, least, least);
  for (const VKMGeometry* input : _inputs) {
    for (const VKMMathPoint& sample : EdgeSamples(*static_cast<const VKMBody*>(input))) {
      const VKMMathVector local = _frame.ToLocal(sample - barycenter);
      // The larger of local and -local is the magnitude of each component. Samples from -3 to 2
      // along an axis give a reach of 3, hence a box from -3 to 3.
      reach = ComponentMax(reach, ComponentMax(local, -local));
    }
  }
  _minimum = VKMMathPoint(-reach);
  _maximum = VKMMathPoint(reach);
  return true;
}
