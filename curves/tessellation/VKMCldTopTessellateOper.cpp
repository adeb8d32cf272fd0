#include "VKMCldTopTessellateOper.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "VKMCldOperatorsConfigurations.h"
#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMSurface.h"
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
/// A tessellation that would hold more triangles than this, by its area, step and sag, is refused
/// before any work: it would take minutes and gigabytes.
constexpr double kMostTriangles = 4e5;
/// Each face's bending is sampled on a grid of this many parameters a side.
constexpr int kBendSamples = 7;

/// The largest normal curvature along the two parameter lines.
double Bend(const VKMSurface& surface, const VKMSurParam& at) {
  const vkm::SurfaceJet jet = surface.Eval(at);
  const VKMMathVector normal = surface.EvalNormal(at);
  double bend = 0;
  for (const auto& [pace, turn] : {std::pair{jet.du, jet.duu}, std::pair{jet.dv, jet.dvv}}) {
    const double squarePace = pace.SquareNorm();
    if (squarePace > 0) bend = std::max(bend, std::abs(Dot(turn, normal)) / squarePace);
  }
  return std::isfinite(bend) ? bend : 0;
}

/// Triangles of about equal sides cover the faces. A side is at most one step, and on a surface
/// of curvature k a chord of length c strays c^2 k / 8 from it, so at most sqrt(8 sag / k). The
/// tessellators cut finer than that (a sphere gets about 3.7 times as many), so the count errs low.
double EstimatedTriangles(const VKMListPtrVKMBody& bodies, double sag, double step) {
  const double triangleShare = std::sqrt(3.0) / 4;
  const double perStepArea = step < VKMMathInfinite ? 1 / (step * step) : 0;
  double triangles = 0;
  for (const VKMBody* body : bodies) {
    for (const VKMFace* face : body->GetAllFaces()) {
      const VKMSurface* surface = face->GetSurface();
      if (!surface) continue;
      const VKMSurLimits box = face->GetParamBox();
      // The mean over the face of one over the square of a side.
      double density = 0;
      for (int sample = 0; sample < kBendSamples * kBendSamples; ++sample) {
        const VKMSurParam at = box.At((sample / kBendSamples + 0.5) / kBendSamples,
                                      (sample % kBendSamples + 0.5) / kBendSamples);
        density += std::max(perStepArea, Bend(*surface, at) / (8 * sag));
      }
      triangles += face->CalcArea() * density / (kBendSamples * kBendSamples) / triangleShare;
    }
  }
  return triangles;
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
    // The tessellators meet any sag down to the resolution, and no finer.
    const double sag = _sag > _factory->GetResolution() ? _sag : _factory->GetResolution();
    if (!(EstimatedTriangles(inputs, sag, _step) <= kMostTriangles)) return nullptr;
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
