#include "toolbox/projection/Refiner.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/cloud/VKMCldScan.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "toolbox/projection/FaceProjector.h"
#include "toolbox/projection/ProjectionRecords.h"
#include "toolbox/tessellation/OriginRecords.h"

namespace vkm {
namespace {

using Engine = VKMCloudProjection;

/// The part of an exact curve that a segment of a scan stands for.
struct CurvePiece {
  VKMCurve* curve;
  double start;
  double end;
};

/// Nothing unless a segment is hit whose two ends lie on one edge. The others join two edges.
std::optional<CurvePiece> CurvePieceOf(const VKMCldScan& scan, const Engine::Hit& hit) {
  if (hit.kind != Engine::kEdge) return std::nullopt;
  const VKMCldTessVertexInfo* const start = FirstRecordAt(scan, hit.element);
  const VKMCldTessVertexInfo* const end = FirstRecordAt(scan, hit.element + 1);
  if (!start || !end || !start->GetEdge() || start->GetEdge() != end->GetEdge())
    return std::nullopt;
  VKMCurve* const curve = start->GetEdge()->GetFirstCurve();
  if (!curve) return std::nullopt;
  return CurvePiece{curve, start->GetWParameter(), end->GetWParameter()};
}

std::optional<VKMMathPoint> NearestOn(const CurvePiece& piece, const VKMMathPoint& point,
                                      VKMSoftwareConfiguration& configuration) {
  const auto distance = VKMRef<VKMIPGMDistanceMinPtCrv>::Adopt(
      VKMPGMCreateDistanceMin(piece.curve->GetFactory(), &configuration, point, piece.curve));
  if (!distance) return std::nullopt;
  distance->SetLimits(VKMCrvLimits(piece.start, piece.end));
  distance->Run();
  return piece.curve->EvalPoint(distance->GetParam());
}

/// The point of the parabola that leaves the start of the segment hit along the curve's tangent.
std::optional<VKMMathPoint> PointOnParabola(const VKMCldScan& scan, const Engine::Hit& hit) {
  const auto* start = dynamic_cast<VKMCldPrjVertexInfoEdge*>(scan.GetRecordAt(hit.element));
  const auto* end = dynamic_cast<VKMCldPrjVertexInfoEdge*>(scan.GetRecordAt(hit.element + 1));
  if (!start || !end) return std::nullopt;

  // The middle control point lies on the tangent, level with the middle of the chord.
  const VKMMathVector halfChord = (end->point - start->point) / 2;
  const double reach = halfChord.SquareNorm() / Dot(start->derivative, halfChord);
  if (!std::isfinite(reach)) return std::nullopt;
  const VKMMathPoint control = start->point + reach * start->derivative;
  const double along = 1 - hit.weights[0];
  return Lerp(Lerp(start->point, control, along), Lerp(control, end->point, along), along);
}

ProjectionResult Unrefined(const Engine::Hit& hit) { return {hit.point, {}, hit.position}; }
ProjectionResult Orthogonal(const VKMMathPoint& point) { return {point, {}, Engine::kOrthogonal}; }

}  // namespace

Refiner::Refiner(VKMCldUniCell& cell, const VKMBody* body, VKMSoftwareConfiguration& configuration)
    : _mesh(dynamic_cast<VKMCldPolygon*>(&cell)),
      _scan(dynamic_cast<VKMCldScan*>(&cell)),
      _body(body),
      _configuration(configuration) {}

Refiner::~Refiner() = default;

ProjectionResult Refiner::ExactProjection(const Hit& hit, const VKMMathPoint& point,
                                          const std::optional<VKMMathVector>& direction) {
  if (!_body) return {hit.point, hit.normal, hit.position};

  ProjectionResult result = Unrefined(hit);
  if (_scan) {
    if (const auto piece = CurvePieceOf(*_scan, hit)) {
      result.point = NearestOn(*piece, point, _configuration).value_or(hit.point);
    }
  } else if (const auto start = InterpolateParameters(hit)) {
    if (direction) {
      if (const auto param = ProjectorOf(*start->face).Along(point, *direction)) {
        StandardEvaluation({start->face, *param}, hit, result);
        if (result.normal.IsZero()) result.normal = VKMMathVector::Axis(0);
      }
    } else if (const auto nearest = NearestOnFaces(point, *start, hit)) {
      // Past the face's border its nearest point lies on an edge or at a vertex: within the body
      // where the edge joins another face, on the body's own border where it bounds this one only.
      const FaceProjector::Foot& foot = nearest->foot;
      StandardEvaluation({nearest->face, foot.param}, hit, result);
      if (result.normal.IsZero()) result.normal = VKMMathVector::Axis(0);
      result.point = foot.point;
      result.position =
          foot.border && IsFree(*foot.border) ? Engine::kNotOrthogonal : Engine::kOrthogonal;
    }
  }
  return result;
}

ProjectionResult Refiner::LinearApproximation(const Hit& hit) {
  if (!_body) return Orthogonal(hit.point);

  ProjectionResult result = Unrefined(hit);
  if (!_scan) {
    EvaluateOnFace(hit, result);
  } else if (const auto piece = CurvePieceOf(*_scan, hit)) {
    VKMCrvParam param;
    param.SetParam(1 - hit.weights[0], piece->start, piece->end);
    result = Orthogonal(piece->curve->EvalPoint(param));
  }
  return result;
}

ProjectionResult Refiner::CubicApproximation(const Hit& hit) {
  if (!_isConverted) {
    if (_mesh) UpdateMeshInfos(*_mesh, _charts);
    if (_scan) UpdateScanInfos(*_scan);
    _isConverted = true;
  }

  if (_scan && hit.kind == Engine::kVertex) return Unrefined(hit);
  ProjectionResult result = _body ? Unrefined(hit) : Orthogonal(hit.point);
  if (_scan) {
    if (!CurvePieceOf(*_scan, hit)) return result;
    if (const auto point = PointOnParabola(*_scan, hit)) result = Orthogonal(*point);
  } else if (_mesh && hit.kind == Engine::kInside) {
    EvaluateOnPatch(hit, result);
  } else if (_mesh) {
    EvaluateOnFace(hit, result);
  }
  return result;
}

// The tessellation's nearest triangle need not lie on the nearest face: at a concave edge, or where
// the chords of a curved face come nearer than the face itself, another face that meets the hit
// triangle is nearer. Each is tried from its own parameters at the corner where it meets it, and
// only when it may come nearer than the best foot so far.
std::optional<Refiner::FaceFoot> Refiner::NearestOnFaces(const VKMMathPoint& point,
                                                         const PlaceOnFace& start, const Hit& hit) {
  std::optional<FaceFoot> nearest;
  double nearestDistance = std::numeric_limits<double>::infinity();
  const auto consider = [&](VKMFace& face, const VKMSurParam& from) {
    if (nearest && !(NearestPossible(face, point) < nearestDistance)) return;
    if (const auto foot = ProjectorOf(face).NearestOnFace(point, from)) {
      const double distance = foot->point.DistanceTo(point);
      if (!nearest || distance < nearestDistance) {
        nearestDistance = distance;
        nearest = FaceFoot{&face, *foot};
      }
    }
  };
  consider(*start.face, start.param);
  for (const auto& [face, param] : OtherFacesAt(hit.element, start.face)) consider(*face, param);
  return nearest;
}

const std::vector<Refiner::PlaceOnFace>& Refiner::OtherFacesAt(int triangle, const VKMFace* face) {
  const auto known = _otherFaces.find(triangle);
  if (known != _otherFaces.end()) return known->second;
  std::vector<PlaceOnFace>& others = _otherFaces[triangle];
  for (const int vertex : _mesh->GetCorners(triangle)) {
    for (const int around : _mesh->GetTrianglesAround(vertex)) {
      const VKMCldTessTriangleInfo* const record = TriangleRecordOf(*_mesh, around);
      VKMFace* const other = record ? record->GetFace() : nullptr;
      if (!other || other == face ||
          std::ranges::find(others, other, &PlaceOnFace::face) != others.end()) {
        continue;
      }
      if (const auto* corner = RecordForFace(*_mesh, vertex, other)) {
        others.push_back({other, ParamOf(*corner)});
      }
    }
  }
  return others;
}

// A plane's own distance, else that of the face's box: both are never more than the face's.
double Refiner::NearestPossible(const VKMFace& face, const VKMMathPoint& point) {
  const auto* const plane = dynamic_cast<const VKMPlane*>(face.GetSurface());
  auto [known, isNew] = _faceBoxes.try_emplace(&face);
  if (isNew) known->second = face.GetBoundingBox();
  const double fromBox = known->second.DistanceTo(point);
  return plane ? std::max(fromBox, plane->GetPlane().DistanceTo(point)) : fromBox;
}

std::optional<Refiner::PlaceOnFace> Refiner::InterpolateParameters(const Hit& hit) {
  const VKMCldTessTriangleInfo* const triangle = TriangleRecordOf(*_mesh, hit.element);
  const FaceChart* const chart = _charts.Of(triangle ? triangle->GetFace() : nullptr);
  if (!chart) return std::nullopt;

  const std::size_t count = hit.kind == Engine::kVertex ? 1 : hit.kind == Engine::kEdge ? 2 : 3;
  const VKMCldPolygon::Corners vertices = _mesh->GetCorners(hit.element);
  std::array<FaceChart::Corner, 3> corners;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t corner = (hit.index + i) % 3;
    const auto* const record = RecordForFace(*_mesh, vertices[corner], triangle->GetFace());
    if (!record) return std::nullopt;
    corners[i] = {ParamOf(*record), hit.weights[corner]};
  }
  return PlaceOnFace{triangle->GetFace(), chart->Interpolate(std::span(corners).first(count))};
}

void Refiner::StandardEvaluation(const PlaceOnFace& place, const Hit& hit,
                                 ProjectionResult& result) {
  const VKMSurface& surface = *place.face->GetSurface();
  result.point = surface.EvalPoint(place.param);
  result.normal = surface.EvalNormal(place.param);
  // A caller's mesh may carry records too. No body tells their sense, so the mesh does.
  if (_body ? IsReversed(place.face) : Dot(result.normal, hit.normal) < 0) {
    result.normal = -result.normal;
  }
}

void Refiner::EvaluateOnFace(const Hit& hit, ProjectionResult& result) {
  if (const auto place = InterpolateParameters(hit)) {
    StandardEvaluation(*place, hit, result);
    result.position = Engine::kOrthogonal;
  }
}

void Refiner::EvaluateOnPatch(const Hit& hit, ProjectionResult& result) const {
  const int triangle = hit.element;
  if (const auto* record =
          dynamic_cast<const VKMCldPrjTriangleInfo*>(_mesh->GetTriangleRecord(triangle))) {
    result = Orthogonal(record->patch.Eval(hit.weights));
  } else if (_mesh->IsTriangleActive(triangle)) {
    // The mesh keeps its vertex normals right under edits, which a stored patch would not follow.
    const auto [a, b, c] = _mesh->GetCorners(triangle);
    const CubicPatch patch(
        _mesh->GetCornerPoints(triangle),
        {_mesh->GetVertexNormal(a), _mesh->GetVertexNormal(b), _mesh->GetVertexNormal(c)});
    result = Orthogonal(patch.Eval(hit.weights));
  }
}

FaceProjector& Refiner::ProjectorOf(VKMFace& face) {
  std::unique_ptr<FaceProjector>& projector = _projectors[&face];
  if (!projector) projector = std::make_unique<FaceProjector>(face, _configuration);
  return *projector;
}

bool Refiner::IsFree(const VKMEdge& edge) {
  if (_faceCounts.empty()) {
    for (const VKMFace* face : _body->GetAllFaces()) {
      for (const VKMEdge* bounding : face->GetAllEdges()) ++_faceCounts[bounding];
    }
  }
  return _faceCounts[&edge] < 2;
}

bool Refiner::IsReversed(const VKMFace* face) {
  if (_senses.empty()) {
    for (const auto& [cell, sense] : _body->GetOrientedFaces()) _senses.emplace(cell, sense);
  }
  return _senses[face] == kReversed;
}

}  // namespace vkm
