#include "VKMCldTopDistAnalysisOper.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "VKMCldPolygonServices.h"
#include "VKMCldTolerance.h"
#include "platform/cloud/CloudModel.h"
#include "platform/cloud/VKMCldPixellisation.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMVertex.h"
#include "toolbox/tessellation/TessellationSettings.h"

namespace {

constexpr double kSmallestAccuracy = 9e-5;
constexpr double kSmallestDistance = 1e-5;

/// The point statuses that a run leaves on its sources.
constexpr int kKeptStatus = 0;
constexpr int kThinnedStatus = 1;

/// A flag for each of the entity's points: 0 when an earlier one that is kept lies too close.
std::vector<int> Thin(const VKMCldGenEntity& entity, double spacing) {
  return VKMCldPixellisation(spacing).Filtrage(entity.GetPoints(), spacing);
}

/// A new cloud body of doubles, which is empty when the body cannot be tessellated.
VKMCldBody* TessellateBody(VKMBody& body, double stepOverride) {
  VKMGeoFactory* const factory = body.GetFactory();
  double sag = 0.0;
  double step = 0.0;
  VKMCldTolerance::GetSagAndStep(&body, sag, step);
  if (!factory || !(sag > 0 && step > 0)) return nullptr;

  vkm::ScopedGeometry result(factory, factory->CreateCldBody(factory->CreateCldSetOfPointsD()));
  if (!result) return nullptr;
  VKMCldUniCell* const cell = VKMCldPolygonServices::Tessellate(
      &body, result.Get(), vkm::TessellationSettings(sag, stepOverride > 0 ? stepOverride : step),
      true, false, false);

  // A vertex between two edges stands twice in the scan, and is to be measured once.
  if (cell && cell->IsATypeOf(VKMCldScan::kType)) {
    const std::vector<int> positions = cell->GetPositions();
    const std::vector<int> isKept = Thin(*cell, VKMCldTolerance::ResolutionG0(factory));
    for (std::size_t i = 0; i < positions.size(); ++i) {
      if (!isKept[i]) cell->RemovePointAt(positions[i]);
    }
    cell->Compact();
  }
  result->AddCell(cell);
  return result.Keep();
}

/// The statistics of signed distances, and where their extremes lie.
class Tally {
public:
  /// A position in a vectors cell.
  struct Place {
    const VKMCldVectors* cell = nullptr;
    int position = -1;
  };

  void AddListed(int count) { _figures.NbPoints += count; }

  /// `length` is the distance as it was measured, before a tiny one became 0.
  void Add(double distance, double length, const Place& place) {
    // Welford's update: a difference of mean squares would lose a small spread to rounding.
    const double offset = distance - _figures.MeanDistance;
    _figures.MeanDistance += offset / ++_figures.NbMeasured;
    _squaredSpread += offset * (distance - _figures.MeanDistance);
    if (distance > 0) {
      ++_figures.NbPositive;
      _positiveSum += distance;
    } else if (distance < 0) {
      ++_figures.NbNegative;
      _negativeSum += distance;
    } else {
      _squaredSpread += length * length;
    }
    if (distance > _figures.MaxDistance) {
      _figures.MaxDistance = distance;
      _max = place;
    } else if (distance < _figures.MinDistance) {
      _figures.MinDistance = distance;
      _min = place;
    }
  }

  bool IsEmpty() const { return _figures.NbMeasured == 0; }

  /// The tally is not empty.
  VKMCldDistAnalysisRes Statistics() const {
    VKMCldDistAnalysisRes figures = _figures;
    figures.StdDeviation = std::sqrt(std::max(0.0, _squaredSpread / figures.NbMeasured));
    if (figures.NbPositive > 0) figures.MeanPositive = _positiveSum / figures.NbPositive;
    if (figures.NbNegative > 0) figures.MeanNegative = _negativeSum / figures.NbNegative;
    if (figures.NbPositive == 0 && figures.NbNegative == 0) figures.NbPositive = figures.NbMeasured;
    return figures;
  }

  void MarkExtremes(VKMCldVectors& cell) const {
    const auto positionOf = [&](const Place& place) {
      return place.cell == &cell ? place.position : Place().position;
    };
    cell.SetModes({positionOf(_max), positionOf(_min), _figures.MaxDistance, _figures.MinDistance});
  }

private:
  VKMCldDistAnalysisRes _figures;
  double _squaredSpread = 0.0;
  double _positiveSum = 0.0;
  double _negativeSum = 0.0;
  Place _max;
  Place _min;
};

}  // namespace

/// The cloud body that gathers the vertices of point bodies. It is removed with its last holder.
class VKMCldTopDistAnalysisOper::PointBody {
public:
  /// Null until a vertex has come.
  VKMCldBody* Get() const { return _body.Get(); }
  /// Leaves the body to the caller.
  void Keep() { _body.Keep(); }

  void AppendVertices(const VKMBody& pointBody) {
    VKMGeoFactory* const factory = pointBody.GetFactory();
    if (!_body && factory) {
      _body =
          vkm::ScopedGeometry(factory, factory->CreateCldBody(factory->CreateCldSetOfPointsD()));
      _cloud = factory->CreateCldCloud(_body.Get());
      _body->AddCell(_cloud);
    }
    if (!_cloud) return;
    for (const VKMVertex* vertex : pointBody.GetAllVertices())
      _cloud->AddPoint(vertex->GetPosition());
  }

private:
  vkm::ScopedGeometry<VKMCldBody> _body;
  VKMCldCloud* _cloud = nullptr;
};

/// One run over the sources.
class VKMCldTopDistAnalysisOper::Measurement {
public:
  Measurement(const VKMCldTopDistAnalysisOper& settings, VKMCldProjectionOper& projector)
      : _settings(settings), _projector(projector) {}

  void MeasureBody(VKMCldBody& source);
  /// The result body; null, with the statistics untouched, when nothing was measured.
  VKMCldBody* Finish(VKMCldDistAnalysisRes& statistics);

private:
  void MeasureCell(const VKMCldUniCell& cell);
  bool IsChosen(const VKMCldUniCell& cell, int number, const VKMMathPoint& point) const;
  /// From the point to its projection; nothing when it has none that counts.
  std::optional<VKMMathVector> Project(const VKMMathPoint& point);
  bool IsHitActive() const;
  bool IsBehindTarget(const VKMMathVector& toTarget);
  /// Whether the projector's normal at the hit is to be read backwards, and whether it is to be
  /// read at all.
  std::optional<bool> IsHitNormalInwards();
  /// Reads the orientation of the meshes of the target body that holds the mesh, or of the mesh
  /// alone when no target body holds it.
  void OrientTargetOf(const VKMCldPolygon& mesh);

  const VKMCldTopDistAnalysisOper& _settings;
  VKMCldProjectionOper& _projector;
  /// For each target mesh met, and each triangle, whether its normal in the store's orientation
  /// points into the matter of its body; nothing for a mesh that cannot be oriented.
  std::map<const VKMCldUniCell*, std::optional<std::vector<bool>>> _inwards;
  vkm::ScopedGeometry<VKMCldBody> _result;
  Tally _tally;
};

void VKMCldTopDistAnalysisOper::Measurement::MeasureBody(VKMCldBody& source) {
  source.ResetStatuses(kKeptStatus);
  if (VKMGeoFactory* const factory = source.GetFactory(); factory && !_result) {
    _result = vkm::ScopedGeometry(factory, factory->CreateCldBody(&source));
  }
  if (!_result) return;

  if (_settings._sampling > 0) {
    const std::vector<int> numbers = source.GetPointNumbers();
    const std::vector<int> isKept = Thin(source, _settings._sampling);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      if (!isKept[i]) source.SetStatusByNumber(numbers[i], kThinnedStatus);
    }
  }
  for (const VKMCldUniCell* const cell : source.GetUniCells()) MeasureCell(*cell);
}

void VKMCldTopDistAnalysisOper::Measurement::MeasureCell(const VKMCldUniCell& cell) {
  if (cell.GetValidPointCount() == 0) return;
  _tally.AddListed(cell.GetValidPointCount());
  VKMGeoFactory* const factory = _result->GetFactory();
  vkm::ScopedGeometry vectors(factory, factory->CreateCldVectors(_result.Get()), VKMRemoval::Alone);
  if (!vectors) return;
  vectors->BindTo(&cell);

  const bool isMesh = cell.IsATypeOf(VKMCldPolygon::kType);
  for (const int position : isMesh ? cell.GetActivePositions() : cell.GetPositions()) {
    const int number = cell.GetPointNumberAt(position);
    const VKMMathPoint point = cell.GetPointByNumber(number);
    if (!IsChosen(cell, number, point)) continue;
    const std::optional<VKMMathVector> toTarget = Project(point);
    if (!toTarget) continue;

    const double length = toTarget->Norm();
    const bool isOnTarget = length < kSmallestDistance;
    if (!isOnTarget && _settings._threshold > 0 && length > _settings._threshold) continue;
    const double distance = isOnTarget ? 0.0 : IsBehindTarget(*toTarget) ? -length : length;
    const int entry = vectors->AddVectorByNumber(
        number, isOnTarget ? VKMMathVectorf() : VKMMathVectorf(*toTarget), distance >= 0);
    _tally.Add(distance, length, {vectors.Get(), entry});
  }
  if (vectors->GetPointCount() > 0) _result->AddCell(vectors.Keep());
}

bool VKMCldTopDistAnalysisOper::Measurement::IsChosen(const VKMCldUniCell& cell, int number,
                                                      const VKMMathPoint& point) const {
  if (_settings._sampling > 0 && cell.GetStatusByNumber(number) == kThinnedStatus) return false;
  return !_settings._classifier || _settings._classifier->Classify(point.ToArray().data());
}

std::optional<VKMMathVector> VKMCldTopDistAnalysisOper::Measurement::Project(
    const VKMMathPoint& point) {
  if (!_projector.Run(point)) return std::nullopt;
  VKMMathPoint foot;
  const bool isOrthogonal =
      _projector.GetResult(foot, _settings._type) == VKMCldProjectionOper::kOrthogonal;
  if (_settings._onlyOrthogonal && !(isOrthogonal && IsHitActive())) return std::nullopt;
  // Interpolated and cubic points come without a normal. Asking for the point on the mesh as
  // well leaves the projector with the mesh's normal there, which `IsBehindTarget` reads.
  if (VKMMathVector normal; !_projector.GetNormal(normal)) {
    VKMMathPoint onMesh;
    _projector.GetResult(onMesh, VKMCldProjectionOper::kOnMesh);
  }
  return foot - point;
}

// A caller's operator may still search triangles that have become inactive since it was loaded.
bool VKMCldTopDistAnalysisOper::Measurement::IsHitActive() const {
  int triangle = 0;
  VKMCldUniCell* cell = nullptr;
  _projector.GetInfos(nullptr, &triangle, &cell, nullptr);
  return !cell->IsATypeOf(VKMCldPolygon::kType) ||
         static_cast<const VKMCldPolygon*>(cell)->IsTriangleActive(triangle);
}

bool VKMCldTopDistAnalysisOper::Measurement::IsBehindTarget(const VKMMathVector& toTarget) {
  VKMMathVector normal;
  if (_settings._absolute || !_projector.GetNormal(normal)) return false;
  const std::optional<bool> isInwards = IsHitNormalInwards();
  return isInwards && (Dot(toTarget, normal) > 0) != *isInwards;
}

std::optional<bool> VKMCldTopDistAnalysisOper::Measurement::IsHitNormalInwards() {
  int triangle = 0;
  VKMCldUniCell* cell = nullptr;
  _projector.GetInfos(nullptr, &triangle, &cell, nullptr);
  if (!cell || !cell->IsATypeOf(VKMCldPolygon::kType)) return false;
  if (!_inwards.contains(cell)) OrientTargetOf(*static_cast<const VKMCldPolygon*>(cell));
  const std::optional<std::vector<bool>>& isInwards = _inwards.at(cell);
  if (!isInwards) return std::nullopt;
  return triangle >= 0 && triangle < std::ssize(*isInwards) && (*isInwards)[triangle];
}

void VKMCldTopDistAnalysisOper::Measurement::OrientTargetOf(const VKMCldPolygon& mesh) {
  // The meshes of one target body bound one solid: a cavity may be a mesh of its own.
  std::vector<const VKMCldPolygon*> meshes = {&mesh};
  for (VKMGeometry* const target : _settings._targets) {
    auto* const body = dynamic_cast<VKMCldBody*>(target);
    if (!body) continue;
    const std::vector<VKMCldPolygon*> ofBody = body->GetMeshes();
    if (std::ranges::find(ofBody, &mesh) == ofBody.end()) continue;
    meshes.assign(ofBody.begin(), ofBody.end());
    break;
  }
  std::vector<const vkm::TriangleStore*> stores;
  for (const VKMCldPolygon* const each : meshes) stores.push_back(&each->GetTriangleStore());
  std::vector<std::optional<std::vector<bool>>> inwards = vkm::InwardTriangles(stores);
  for (std::size_t each = 0; each < meshes.size(); ++each) {
    _inwards.insert_or_assign(meshes[each], std::move(inwards[each]));
  }
}

VKMCldBody* VKMCldTopDistAnalysisOper::Measurement::Finish(VKMCldDistAnalysisRes& statistics) {
  if (_tally.IsEmpty()) return nullptr;
  statistics = _tally.Statistics();
  for (VKMCldVectors* const cell : _result->GetCellsOf<VKMCldVectors>()) _tally.MarkExtremes(*cell);
  return _result.Keep();
}

VKMCldTopDistAnalysisOper::VKMCldTopDistAnalysisOper() = default;
VKMCldTopDistAnalysisOper::VKMCldTopDistAnalysisOper(const VKMCldTopDistAnalysisOper&) = default;
VKMCldTopDistAnalysisOper& VKMCldTopDistAnalysisOper::operator=(const VKMCldTopDistAnalysisOper&) =
    default;

// `GetTessel` hands the source points out, so they outlive the operator.
VKMCldTopDistAnalysisOper::~VKMCldTopDistAnalysisOper() {
  if (_sourcePoints.use_count() == 1) _sourcePoints->Keep();
}

HRESULT VKMCldTopDistAnalysisOper::SetListSources(const VKMListPtrVKMGeometry& sources) {
  _sources.RemoveAll();
  _tessellations.RemoveAll();
  _sourcePoints = std::make_shared<PointBody>();
  const auto addMade = [this](VKMCldBody* made) {
    if (!made) return;
    _sources.Append(made);
    _tessellations.Append(made);
  };
  for (VKMGeometry* const geometry : sources) {
    auto* const body = dynamic_cast<VKMBody*>(geometry);
    if (dynamic_cast<VKMCldBody*>(geometry)) {
      _sources.Append(geometry);
    } else if (body && body->GetDimension() == 0) {
      _sourcePoints->AppendVertices(*body);
    } else if (body && body->GetDimension() > 0) {
      addMade(TessellateBody(*body, _step));
    }
  }
  addMade(_sourcePoints->Get());
  return _sources.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT VKMCldTopDistAnalysisOper::SetListTargets(const VKMListPtrVKMGeometry& targets) {
  _targets.RemoveAll();
  _targetPoints = std::make_shared<PointBody>();
  for (VKMGeometry* const geometry : targets) {
    const auto* const body = dynamic_cast<VKMBody*>(geometry);
    if (body && body->GetDimension() == 0) {
      _targetPoints->AppendVertices(*body);
    } else if (body || dynamic_cast<VKMCldBody*>(geometry)) {
      _targets.Append(geometry);
    }
  }
  if (_targetPoints->Get()) _targets.Append(_targetPoints->Get());
  return _targets.IsEmpty() ? E_FAIL : S_OK;
}

HRESULT VKMCldTopDistAnalysisOper::Compute() {
  _statistics.Init();
  _result = nullptr;
  if (_sources.IsEmpty()) return E_FAIL;

  std::optional<VKMCldProjectionOper> own;
  if (!_projector) {
    own.emplace();
    own->SetParameters(true, true, 0.0, std::max(kSmallestAccuracy, _accuracy));
    if (!_toNearest) {
      own->SetProjectionMode(VKMCldProjectionOper::kAlongDirection);
      own->SetProjectionDirection(_direction);
    }
    if (!own->LoadTargets(_targets, !_onlyOrthogonal)) return E_FAIL;
  }

  Measurement measurement(*this, own ? *own : *_projector);
  for (VKMGeometry* const source : _sources) {
    measurement.MeasureBody(*static_cast<VKMCldBody*>(source));
  }
  _result = measurement.Finish(_statistics);
  return _result ? S_OK : E_FAIL;
}

VKMCldBody* VKMCldTopDistAnalysisOper::GetResult(VKMCldDistAnalysisRes& statistics) const {
  statistics = _statistics;
  return _result;
}
