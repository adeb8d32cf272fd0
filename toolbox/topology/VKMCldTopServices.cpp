/*
 * Turns coordinates, scans and surfaces into wire and face bodies, and reads points and tangents
 * back from geometry. Raw coordinates and scans share `BuildPolyline`, which drops coinciding
 * neighbours before `VKMCldTopPortage` builds the body; `CreateTopWire` instead lays a single
 * curve through its poles. Both ways to make a face go through `BuildSkin`, but only the one that
 * takes a `VKMTopData` catches platform errors and writes to the journal.
 */
#include "VKMCldTopServices.h"

#include <algorithm>

#include "VKMCldTolerance.h"
#include "VKMCldTopPortage.h"
#include "platform/cloud/VKMCldCell.h"
#include "platform/geometry/VKMFrFCompositeCurve.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/building/VKMTopAssemble.h"
#include "platform/modeler/building/VKMTopSkin.h"
#include "platform/modeler/building/VKMTopTools.h"
#include "platform/modeler/building/VKMTopWire.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/Topology.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

namespace {

// Limits `CreateTopWire` alone: 9999 points pass, 10000 give null. The polyline functions do not
// use it.
constexpr int kMostWirePoints = 9999;

// Reads `count` packed triples, so `xyz` must hold 3 * `count` doubles. A count of zero or less
// gives an empty vector.
std::vector<VKMMathPoint> ToPoints(const double* xyz, int count) {
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < count; ++i, xyz += 3) points.emplace_back(xyz);
  return points;
}

// Compares each coordinate by itself, so the test region is a box and not a ball. With a tolerance
// of 0.001, gaps of 0.0008 on all three axes coincide although the points are about 0.0014 apart.
bool Coincide(const VKMMathPoint& a, const VKMMathPoint& b, double tolerance) {
  return std::ranges::all_of((a - b).ToArray(),
                             [tolerance](double gap) { return std::abs(gap) <= tolerance; });
}

// The minimum of two points, or three when closed, is tested on the input, before coinciding
// points are dropped. `kept` points into the by-value `points`, which must therefore not grow or
// be reordered until the polyline is built.
VKMBody* BuildPolyline(VKMGeoFactory& factory, std::vector<VKMMathPoint> points, bool isClosed) {
  if (std::ssize(points) < (isClosed ? 3 : 2)) return nullptr;
  const double tolerance = VKMCldTolerance::TolG0(&factory);
  std::vector<VKMMathPoint*> kept;
  for (VKMMathPoint& point : points) {
    // The comparison is with the last point kept, not the previous input, so small steps add up.
    // With a tolerance of 0.001, x values 0, 0.0006 and 0.0012 keep the first and the third.
    if (kept.empty() || !Coincide(point, *kept.back(), tolerance)) kept.push_back(&point);
  }
  if (isClosed) {
    // The last point may coincide with the first in each coordinate, and yet lie further from it
    // than the resolution. Only the first point itself is sure to close the wire.
    if (kept.size() > 1 && Coincide(*kept.back(), points.front(), tolerance)) kept.pop_back();
    // Four distinct corners thus become five entries; an input that already repeats its first
    // corner at the end also gives five.
    kept.push_back(&points.front());
  }
  return VKMCldTopPortage::CreateTopPolyline(&factory, static_cast<int>(kept.size()), kept.data());
}

// `face` is assigned only after the operator has run, so an error thrown by `Run` leaves it as the
// caller set it.
VKMBody* BuildSkin(VKMGeoFactory& factory, VKMSurface& surface, const VKMSurLimits& limits,
                   VKMFace*& face) {
  VKMTopSkin skin(factory, nullptr, surface, limits);
  skin.Run();
  face = skin.GetFace();
  return skin.GetResult();
}

// Records the new face as created from all edges of `model` together, then pairs the edges one to
// one by their position.
void ReportFaceCreation(VKMHWBJournalList& journal, const VKMFace& model, VKMFace& face) {
  VKMListPtrVKMGeometry origins;
  for (VKMEdge* edge : model.GetAllEdges()) origins.Append(edge);
  journal.ReportCreation(origins, &face);

  const std::vector<VKMEdge*> edges = face.GetAllEdges();
  // Pairing by position has a meaning only when both faces have the same number of edges;
  // otherwise only the face is recorded.
  if (std::ssize(edges) != origins.Size()) return;
  for (int rank = 1; rank <= origins.Size(); ++rank) {
    // The platform list counts from 1 and the vector from 0, so rank 1 pairs `origins[1]` with
    // `edges[0]`.
    journal.ReportCreation({origins[rank]}, edges[rank - 1]);
  }
}

}  // namespace

VKMBody* VKMCldTopServices::CreatePolyline(VKMGeoFactory* factory, const int& count, double* xyz,
                                           const unsigned char& closed) {
  return factory && xyz ? BuildPolyline(*factory, ToPoints(xyz, count), closed) : nullptr;
}

VKMBody* VKMCldTopServices::CreateTopWire(VKMGeoFactory* factory, const int& count, double* xyz,
                                          const unsigned char& closed) {
  if (!factory || !xyz || count < 2 || count > kMostWirePoints) return nullptr;
  const std::vector<VKMMathPoint> poles = ToPoints(xyz, count);
  if (!std::ranges::all_of(poles, &VKMMathPoint::IsFinite)) return nullptr;

  // The parameter runs from 0 to `count` - 1, so four poles give the limits 0 to 3. The earlier
  // minimum of two points keeps this range from being empty.
  const VKMKnotVector knots(1, false, count - 1, VKMCrvLimits(0, count - 1));
  vkm::ScopedGeometry curve(factory, factory->CreateNurbsCurve(knots, poles));
  if (!curve) return nullptr;
  VKMTopWire builder(*factory, nullptr, *curve, curve->GetLimits(), vkm::kForward,
                     VKMTopOperator::kFreezeOn);
  builder.SetClosed(closed);
  // The wire rests on this curve, so once the operator succeeds the curve must outlive the scope
  // that holds it.
  if (builder.Run() == 0) curve.Keep();
  return builder.GetResult();
}

// Makes one open polyline per scan and assembles them. Null scans and scans with fewer than two
// points are skipped, and null is returned when nothing remains.
VKMBody* VKMCldTopServices::BuildBodyFromScans(VKMGeoFactory* factory, VKMTopData* data,
                                               VKMListPtrVKMCldCell& scans) {
  if (!factory) return nullptr;
  VKMListPtrVKMBody polylines;
  for (const VKMCldCell* scan : scans) {
    VKMBody* const polyline = scan ? BuildPolyline(*factory, scan->GetPoints(), false) : nullptr;
    if (polyline) polylines.Append(polyline);
  }
  // A single polyline needs no assembly and is returned as it is; index 1 is the first entry of
  // the list.
  if (polylines.Size() < 2) return polylines.IsEmpty() ? nullptr : polylines[1];
  try {
    VKMTopAssemble assembly(*factory, data, polylines, VKMTopAssemble::Edges::OfInputs);
    assembly.Run();
    return assembly.GetResult();
  } catch (const VKMError&) {
    return nullptr;
  }
}

VKMBody* VKMCldTopServices::CreateFaceFromSurface(VKMGeoFactory* factory, VKMSurface* surface,
                                                  VKMFace*& face) {
  face = nullptr;
  return factory && surface ? BuildSkin(*factory, *surface, surface->GetLimits(), face) : nullptr;
}

// `face` works both ways: on entry it may hold a model face whose edges serve as origins in the
// journal, and on return it holds the new face. A `limitsChoice` of zero takes the surface's
// maximum limits, any other value its current limits.
VKMBody* VKMCldTopServices::CreateFaceFromSurface(VKMGeoFactory* factory, VKMTopData* data,
                                                  VKMSurface* surface, VKMFace*& face,
                                                  int limitsChoice) {
  if (!factory || !data || !surface) return nullptr;
  // The model must be saved before `BuildSkin` overwrites `face`; clearing it here also means that
  // a caught error leaves `face` null.
  const VKMFace* const model = std::exchange(face, nullptr);
  const VKMSurLimits limits = limitsChoice != 0 ? surface->GetLimits() : surface->GetMaxLimits();
  VKMBody* body = nullptr;
  try {
    body = BuildSkin(*factory, *surface, limits, face);
  } catch (const VKMError&) {
    return nullptr;
  }
  // `BuildSkin` runs its operator without a `VKMTopData`, so the journal entries have to be made
  // here.
  if (model && face && data->GetJournal()) ReportFaceCreation(*data->GetJournal(), *model, *face);
  return body;
}

HRESULT VKMCldTopServices::GetPoint(VKMBody* body, double* xyz) {
  if (!xyz) return E_FAIL;
  // Written before the body is examined, so a failure past this line leaves a default point in
  // `xyz` and not stale values.
  VKMMathPoint().CopyTo(xyz);
  if (!body || body->GetDimension() != 0) return E_FAIL;
  const VKMPoint* const point = body->GetAllVertices().front()->GetPoint();
  if (!point) return E_FAIL;
  point->GetMathPoint().CopyTo(xyz);
  return S_OK;
}

HRESULT VKMCldTopServices::GetProjAndTangentAtPoint(VKMGeoFactory* factory,
                                                    VKMFrFCompositeCurve* curve,
                                                    VKMMathPoint& point, VKMMathPoint& projection,
                                                    VKMMathVector& tangent) {
  const VKMMathPoint query = point;  // `projection` may be the same object
  projection = {};
  tangent = {};
  // Tests the copy, because `point` may already have been reset through `projection`.
  if (!factory || !curve || !query.IsFinite()) return E_FAIL;
  VKMFrFDistanceMinPtCcv distance(factory, curve, query);
  distance.Run();
  // Tangent and projection are evaluated at the same curve parameter, the one found by the
  // distance run, so they belong to the same point. The tangent is scaled to unit length.
  tangent = curve->EvalFirstDeriv(distance.GetCCvParam()).Normalized();
  projection = curve->EvalPoint(distance.GetCCvParam());
  return S_OK;
}

int VKMCldTopServices::GetBorderedFaces(VKMBody* body, VKMCell* cell, VKMListPtrVKMCell& faces,
                                        VKMRawCollVKMLONG32& orientations, short mode) {
  return VKMTopTools::GetBorderedFaces(body, cell, faces, orientations, mode);
}

int VKMCldTopServices::GetBnddFacesOnShell(VKMEdge* edge, VKMShell* shell, VKMBody* body,
                                           VKMFace** faces, int capacity) {
  return VKMTopTools::GetBnddFacesOnShell(edge, shell, body, faces, capacity);
}
