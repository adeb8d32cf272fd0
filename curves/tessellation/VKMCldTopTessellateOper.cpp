#include "VKMCldTopTessellateOper.h"

#include <cmath>

#include "VKMCldOperatorsConfigurations.h"
#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopAssemble.h"
#include "platform/modeler/tessellation/TesselateInCl.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMFace.h"

namespace {

constexpr double kMaxAngle = VKMPIBY4;
constexpr int kMinPoints = 3;
constexpr short kSkinDimension = 2;
/// A tessellation that would hold more triangles than this, by its area and step, is refused
/// before any work: it would take minutes and gigabytes.
constexpr double kMostTriangles = 4e5;

/// Triangles of about equal sides of one step cover the faces.
double EstimatedTriangles(const VKMListPtrVKMBody& bodies, double step) {
  if (!(step < VKMMathInfinite)) return 0;
  const double triangleArea = std::sqrt(3.0) / 4 * step * step;
  double area = 0;
  for (const VKMBody* body : bodies) {
    for (const VKMFace* face : body->GetAllFaces()) area += face->CalcArea();
  }
  return area / triangleArea;
}

/// Null when the skins cannot be sewn.
VKMBody* Sew(VKMGeoFactory& factory, VKMTopData* data, const VKMListPtrVKMBody& skins,
             double tolerance) {
  try {
    const auto assembler =
        VKMRef<VKMTopAssemble>::Adopt(VKMPGMCreateNewTopAssemble(&factory, data, skins));
    assembler->SetTolerance(tolerance);
    assembler->Run();
    return assembler->GetResult();
  } catch (const VKMError&) {
    return nullptr;
  }
}

}  // namespace

VKMCldTopTessellateOper::~VKMCldTopTessellateOper() = default;

void VKMCldTopTessellateOper::SetParameters(double sag, double step, bool doublePrecision) {
  _sag = sag;
  _step = step > 0 ? step : VKMMathInfinite;
  _doublePrecision = doublePrecision;
}

VKMCldBody* VKMCldTopTessellateOper::Tessellate(const VKMListPtrVKMBody& bodies) {
  if (bodies.IsEmpty() || !_factory || !_data || !_data->GetSoftwareConfiguration()) return nullptr;
  const GUID algorithm = VKMCldOperatorsConfigurations::GetTessellateVersionUUID();
  const int level = _data->GetSoftwareConfiguration()->GetLevelFromIID(algorithm).value_or(0);
  if (level != 0 && level != 1) return nullptr;

  VKMListPtrVKMBody inputs;
  VKMListPtrVKMBody skins;
  for (VKMBody* body : bodies) {
    if (body) (body->GetDimension() == kSkinDimension ? skins : inputs).Append(body);
  }
  const vkm::ScopedGeometry sewn(_factory,
                                 skins.Size() > 1 ? Sew(*_factory, _data, skins, _sag) : nullptr);
  inputs.Append(sewn ? VKMListPtrVKMBody{sewn.Get()} : skins);
  try {
    if (!(EstimatedTriangles(inputs, _step) <= kMostTriangles)) return nullptr;
  } catch (const VKMError&) {
    return nullptr;
  }

  vkm::ScopedGeometry result(_factory, level == 0 ? _Tessellate0(inputs) : _Tessellate1(inputs));
  if (!result || result->GetActivePointCount() < kMinPoints) return nullptr;
  VKMCldPolygonServices::MergeAllMeshesInOne(result.Get());
  return result.Keep();
}

VKMCldBody* VKMCldTopTessellateOper::_Tessellate0(const VKMListPtrVKMBody& bodies) const {
  return VKMCldPolygonServices::Tessellate(bodies, _sag, _step, kMaxAngle, _factory,
                                           _doublePrecision);
}

VKMCldBody* VKMCldTopTessellateOper::_Tessellate1(const VKMListPtrVKMBody& bodies) const {
  const VKMGeometry* const points = _doublePrecision ? _factory->CreateCldSetOfPointsD() : nullptr;
  vkm::ScopedGeometry cloud(_factory, _factory->CreateCldBody(points));
  if (!cloud) return nullptr;

  const VKMTessSettings settings(_sag, _step, kMaxAngle);
  for (const VKMBody* body : bodies) {
    vkm::ScopedGeometry mesh(_factory, _factory->CreateCldPolygon(cloud.Get()), VKMRemoval::Alone);
    const bool isMeshed = TesselateInCl(body, settings, mesh.Get()) != VKMTessFailed;
    if (isMeshed && mesh->GetActiveTriangleCount() > 0) cloud->AddCell(mesh.Keep());
  }
  return cloud->GetCellCount() > 0 ? cloud.Keep() : nullptr;
}
