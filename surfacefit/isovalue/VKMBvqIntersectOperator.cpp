/*
 * Finds contours of vertex values on a mesh, either handed out one polyline a call as floats, or
 * gathered by a run into scans, with the mesh split on request. Values are set first, then a
 * level; GetPolyline and IsLongEnough then advance separate tracers that overwrite one shared
 * polyline. A run goes InitRun, Run, results: Run adds the scans, cuts along the contours when
 * there is a single level, and marks the seeds. GetSplitResult floods from these before it wraps
 * the parts in bodies.
 */
#include "VKMBvqIntersectOperator.h"

#include <algorithm>
#include <cstdlib>

#include "VKMCldTopServices.h"
#include "platform/cloud/CloudModel.h"
#include "platform/model/VKMGeoFactory.h"
#include "surfacefit/isovalue/ContourTracer.h"
#include "surfacefit/isovalue/MeshSplitter.h"

using vkm::isovalue::ContourTracer;
using vkm::isovalue::MeshSplitter;

namespace {

/// Keeps round levels off the round values of vertices.
constexpr double kLevelShift = 1.2345e-7;

}  // namespace

class VKMBvqIntersectOperator::Impl {
public:
  /// Traces up to the next polyline that is accepted; `cutter` cuts along the others too.
  bool GetPolylineAndPolygon(MeshSplitter* cutter) {
    while (tracer && tracer->TraceNext(polyline, cutter)) {
      if (polyline.HasExtent() && polyline.Size() >= minPoints) return true;
    }
    return false;
  }

  // The scout keeps its own position, so looking ahead takes no contour from the tracer. It
  // applies neither minPoints nor the extent test.
  bool LookAhead() { return scout && scout->TraceNext(polyline); }

  // The floats belong to the polyline and are overwritten by a later hand-out; count is in points,
  // three floats each.
  float* HandOut(bool isFound, int& count) {
    count = isFound ? polyline.Size() : 0;
    return isFound ? polyline.Data() : nullptr;
  }

  bool AddScan() {
    VKMCldScan* scan = container->CreateCldScan(field.mesh);
    if (!scan) return false;
    scan->AddPoints(std::span(polyline.Points()));
    return scans->AddScan(scan);
  }

  VKMCldBody* BodyOf(VKMCldCell* cell) const {
    VKMCldBody* body = container->CreateCldBody(field.mesh);
    if (body) body->AddCell(cell);
    return body;
  }

  VKMGeoFactoryProtected* container = nullptr;
  // The tracers and the splitter hold references to this, so it is declared before them and
  // destroyed after them.
  vkm::isovalue::ValueField field;
  double smallestValue = 0;
  double largestValue = 0;

  int minPoints = 0;
  double secondLevel = 0;
  std::optional<ContourTracer> tracer;
  std::optional<ContourTracer> scout;
  vkm::isovalue::Polyline polyline;

  VKMCldSetOfScans* scans = nullptr;
  std::optional<MeshSplitter> splitter;
};

VKMBvqIntersectOperator::VKMBvqIntersectOperator(VKMCldPolygon* mesh)
    : _impl(std::make_unique<Impl>()) {
  if (!mesh) return;
  _impl->container = VKMCldTopServices::GetHWBContainer(mesh);
  _impl->field = {mesh, mesh->GetPointCount(), mesh->GetTriangleCount()};
}

VKMBvqIntersectOperator::~VKMBvqIntersectOperator() = default;

unsigned char VKMBvqIntersectOperator::SetPoids(double* values) {
  if (!values) return false;
  // The pointer is kept and read again while tracing, so the caller's array must live that long.
  _impl->field.values = values;
  _impl->smallestValue = VKMdoubleMax;
  _impl->largestValue = -VKMdoubleMax;
  for (int vertex = 1; vertex <= _impl->field.vertexCount; ++vertex) {
    if (!_impl->field.HasValue(vertex)) continue;
    _impl->smallestValue = std::min(_impl->smallestValue, values[vertex]);
    _impl->largestValue = std::max(_impl->largestValue, values[vertex]);
  }
  // Still at its starting value if no vertex has a usable value; the two weight getters then
  // return the starting values.
  return _impl->largestValue > -VKMdoubleMax;
}

double VKMBvqIntersectOperator::GetMinWeight() const { return _impl->smallestValue; }

double VKMBvqIntersectOperator::GetMaxWeight() const { return _impl->largestValue; }

void VKMBvqIntersectOperator::InitGetPolyline(double level, int minPoints) {
  if (!_impl->field.mesh) return;
  _impl->minPoints = minPoints;
  // Level 5 is traced at 5.00000012345, so a vertex of exactly 5 lies below the contour, not on
  // it. Both passes start again from the first triangle.
  _impl->tracer.emplace(_impl->field, level + kLevelShift);
  _impl->scout.emplace(_impl->field, level + kLevelShift);
}

float* VKMBvqIntersectOperator::GetPolyline(int& count) {
  return _impl->HandOut(_impl->GetPolylineAndPolygon(nullptr), count);
}

float* VKMBvqIntersectOperator::IsLongEnough(int& count) {
  return _impl->HandOut(_impl->LookAhead(), count);
}

unsigned char VKMBvqIntersectOperator::InitRun(double level, int minPoints, unsigned char split,
                                               unsigned char symmetric) {
  Impl& state = *_impl;
  state.scans = nullptr;
  state.splitter.reset();
  if (!state.container || !state.field.values || !std::isfinite(level)) return false;

  InitGetPolyline(level, minPoints);
  state.scans = state.container->CreateCldSetOfScans(state.field.mesh);
  if (!state.scans) return false;
  // A symmetric level of 3 gives -3. A level of 0 gives negative zero, which compares equal to 0,
  // so no second pass follows.
  state.secondLevel = symmetric ? -level : 0;
  if (!split) return true;

  VKMCldPolygon* first = state.container->CreateCldPolygon(state.field.mesh);
  VKMCldPolygon* second = state.container->CreateCldPolygon(state.field.mesh);
  if (!first || !second) return false;
  // The same shift as the tracers use, so that sides and contours agree.
  const double shifted = level + kLevelShift;
  state.splitter.emplace(state.field, shifted, *first, *second);
  if (state.secondLevel != 0) {
    // The absolute values keep low below high for a negative level: -2 gives a band of about -2 to
    // 2.
    state.splitter->InitNewPolygonsAdvanced(-std::abs(shifted), std::abs(shifted));
  }
  return true;
}

unsigned char VKMBvqIntersectOperator::Run() {
  Impl& state = *_impl;
  if (!state.scans) return false;

  // The cut follows every contour, the short ones that are not handed out included: the parts
  // are then the two sides of the level whatever the order in which the contours are met.
  MeshSplitter* cutter = state.splitter && state.secondLevel == 0 ? &*state.splitter : nullptr;
  while (state.GetPolylineAndPolygon(cutter)) {
    if (!state.AddScan()) return false;
  }
  if (state.secondLevel != 0) {
    // Fresh tracers are needed, since triangles tried for the first level are flagged and may be
    // crossed by this one too.
    InitGetPolyline(state.secondLevel, state.minPoints);
    while (state.GetPolylineAndPolygon(nullptr)) {
      if (!state.AddScan()) return false;
    }
  }
  // Must follow the cutting, because the marks are read from the triangles that each part has by
  // then.
  InitializeFlag();
  return true;
}

unsigned char VKMBvqIntersectOperator::GetResult(int& count, VKMCldBody*& body) {
  count = _impl->scans ? _impl->scans->GetCellCount() : 0;
  body = count > 0 ? _impl->BodyOf(_impl->scans) : nullptr;
  return body != nullptr;
}

unsigned char VKMBvqIntersectOperator::GetResult(int& count, VKMCldBody**& bodies) {
  // The array passed in is freed, so it must be null or come from the malloc family, as the new
  // one does.
  std::free(bodies);
  count = _impl->scans ? _impl->scans->GetCellCount() : 0;
  bodies = count > 0 ? static_cast<VKMCldBody**>(std::calloc(count, sizeof(VKMCldBody*))) : nullptr;
  if (!bodies) return false;
  for (int rank = 1; rank <= count; ++rank) {
    // Scans count from 1, the array from 0. An entry is null where no body could be made.
    bodies[rank - 1] = _impl->BodyOf(_impl->scans->GetScan(rank));
  }
  return true;
}

unsigned char VKMBvqIntersectOperator::GetSplitResult(VKMCldBody*& first, VKMCldBody*& second) {
  first = second = nullptr;
  if (!_impl->container) return false;
  // Without a splitter the call succeeds with both bodies null; an empty part likewise leaves its
  // body null without failing.
  if (!_impl->splitter) return true;
  ZoneExtension();
  const auto handOut = [this](MeshSplitter::Side side, VKMCldBody*& body) {
    VKMCldPolygon& part = _impl->splitter->GetPart(side);
    if (part.GetValidTriangleCount() == 0) return true;
    body = _impl->BodyOf(&part);
    return body != nullptr;
  };
  return handOut(MeshSplitter::kFirst, first) && handOut(MeshSplitter::kSecond, second);
}

void VKMBvqIntersectOperator::InitializeFlag() {
  if (_impl->splitter) _impl->splitter->InitializeFlag();
}

void VKMBvqIntersectOperator::ZoneExtension() {
  if (_impl->splitter) _impl->splitter->ZoneExtension();
}

void VKMBvqIntersectOperator::ExtendZonePlus(int vertex) {
  if (_impl->splitter) _impl->splitter->ExtendZone(MeshSplitter::kFirst, vertex);
}

void VKMBvqIntersectOperator::ExtendZoneMoins(int vertex) {
  if (_impl->splitter) _impl->splitter->ExtendZone(MeshSplitter::kSecond, vertex);
}
