#include "platform/meshops/detection/VKMPolyDetectPrimitivesInCloud.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

#include "platform/math/NearestPoints.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathBox.h"
#include "platform/meshops/cgal/ShapeConsensus.h"
#include "platform/meshops/recognition/LocalEstimates.h"
#include "platform/meshops/recognition/internal/Sampling.h"
#include "platform/poly/OwnOrder.h"

namespace {

using Form = VKMPolyGeometricForm;
using Points = std::vector<VKMMathPoint>;

constexpr int kNeighbourCount = 16;
constexpr int kFewestPoints = 10;
constexpr int kPointsPerLeastPoint = 100;
constexpr double kLargestRadiusInDiagonals = 10;
/// Between a point's normal and its form's: about 25 degrees.
constexpr double kLeastCosine = 0.9;
/// Candidates are built on estimated normals, so they miss even exact points by some share of the
/// reach of a neighbourhood.
constexpr double kCandidateErrorInReaches = 0.1;
constexpr std::size_t kFitSampleSize = 400;
constexpr int kTrimmingPasses = 4;
constexpr double kOutlierInMedians = 3;
/// A richer kind of form must divide the error by this, and gain this share of the tolerance.
constexpr double kRicherKindGain = 1.1;
constexpr double kNegligibleError = 0.02;
constexpr int kMostGrowthPasses = 6;
constexpr int kRimRings = 2;
constexpr int kBorderPasses = 4;
constexpr int kNoOwner = -1;
/// Marks of the points of a round form while it is cut into flat pieces.
constexpr int kSetAside = -2;
constexpr int kVisited = -3;
constexpr int kPiecePasses = 3;
/// The share of a round form's points that its flat pieces must hold to take its place.
constexpr double kCoveredShare = 0.75;
constexpr int kMostJoiningPasses = 4;
/// Each of two parts of a face, settled on the points nearest it, fits them a little more closely
/// than the whole face fits all: by this share of the tolerance, the whole may miss more.
constexpr double kJoiningSlack = 0.1;
/// A point bends away from its plane where the mean offset of its neighbours on the plane passes
/// this many times the scatter of that mean.
constexpr double kBendInScatters = 4;
/// The plane is fitted again this many times without the points that bend off it.
constexpr int kBendPasses = 5;
/// The scatter of a normal law from the median of its absolute values.
constexpr double kMedianToDeviation = 1.4826;
/// Below this share of the diagonal, two centroids are level along a direction.
constexpr double kLevelInDiagonals = 1e-9;
/// The consensus cells its space along its own axes, and a part's faces often lie square in the
/// part's own frame, whole faces on the walls of its cells. This fixed turn, that of the
/// quaternion (7, 3, -2, 4) of squared norm 78, takes them off those walls: no axis of the own
/// frame lies within 29 degrees of an axis of the cells (the largest entry of the matrix is
/// 68 / 78). Being applied in the own frame, it follows the points, not the world.
constexpr VKMMathTransformation kConsensusTilt(
    VKMMath3x3Matrix::FromRows({38, -68, -4}, {44, 28, -58}, {52, 26, 52}) * (1.0 / 78), {});

double Median(std::vector<double> values) {
  const auto middle = values.begin() + std::ssize(values) / 2;
  std::ranges::nth_element(values, middle);
  return *middle;
}

double Distance(const Form& form, const VKMMathPoint& point) {
  return std::abs(form.SignedDistance(point));
}

/// The fit of one kind to the points that are not far off it.
std::optional<vkm::FormFit> FitTrimmed(Form::Kind kind, const Points& points,
                                       std::span<const vkm::NormalSample> normals,
                                       double tolerance) {
  auto fit = vkm::FitForm(kind, points, {.normals = normals});
  for (int pass = 0; fit && pass < kTrimmingPasses; ++pass) {
    std::vector<double> distances;
    for (const VKMMathPoint& point : points) distances.push_back(Distance(fit->form, point));
    const double bound = std::max(tolerance, kOutlierInMedians * Median(distances));
    Points kept = points;
    const auto isFar = [&](const VKMMathPoint& point) {
      return Distance(fit->form, point) > bound;
    };
    if (std::erase_if(kept, isFar) == 0) break;
    fit = vkm::RefitForm(fit->form, kept);
  }
  return fit;
}

/// The root-mean-square distance, in which no point counts for more than the tolerance.
double CappedError(const Form& form, const Points& points, double tolerance) {
  double sum = 0;
  for (const VKMMathPoint& point : points) {
    sum += vkm::Square(std::min(Distance(form, point), tolerance));
  }
  return std::sqrt(sum / static_cast<double>(points.size()));
}

/// Nothing for a plane.
std::optional<double> RadiusOf(const Form& form) {
  VKMMathPoint center, otherCenter;
  VKMMathVector axis;
  double radius = 0, otherRadius = 0;
  if (form.IsPlane()) return std::nullopt;
  if (form.IsCylinder()) form.GetCylinderParameters(center, axis, radius);
  if (form.IsSphere()) form.GetSphereParameters(center, radius);
  if (form.IsCone()) form.GetConeParameters(center, otherCenter, axis, radius, otherRadius);
  if (form.IsTorus()) form.GetTorusParameters(center, axis, otherRadius, radius);
  return radius;
}

/// Shares finite, distinct points out among forms.
class Detection {
public:
  /// `toFrame` takes the points into the frame in which the consensus runs.
  Detection(const Points& points, const VKMMathTransformation& toFrame, double tolerance,
            int leastPointCount)
      : _points(points),
        _toFrame(toFrame),
        _tolerance(tolerance),
        _leastPointCount(leastPointCount),
        _owners(points.size(), kNoOwner) {}

  void Run() {
    VKMMathBox box;
    for (const VKMMathPoint& point : _points) box.AddInside(point);
    _levelDistance = kLevelInDiagonals * box.GetDiagonal().Norm();
    FindNeighbours();
    for (std::vector<int>& seeds : Propose()) Claim(std::move(seeds));
    Settle();
    if (FreeBentBands()) Settle();
    for (int pass = 0; pass < kMostJoiningPasses; ++pass) {
      const bool dropped = DropExplainedForms();
      if (!MergeFormsThatAreOne() && !dropped) break;
      Regrow();
      Settle();
    }
  }

  const std::vector<Form>& Forms() const { return _forms; }
  /// The index of the point's form, or `kNoOwner`.
  int OwnerOf(int point) const { return _owners[point]; }

private:
  std::span<const int> NeighboursOf(std::size_t point) const {
    return std::span(_neighbours).subspan(point * _degree, _degree);
  }

  Points PointsAt(std::span<const int> indices) const {
    Points points;
    for (const int index : indices) points.push_back(_points[index]);
    return points;
  }

  void FindNeighbours() {
    const vkm::NearestPoints search{std::span<const VKMMathPoint>(_points)};
    _degree = std::min<std::size_t>(kNeighbourCount, _points.size());
    std::vector<double> reaches;
    for (std::size_t i = 0; i < _points.size(); ++i) {
      const auto nearest = search.Nearest(_points[i], kNeighbourCount);
      for (const auto& neighbour : nearest) _neighbours.push_back(neighbour.index);
      _neighbours.resize((i + 1) * _degree, static_cast<int>(i));
      reaches.push_back(nearest.back().distance);
      _normals.push_back(vkm::FindPrincipalAxes(PointsAt(NeighboursOf(i))).axes[2]);
    }
    _reach = Median(std::move(reaches));
  }

  std::vector<std::vector<int>> Propose() const {
    std::vector<std::array<double, 3>> points, normals;
    for (const VKMMathPoint& point : _points) points.push_back((_toFrame * point).ToArray());
    for (const VKMMathVector& normal : _normals) normals.push_back((_toFrame * normal).ToArray());
    auto proposals = vkm::FindShapesByConsensus(
        points, normals,
        {.tolerance = std::max(_tolerance, kCandidateErrorInReaches * _reach),
         .leastCosine = kLeastCosine,
         .gap = _reach,
         .leastPointCount = _leastPointCount});
    std::ranges::stable_sort(proposals, std::greater(), &std::vector<int>::size);
    return proposals;
  }

  /// The consensus cannot tell a cylinder from a slender cone, so the kind is chosen here.
  std::optional<Form> SimplestForm(const std::vector<int>& members) const {
    const std::vector<int> sample = vkm::EvenSubset(members, kFitSampleSize);
    const Points points = PointsAt(sample);
    std::vector<vkm::NormalSample> normals;
    for (const int index : sample) normals.push_back({_points[index], _normals[index]});

    std::optional<Form> best;
    double errorToBeat = VKMMathInfinite;
    for (const auto kind : {Form::Plane, Form::Sphere, Form::Cylinder, Form::Cone, Form::Torus}) {
      if (errorToBeat <= 0) break;
      const auto fit = FitTrimmed(kind, points, normals, _tolerance);
      if (!fit) continue;
      const double error = CappedError(fit->form, points, _tolerance);
      if (error >= errorToBeat) continue;
      best = fit->form;
      errorToBeat = error / kRicherKindGain - kNegligibleError * _tolerance;
    }
    return best;
  }

  /// Gives the next form the free points that agree with it and are connected to the seeds.
  std::vector<int> Flood(const Form& form, std::span<const int> seeds) {
    return Spread(form, seeds, kNoOwner, static_cast<int>(_forms.size()));
  }

  /// The points owned by `from` that lie within the tolerance of `form`, whose normals agree with
  /// it, and that are connected to the seeds through such points. Each is marked `mark` as it is
  /// reached.
  std::vector<int> Spread(const Form& form, std::span<const int> seeds, int from, int mark) {
    std::vector<int> reached;
    const auto offer = [&](int index) {
      if (_owners[index] != from || Distance(form, _points[index]) > _tolerance) return;
      if (std::abs(Dot(form.NormalAt(_points[index]), _normals[index])) < kLeastCosine) return;
      _owners[index] = mark;
      reached.push_back(index);
    };
    std::ranges::for_each(seeds, offer);
    for (std::size_t next = 0; next < reached.size(); ++next) {
      std::ranges::for_each(NeighboursOf(reached[next]), offer);
    }
    return reached;
  }

  /// Normals are unreliable along an edge. Left free, the points there would make forms of their
  /// own.
  void ClaimRim(const Form& form, std::vector<int> front) {
    for (int ring = 0; ring < kRimRings; ++ring) {
      for (const int member : std::exchange(front, {})) {
        for (const int index : NeighboursOf(member)) {
          if (_owners[index] != kNoOwner || Distance(form, _points[index]) > _tolerance) continue;
          _owners[index] = _owners[member];
          front.push_back(index);
        }
      }
    }
  }

  /// The points of a prism of few sides, or those along a crease, lie within the tolerance of a
  /// cylinder or a cone, which the consensus may find before the faces. Cut into flat pieces that
  /// each hold enough points, such a round form's points lie closer to the pieces than to it, and
  /// most of them are in a piece; the pieces then take its place. A true round form is not cut so:
  /// a piece of it is as wide as its bending allows within the tolerance, and a form of its kind
  /// fitted to that piece alone fits it closer than the piece's plane.
  bool TakeAsPlanes(const Form& round, const std::vector<int>& members) {
    const int owner = static_cast<int>(_forms.size());
    std::vector<std::vector<int>> pieces;
    std::vector<Form> planes;
    std::vector<int> scrap;
    for (const int start : members) {
      if (_owners[start] != owner) continue;
      std::vector<int> piece;
      for (const int index : NeighboursOf(start)) {
        if (_owners[index] == owner) piece.push_back(index);
      }
      std::optional<Form> plane;
      for (int pass = 0; pass < kPiecePasses && std::ssize(piece) >= kFewestPoints; ++pass) {
        std::vector<vkm::NormalSample> normals;
        for (const int index : piece) normals.push_back({_points[index], _normals[index]});
        const auto fit = FitTrimmed(Form::Plane, PointsAt(piece), normals, _tolerance);
        if (!fit) break;
        plane = fit->form;
        piece = GrowWithin(*plane, owner, start);
      }
      if (!plane || std::ssize(piece) < _leastPointCount) {
        for (const int index : piece.empty() ? std::vector<int>{start} : piece) {
          _owners[index] = kSetAside;
          scrap.push_back(index);
        }
        continue;
      }
      for (const int index : piece) _owners[index] = kSetAside;
      pieces.push_back(std::move(piece));
      planes.push_back(*plane);
    }
    // A piece is flat where a form of the round kind, fitted to its points alone, does not beat
    // its plane as a richer kind must: on a round surface a piece is as wide as its sagitta allows
    // within the tolerance, and the round kind fits it closer. The flat pieces, which have more to
    // fit with, must then beat the round form on their own points in the same way.
    const double margin = kNegligibleError * _tolerance;
    double squaredError = 0, squaredRoundError = 0;
    std::size_t covered = 0;
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      const Points points = PointsAt(pieces[piece]);
      const double planeError = CappedError(planes[piece], points, _tolerance);
      const auto local = vkm::RefitForm(round, points);
      if (local &&
          CappedError(local->form, points, _tolerance) < planeError / kRicherKindGain - margin) {
        scrap.insert(scrap.end(), pieces[piece].begin(), pieces[piece].end());
        pieces[piece].clear();
        continue;
      }
      squaredError += vkm::Square(planeError) * points.size();
      squaredRoundError += vkm::Square(CappedError(round, points, _tolerance)) * points.size();
      covered += points.size();
    }
    const bool flat = covered >= kCoveredShare * members.size() &&
                      std::sqrt(squaredError / covered) <=
                          std::sqrt(squaredRoundError / covered) / kRicherKindGain - margin;
    if (!flat) {
      for (const int index : members) _owners[index] = owner;
      return false;
    }
    Release(scrap);
    for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
      if (pieces[piece].empty()) continue;
      for (const int index : pieces[piece]) _owners[index] = static_cast<int>(_forms.size());
      ClaimRim(planes[piece], std::move(pieces[piece]));
      _forms.push_back(planes[piece]);
    }
    return true;
  }

  /// The points of `owner` connected to `start` within the tolerance of `plane`, whose normals
  /// agree with it.
  std::vector<int> GrowWithin(const Form& plane, int owner, int start) {
    std::vector<int> piece = Spread(plane, std::span(&start, 1), owner, kVisited);
    for (const int index : piece) _owners[index] = owner;
    return piece;
  }

  void Release(std::span<const int> members) {
    for (const int index : members) _owners[index] = kNoOwner;
  }

  /// The growth takes in the other proposals on the same surface, which then come to nothing.
  void Claim(std::vector<int> members) {
    std::erase_if(members, [&](int index) { return _owners[index] != kNoOwner; });
    for (int pass = 0; std::ssize(members) >= kFewestPoints; ++pass) {
      const std::optional<Form> form = SimplestForm(members);
      if (!form) return;
      const std::size_t count = members.size();
      members = Flood(*form, members);
      if (members.size() <= count || pass + 1 == kMostGrowthPasses) {
        if (std::ssize(members) < _leastPointCount) return Release(members);
        if (!form->IsPlane() && TakeAsPlanes(*form, members)) return;
        ClaimRim(*form, std::move(members));
        _forms.push_back(*form);
        return;
      }
      Release(members);
    }
  }

  /// The first form to reach a join overruns it: each point goes to the nearest form among those of
  /// its neighbours.
  ///
  /// A point on a crease lies on two forms, and rounding alone makes either the nearer: forms
  /// within `_levelDistance` of the nearest count as equally near, and of them the first form found
  /// takes the point, in whatever order the neighbours come.
  void SettleBorders() {
    std::vector<int> owners(_points.size(), kNoOwner);
    std::vector<std::pair<int, double>> near;
    for (std::size_t i = 0; i < _points.size(); ++i) {
      near.clear();
      double least = _tolerance;
      for (const int neighbour : NeighboursOf(i)) {
        const int owner = _owners[neighbour];
        const auto isSeen = [&](const auto& entry) { return entry.first == owner; };
        if (owner == kNoOwner || std::ranges::any_of(near, isSeen)) continue;
        const double distance = Distance(_forms[owner], _points[i]);
        near.emplace_back(owner, distance);
        least = std::min(least, distance);
      }
      for (const auto& [owner, distance] : near) {
        if (distance > std::min(_tolerance, least + _levelDistance)) continue;
        if (owners[i] == kNoOwner || owner < owners[i]) owners[i] = owner;
      }
    }
    _owners = std::move(owners);
  }

  void Settle() {
    for (int pass = 0; pass < kBorderPasses; ++pass) SettleBorders();
    Refit();
  }

  std::vector<std::vector<int>> MembersOfEachForm() const {
    std::vector<std::vector<int>> members(_forms.size());
    for (std::size_t i = 0; i < _points.size(); ++i) {
      if (_owners[i] != kNoOwner) members[_owners[i]].push_back(static_cast<int>(i));
    }
    return members;
  }

  /// The forms that own a neighbour of one of `members`, other than `form`, in increasing order.
  std::vector<int> FormsBeside(int form, std::span<const int> members) const {
    std::vector<int> beside;
    for (const int member : members) {
      for (const int neighbour : NeighboursOf(member)) {
        const int owner = _owners[neighbour];
        if (owner != kNoOwner && owner != form) beside.push_back(owner);
      }
    }
    std::ranges::sort(beside);
    beside.erase(std::unique(beside.begin(), beside.end()), beside.end());
    return beside;
  }

  /// Drops the forms and renumbers the others in the same order; their points become free.
  void Remove(const std::vector<bool>& removed) {
    std::vector<int> newNumber(_forms.size(), kNoOwner);
    std::vector<Form> kept;
    for (std::size_t form = 0; form < _forms.size(); ++form) {
      if (removed[form]) continue;
      newNumber[form] = static_cast<int>(kept.size());
      kept.push_back(_forms[form]);
    }
    for (int& owner : _owners) {
      if (owner != kNoOwner) owner = newNumber[owner];
    }
    _forms = std::move(kept);
  }

  /// Along a crease, where two faces meet, the points of both lie near some thin cylinder, cone or
  /// torus, which may then be accepted before the faces are. Such a round form explains nothing
  /// that the forms beside it do not: its points beyond the tolerance of all of them are too few
  /// to make a form of their own, and it does not stand apart from them. A fillet keeps the points
  /// of its middle, which lie off both faces, or bends away from them where they do not.
  bool DropExplainedForms() {
    const std::vector<std::vector<int>> members = MembersOfEachForm();
    std::vector<bool> removed(_forms.size(), false);
    bool any = false;
    for (std::size_t form = 0; form < _forms.size(); ++form) {
      if (_forms[form].IsPlane() || members[form].empty()) continue;
      const std::vector<int> beside = FormsBeside(static_cast<int>(form), members[form]);
      std::ptrdiff_t ownOnly = 0;
      for (const int member : members[form]) {
        ownOnly += std::ranges::none_of(beside, [&](int other) {
          return !removed[other] && Distance(_forms[other], _points[member]) <= _tolerance;
        });
      }
      if (ownOnly >= _leastPointCount || StandsApart(form, members[form], beside, removed)) {
        continue;
      }
      removed[form] = any = true;
    }
    if (any) Remove(removed);
    return any;
  }

  /// Whether the round form is a surface of its own beside the forms next to it. Each of its
  /// points measures against the nearest of them, and they must be nearest to two forms or more.
  /// Where two faces meet at a crease, a thin round form along it fits its points no better than
  /// the faces do; a fillet whose whole width lies within the tolerance of its faces fits them by
  /// its bending, which the faces miss. Being settled on the points nearest it, any form fits its
  /// own a little more closely than the others do, noise and all: so its points must also bend away
  /// from those forms with their neighbours, in bands of the least point count.
  bool StandsApart(std::size_t form, const std::vector<int>& members,
                   const std::vector<int>& beside, const std::vector<bool>& removed) const {
    std::vector<int> nearestOf(_points.size(), kNoOwner);
    double squaredBeside = 0;
    for (const int member : members) {
      double nearest = VKMMathInfinite;
      for (const int other : beside) {
        if (removed[other]) continue;
        const double distance = Distance(_forms[other], _points[member]);
        if (distance < nearest) nearest = distance, nearestOf[member] = other;
      }
      squaredBeside += vkm::Square(std::min(nearest, _tolerance));
    }
    const double besideError = std::sqrt(squaredBeside / static_cast<double>(members.size()));
    // A fillet joins two forms; a bend within one face, beside nothing else, is that face's own.
    std::vector<int> nearestForms;
    for (const int member : members) {
      if (nearestOf[member] != kNoOwner) nearestForms.push_back(nearestOf[member]);
    }
    std::ranges::sort(nearestForms);
    nearestForms.erase(std::ranges::unique(nearestForms).begin(), nearestForms.end());
    if (nearestForms.size() < 2) return false;
    if (CappedError(_forms[form], PointsAt(members), _tolerance) >=
        besideError / kRicherKindGain - kNegligibleError * _tolerance) {
      return false;
    }
    std::vector<char> bent(_points.size(), 0);
    MarkBent(
        static_cast<int>(form), members,
        [&](int point) -> const Form* {
          return nearestOf[point] == kNoOwner ? nullptr : &_forms[nearestOf[point]];
        },
        bent);
    return std::ranges::count_if(members, [&](int member) { return bent[member] != 0; }) >=
           _leastPointCount;
  }

  /// Marks each point of `members`, owned by `owner`, by the side of its reference form to which
  /// it bends with its neighbours among `members`, or 0. A point's neighbours are measured against
  /// the point's own reference.
  template <class Reference>
  void MarkBent(int owner, const std::vector<int>& members, const Reference& referenceOf,
                std::vector<char>& bent) const {
    std::vector<double> means, scatters;
    std::vector<int> counts;
    for (const int member : members) {
      const Form* reference = referenceOf(member);
      double sum = 0;
      int count = 0;
      for (const int neighbour : NeighboursOf(member)) {
        if (reference == nullptr || _owners[neighbour] != owner) continue;
        sum += reference->SignedDistance(_points[neighbour]);
        ++count;
      }
      means.push_back(count > 0 ? sum / count : 0);
      counts.push_back(std::max(count, 1));
      scatters.push_back(
          reference ? std::abs(reference->SignedDistance(_points[member]) - means.back()) : 0);
    }
    const double deviation = kMedianToDeviation * Median(scatters);
    for (std::size_t k = 0; k < means.size(); ++k) {
      const double bound = std::max(kBendInScatters * deviation / std::sqrt(counts[k]),
                                    kNegligibleError * _tolerance);
      bent[members[k]] = std::abs(means[k]) <= bound ? 0 : means[k] > 0 ? 1 : -1;
    }
  }

  /// A plane may hold, within the tolerance, a strip of a round surface beside it: a fillet of a
  /// few tolerances' radius lies wholly within the tolerance of its faces, which then take it. The
  /// strip shows in the pattern of the offsets, not in their size: across it the points lie off the
  /// plane on one side, each with its neighbours, where on a flat face they scatter about it. Such
  /// connected bands, of the least point count or more, are freed and proposed again; a round form
  /// that claims one keeps it, and a plane gives it back to the forms beside it. Answers whether a
  /// round form was found.
  bool FreeBentBands() {
    const std::vector<std::vector<int>> members = MembersOfEachForm();
    std::vector<char> bent(_points.size(), 0);
    for (std::size_t form = 0; form < _forms.size(); ++form) {
      if (!_forms[form].IsPlane() || members[form].empty()) continue;
      // The strip tilts the plane fitted to all the points; fitted again without it, the plane
      // shows the strip whole.
      Form plane = _forms[form];
      for (int pass = 0; pass < kBendPasses; ++pass) {
        MarkBent(
            static_cast<int>(form), members[form], [&](int) { return &plane; }, bent);
        Points flat;
        for (const int member : members[form]) {
          if (bent[member] == 0) flat.push_back(_points[member]);
        }
        const auto fit = vkm::RefitForm(plane, flat);
        if (!fit) break;
        plane = fit->form;
      }
      MarkBent(
          static_cast<int>(form), members[form], [&](int) { return &plane; }, bent);
    }
    // The bands, each of points of one plane bending to one side.
    std::vector<int> freed;
    std::vector<char> seen(_points.size(), 0);
    for (std::size_t start = 0; start < _points.size(); ++start) {
      if (bent[start] == 0 || seen[start]) continue;
      std::vector<int> band{static_cast<int>(start)};
      seen[start] = 1;
      for (std::size_t next = 0; next < band.size(); ++next) {
        for (const int neighbour : NeighboursOf(band[next])) {
          if (seen[neighbour] || bent[neighbour] != bent[start] ||
              _owners[neighbour] != _owners[start]) {
            continue;
          }
          seen[neighbour] = 1;
          band.push_back(neighbour);
        }
      }
      if (std::ssize(band) >= _leastPointCount) freed.insert(freed.end(), band.begin(), band.end());
    }
    if (freed.empty()) return false;
    std::vector<int> formerOwner(_points.size(), kNoOwner);
    for (const int index : freed) formerOwner[index] = std::exchange(_owners[index], kNoOwner);
    // The freed points, in connected sets across planes, the largest first.
    std::vector<std::vector<int>> groups;
    for (const int start : freed) {
      if (seen[start] != 1) continue;
      std::vector<int> group{start};
      seen[start] = 2;
      for (std::size_t next = 0; next < group.size(); ++next) {
        for (const int neighbour : NeighboursOf(group[next])) {
          if (seen[neighbour] != 1 || _owners[neighbour] != kNoOwner) continue;
          seen[neighbour] = 2;
          group.push_back(neighbour);
        }
      }
      std::ranges::sort(group);
      groups.push_back(std::move(group));
    }
    std::ranges::stable_sort(groups, std::greater(), &std::vector<int>::size);
    bool found = false;
    for (std::vector<int>& group : groups) {
      const std::size_t formCount = _forms.size();
      if (JoinsForms(group, formerOwner)) Claim(group);
      const bool round =
          std::all_of(_forms.begin() + static_cast<std::ptrdiff_t>(formCount), _forms.end(),
                      [](const Form& form) { return !form.IsPlane(); });
      if (round && _forms.size() > formCount) {
        found = true;
        continue;
      }
      for (int& owner : _owners) {
        if (owner >= static_cast<int>(formCount)) owner = kNoOwner;
      }
      _forms.resize(formCount);
    }
    for (const int index : freed) {
      if (_owners[index] == kNoOwner) _owners[index] = formerOwner[index];
    }
    return found;
  }

  /// Whether the points of `group`, under the owners they had, and their neighbours belong to two
  /// forms or more: a fillet joins its faces, where a bend within one face is that face's own.
  bool JoinsForms(const std::vector<int>& group, const std::vector<int>& formerOwner) const {
    const int first = formerOwner[group.front()];
    for (const int member : group) {
      if (formerOwner[member] != first) return true;
      for (const int neighbour : NeighboursOf(member)) {
        const int owner = _owners[neighbour];
        if (owner != kNoOwner && owner != first) return true;
      }
    }
    return false;
  }

  /// Two forms of one kind, side by side, are one surface when a form fitted to all their points
  /// keeps them nearly as close as each kept its own: a face that the consensus proposed in parts.
  bool MergeFormsThatAreOne() {
    std::vector<std::vector<int>> members = MembersOfEachForm();
    std::vector<bool> removed(_forms.size(), false);
    bool any = false;
    for (std::size_t form = 0; form < _forms.size(); ++form) {
      if (removed[form]) continue;
      for (const int other : FormsBeside(static_cast<int>(form), members[form])) {
        if (removed[other] || _forms[other].GetType() != _forms[form].GetType()) continue;
        std::vector<int> both = members[form];
        both.insert(both.end(), members[other].begin(), members[other].end());
        const Points points = PointsAt(both);
        const auto fit = vkm::RefitForm(_forms[form], points);
        if (!fit) continue;
        const double ownError =
            std::max(CappedError(_forms[form], PointsAt(members[form]), _tolerance),
                     CappedError(_forms[other], PointsAt(members[other]), _tolerance));
        if (CappedError(fit->form, points, _tolerance) >
            kRicherKindGain * ownError + kJoiningSlack * _tolerance) {
          continue;
        }
        _forms[form] = fit->form;
        for (const int member : members[other]) _owners[member] = static_cast<int>(form);
        members[form] = std::move(both);
        members[other].clear();
        removed[other] = any = true;
      }
    }
    if (any) Remove(removed);
    return any;
  }

  /// Every form, the largest first, takes the free points that agree with it and are connected to
  /// its own.
  void Regrow() {
    std::vector<std::vector<int>> members = MembersOfEachForm();
    std::vector<int> order(_forms.size());
    for (std::size_t form = 0; form < order.size(); ++form) order[form] = static_cast<int>(form);
    std::ranges::stable_sort(order, std::greater(), [&](int form) { return members[form].size(); });
    for (const int form : order) {
      std::vector<int> grown = members[form];
      const auto offer = [&](int index) {
        if (_owners[index] != kNoOwner || Distance(_forms[form], _points[index]) > _tolerance)
          return;
        _owners[index] = form;
        grown.push_back(index);
      };
      for (std::size_t next = 0; next < grown.size(); ++next) {
        std::ranges::for_each(NeighboursOf(grown[next]), offer);
      }
    }
  }

  void Refit() {
    std::vector<Points> members(_forms.size());
    for (std::size_t i = 0; i < _points.size(); ++i) {
      if (_owners[i] != kNoOwner) members[_owners[i]].push_back(_points[i]);
    }
    for (std::size_t owner = 0; owner < _forms.size(); ++owner) {
      if (const auto fit = vkm::RefitForm(_forms[owner], members[owner])) _forms[owner] = fit->form;
    }
    SettleBorders();
  }

  const Points& _points;
  VKMMathTransformation _toFrame;
  double _tolerance;
  int _leastPointCount;
  std::size_t _degree = 0;
  std::vector<int> _neighbours;  // `_degree` for each point, itself among them
  std::vector<VKMMathVector> _normals;
  double _reach = 0;  // of a typical neighbourhood
  double _levelDistance = 0;
  std::vector<int> _owners;
  std::vector<Form> _forms;
};

/// A plane's normal and the axis of a cylinder or a torus have no sense of their own. Each is
/// taken to point from the centroid of the cloud towards that of the form's points, so that it
/// follows the points and not the world's axes: the plane of a face of a solid then faces out.
/// Where the two centroids lie level along it, the side to which the cloud leans (the sign of its
/// third moment) decides. Heights within `kLevelInDiagonals` of the diagonal are rounding, so a
/// cloud whose points lie no further off than that, as one exact plane, leans to neither side:
/// then, as for a cloud that leans alike both ways, nothing in the points tells the sense, and the
/// fitted one is kept.
Form Sensed(const Form& form, const Points& members, const Points& cloud,
            const VKMMathPoint& cloudCenter, double diagonal) {
  VKMMathPoint point;
  VKMMathVector direction;
  double radius = 0, otherRadius = 0;
  if (form.IsPlane()) form.GetPlaneParameters(point, direction);
  if (form.IsCylinder()) form.GetCylinderParameters(point, direction, radius);
  if (form.IsTorus()) form.GetTorusParameters(point, direction, radius, otherRadius);
  if (direction.IsZero() || members.empty()) return form;

  VKMMathVector offset;
  for (const VKMMathPoint& member : members) offset += member - cloudCenter;
  const double lead = Dot(offset, direction) / static_cast<double>(members.size());
  const double level = kLevelInDiagonals * diagonal;
  double sense = std::abs(lead) > level ? lead : 0;
  if (sense == 0) {
    double moment = 0, size = 0;
    for (const VKMMathPoint& other : cloud) {
      const double height = Dot(other - cloudCenter, direction);
      moment += height * height * height;
      size += std::abs(height * height * height);
    }
    const double rounding = static_cast<double>(cloud.size()) * level * level * level;
    if (std::abs(moment) > kLevelInDiagonals * size + rounding) sense = moment;
  }
  if (sense >= 0) return form;

  Form sensed = form;
  if (form.IsPlane()) sensed.SetPlane(point, -direction);
  if (form.IsCylinder()) sensed.SetCylinder(point, -direction, radius);
  if (form.IsTorus()) sensed.SetTorus(point, -direction, radius, otherRadius);
  return sensed;
}

Points Moved(Points points, const VKMMathTransformation& motion) {
  for (VKMMathPoint& point : points) point = motion * point;
  return points;
}

Points SortedDistinctFinite(Points points) {
  std::erase_if(points, [](const VKMMathPoint& point) { return !point.IsFinite(); });
  std::sort(points.begin(), points.end());
  points.erase(std::unique(points.begin(), points.end()), points.end());
  return points;
}

}  // namespace

VKMPolyDetectPrimitivesInCloud::VKMPolyDetectPrimitivesInCloud(int count, const double* xyz) {
  for (std::ptrdiff_t i = 0; xyz && i < count; ++i) _points.emplace_back(xyz + 3 * i);
}

int VKMPolyDetectPrimitivesInCloud::Run() {
  _primitives.clear();
  _unaffected.clear();
  if (_points.empty()) return 1;

  // The consensus samples its candidates by their order and cells its space along its axes, so
  // the points go to it in the order of their places in their own frame: a turned, moved or
  // reordered cloud then gives the same proposals.
  const Points sorted = SortedDistinctFinite(_points);
  const vkm::OwnFrame frame = vkm::FindOwnFrame(sorted);
  const std::vector<int> order = vkm::OrderPointsByPlace(Moved(sorted, frame.fromWorld));
  Points distinct;
  std::vector<int> rankOf(sorted.size());
  for (const int index : order) {
    rankOf[index] = static_cast<int>(distinct.size());
    distinct.push_back(sorted[index]);
  }
  const double tolerance =
      _tolerance > 0 ? _tolerance : vkm::ToleranceForNoise(vkm::EstimateNoise(distinct));
  const int leastPointCount =
      std::max(kFewestPoints, _leastPointCount > 0
                                  ? _leastPointCount
                                  : static_cast<int>(distinct.size()) / kPointsPerLeastPoint);
  Detection detection(distinct, kConsensusTilt * frame.fromWorld, tolerance, leastPointCount);
  if (std::ssize(distinct) >= leastPointCount) detection.Run();

  std::vector<std::vector<int>> contents(detection.Forms().size());
  VKMMathBox box;
  for (int number = 1; number <= std::ssize(_points); ++number) {
    const VKMMathPoint& point = _points[number - 1];
    int owner = kNoOwner;
    if (point.IsFinite()) {
      box.AddInside(point);
      const auto place = std::lower_bound(sorted.begin(), sorted.end(), point);
      owner = detection.OwnerOf(rankOf[place - sorted.begin()]);
    }
    (owner == kNoOwner ? _unaffected : contents[owner]).push_back(number);
  }

  const VKMMathPoint cloudCenter = frame.toWorld * VKMMathPoint();
  const double minRadius = _minRadius > 0 ? _minRadius : tolerance;
  const double maxRadius =
      _maxRadius > 0 ? _maxRadius : kLargestRadiusInDiagonals * box.GetDiagonal().Norm();
  for (std::size_t owner = 0; owner < contents.size(); ++owner) {
    const Form& form = detection.Forms()[owner];
    std::vector<int>& content = contents[owner];
    const auto radius = RadiusOf(form);
    if (std::ssize(content) < leastPointCount ||
        (radius && (*radius < minRadius || *radius > maxRadius))) {
      _unaffected.insert(_unaffected.end(), content.begin(), content.end());
      continue;
    }
    Points points;
    for (const int number : content) points.push_back(_points[number - 1]);
    const Form sensed = Sensed(form, points, distinct, cloudCenter, box.GetDiagonal().Norm());
    _primitives.push_back({vkm::MeasureForm(sensed, points), std::move(content)});
  }
  std::ranges::sort(_unaffected);
  std::ranges::stable_sort(_primitives, std::greater(),
                           [](const Primitive& primitive) { return primitive.content.size(); });
  return 0;
}

void VKMPolyDetectPrimitivesInCloud::GetMaxMeanDistance(int primitive, double& largest,
                                                        double& mean, double& rms) const {
  const vkm::FormFit& fit = At(primitive).fit;
  largest = fit.largestDistance;
  mean = fit.meanDistance;
  rms = fit.rmsDistance;
}

const VKMPolyDetectPrimitivesInCloud::Primitive& VKMPolyDetectPrimitivesInCloud::At(
    int primitive) const {
  static const Primitive kUnknown;
  return primitive >= 1 && primitive <= GetNbPrimitives() ? _primitives[primitive - 1] : kUnknown;
}
