/*
 * Times two registrations, ICP and the fast alignment, against the bare projections that they make
 * and against Open3D's point-to-point ICP. `Recording` notes the poses of a run, and
 * `ProjectAtEachPose` replays the projections at those poses, which gives the floor for the
 * registration's time. For the comparison with Open3D, `Task` moves a sampled figurine by a known
 * motion, so the error of a found pose can be measured. The peer's pose error then serves both as
 * the goal at which a timed run stops and as the divisor of the accuracy figures.
 */
#include <algorithm>
#include <numeric>

#include "VKMCldBestFitByICP.h"
#include "VKMCldFastAlignment.h"
#include "benchmarks/peers/PointRegistration.h"
#include "benchmarks/support/Targets.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathLine.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

IndexedMesh Landscape(int cells) {
  const auto height = [](double x, double y) { return 8 * std::sin(x / 9) * std::cos(y / 7); };
  return Moved(HeightFieldMesh(cells, cells, 100, 100, height), kSkewMotion);
}

/// Tells the pose of each projection pass, which the callback of the next step still sees.
template <class Registration>
class Recording : public Registration {
public:
  // Runs the registration once with the recording callback installed. The poses are appended and
  // never cleared, and the callback stays installed, so call this once for each object. Runs made
  // without it, as in the timed loops, record nothing.
  std::vector<VKMMathTransformation> Poses() {
    this->SetProgressTaskUI(this);
    // The lambda captures nothing and gets the object back through the context pointer, which must
    // therefore be set from a `Recording*`. Returning false lets the run go on.
    this->SetFuncIsInterrupted([](void* context, const int& step, const int&) -> unsigned char {
      auto& self = *static_cast<Recording*>(context);
      if (step > 2) self._poses.push_back(self._transformation);
      return false;
    });
    this->Run();
    // No later step follows the last pass, so its pose is added here.
    _poses.push_back(this->_transformation);
    return _poses;
  }

private:
  std::vector<VKMMathTransformation> _poses;
};

/// The same projections as the steps of a registration made, one after the other, each pass in
/// `order` (the scan's own by default).
void ProjectAtEachPose(benchmark::State& state, const VKMListPtrVKMGeometry& targets,
                       const std::vector<VKMMathPoint>& scan,
                       const std::vector<VKMMathTransformation>& poses,
                       std::vector<std::size_t> order = {}) {
  if (order.empty()) {
    order.resize(scan.size());
    std::iota(order.begin(), order.end(), 0);
  }
  std::vector<VKMMathPoint> points;
  for (const VKMMathTransformation& pose : poses) {
    // All poses are applied before timing, so the loop measures projections without the
    // transformations.
    for (const std::size_t i : order) points.push_back(pose * scan[i]);
  }
  VKMCldProjectionOper projector;
  projector.LoadTargets(targets, false);
  for (auto _ : state) {
    // Taken by value, since the result is received in the same variable; the next iteration must
    // start from the unprojected points.
    for (VKMMathPoint point : points) {
      projector.Run(point);
      benchmark::DoNotOptimize(projector.GetResult(point, VKMCldProjectionOper::kOnMesh));
    }
  }
}

// Members are initialised in the order of their declaration: the factory comes before the mesh
// made with it, and `scan` before `xyz`. The constructor's body then finds them all ready to load.
struct Scene {
  Scene() {
    icp.LoadTargets(targets);
    icp.LoadMovingPoints(static_cast<int>(scan.size()), xyz.data());
  }

  const ScopedFactory factory;
  const VKMListPtrVKMGeometry targets{MakeMesh(factory, Landscape(187))};
  const std::vector<VKMMathPoint> scan =
      Moved(Landscape(100).points, {0.02, VKMMathLine({}, VKMMathVector(1, 2, 3))});
  const std::vector<float> xyz = Flattened<float>(scan);
  Recording<VKMCldBestFitByICP> icp;
};

void Icp(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.icp.Run();
}

void ItsProjections(benchmark::State& state) {
  Scene scene;
  // `Poses` makes a full registration before the timed loop starts, to learn where to project.
  ProjectAtEachPose(state, scene.targets, scene.scan, scene.icp.Poses());
}

// ICP may spend at most a fifth of its projections' time on everything else.
const RatioTarget kIcp("registration/ICP vs its projections", Icp, ItsProjections, 1.2);

// A scan-like task: surface samples of a lumpy, tilted ovoid of about the size and triangle count
// of a scanned figurine, turned by 5 degrees about (1, 1, 1) through its middle and moved by 2 % of
// its diagonal.

constexpr int kSampleCount = 100'000;
constexpr int kPeerSteps = 50;

IndexedMesh Figurine() {
  IndexedMesh mesh = SphereMesh(1, 264, 132);
  for (VKMMathPoint& point : mesh.points) {
    // Rounding can put a unit sphere's z just beyond 1, where `acos` would give NaN.
    const double polar = std::acos(std::clamp(point.z, -1.0, 1.0));
    const double azimuth = std::atan2(point.y, point.x);
    // The factor stays between 0.82 and 1.18, so the radius never vanishes and the surface does
    // not pass through its middle.
    const double lumps = 1 + 0.12 * std::sin(3 * azimuth) * std::sin(2 * polar) +
                         0.06 * std::cos(5 * azimuth + polar);
    point = {60 * lumps * point.x, 45 * lumps * point.y, 35 * lumps * point.z};
  }
  return Moved(std::move(mesh), kSkewMotion);
}

struct Samples {
  std::vector<VKMMathPoint> points;
  /// The points' numbers, triangle by triangle of the mesh: near points together.
  std::vector<std::size_t> byTriangle;
};

// Picks triangles with a chance in proportion to their area, then a uniform point in each. Running
// totals of 2 and 8, for instance, send a draw of 5 to the second triangle, which is hit three
// times in four. The mesh must have at least one triangle.
Samples SurfaceSamples(const IndexedMesh& mesh, int count) {
  std::vector<double> areas;
  double total = 0;
  for (const auto& [a, b, c] : mesh.triangles) {
    const VKMMathPoint& first = mesh.points[a];
    // This is twice the triangle's area; the factor cancels, because the draws run up to the same
    // doubled total.
    total += Cross(mesh.points[b] - first, mesh.points[c] - first).Norm();
    areas.push_back(total);
  }
  Random random(5);
  std::vector<VKMMathPoint> samples;
  std::vector<std::pair<std::size_t, std::size_t>> triangles;
  for (int i = 0; i < count; ++i) {
    const auto found = std::ranges::lower_bound(areas, random.Uniform(0, total)) - areas.begin();
    // Keeps the index in range should a draw lie above the last total.
    const std::size_t triangle = std::min<std::size_t>(found, areas.size() - 1);
    triangles.emplace_back(triangle, i);
    const auto& [a, b, c] = mesh.triangles[triangle];
    double u = random.Uniform();
    double v = random.Uniform();
    // Folds the far half of the parallelogram back onto the triangle, which keeps the density
    // even: (0.7, 0.6) becomes (0.3, 0.4).
    if (u + v > 1) std::tie(u, v) = std::pair(1 - u, 1 - v);
    const VKMMathPoint& first = mesh.points[a];
    samples.push_back(first + u * (mesh.points[b] - first) + v * (mesh.points[c] - first));
  }
  // Sorts by triangle, then by sample number, so the order is fully determined.
  std::ranges::sort(triangles);
  std::vector<std::size_t> byTriangle;
  for (const auto& [triangle, i] : triangles) byTriangle.push_back(i);
  return {std::move(samples), std::move(byTriangle)};
}

std::vector<std::array<double, 3>> Triples(const std::vector<VKMMathPoint>& points) {
  std::vector<std::array<double, 3>> triples;
  for (const VKMMathPoint& point : points) triples.push_back({point.x, point.y, point.z});
  return triples;
}

struct Task {
  /// `outlierShare` of the scan's points are outliers, spread evenly over the mesh's box grown by a
  /// tenth of its diagonal on every side.
  explicit Task(double outlierShare = 0) {
    const VKMMathBox box(mesh.points);
    diagonal = box.GetDiagonal().Norm();
    for (int corner = 0; corner < 8; ++corner) corners.push_back(box.GetCorner(corner));
    // The right factor acts first: the turn about the box's centre, then the shift. Turning about
    // the centre keeps the shift at 2 % of the diagonal there.
    motion = VKMMathTransformation(0.02 * diagonal * VKMMathVector(2, -1, 1).Normalized()) *
             VKMMathTransformation(5 * VKMDegreeToRadian,
                                   VKMMathLine(box.GetCenter(), VKMMathVector(1, 1, 1)));
    scan = Moved(truth, motion);
    Random random(9);
    const VKMMathPoint low = box.GetLow() - 0.1 * box.GetDiagonal();
    const VKMMathPoint high = box.GetHigh() + 0.1 * box.GetDiagonal();
    // The share counts outliers in the finished scan, not relative to the true points: 0.2 gives
    // 0.2 / 0.8 = 0.25 of 100,000, so 25,000 among 125,000. It must be below 1.
    const auto outlierCount = static_cast<int>(outlierShare / (1 - outlierShare) * truth.size());
    for (int i = 0; i < outlierCount; ++i) {
      // Outliers get the same motion as the samples, so they surround the moved scan. They are
      // appended, which leaves the numbers in `byTriangle` valid for the samples.
      scan.push_back(motion * VKMMathPoint(random.Uniform(low.x, high.x),
                                           random.Uniform(low.y, high.y),
                                           random.Uniform(low.z, high.z)));
    }
    xyz = Flattened<float>(scan);
  }

  /// How far the found pose leaves the mesh's box, over its diagonal.
  double PoseError(const VKMMathTransformation& found) const {
    double largest = 0;
    for (const VKMMathPoint& corner : corners) {
      // A perfect pose undoes `motion` and leaves each corner in place. The distance moved is a
      // convex function of the point, so its maximum over the whole box is at a corner and eight
      // checks are enough.
      largest = std::max(largest, corner.DistanceTo(found * motion * corner));
    }
    return largest / diagonal;
  }

  const IndexedMesh mesh = Figurine();
  const Samples samples = SurfaceSamples(mesh, kSampleCount);
  // Refers into this object's own `samples`, which must be declared first. A copied `Task` would
  // still refer to the original's, so pass tasks by reference.
  const std::vector<VKMMathPoint>& truth = samples.points;
  std::vector<VKMMathPoint> corners;
  double diagonal = 0;
  VKMMathTransformation motion;
  std::vector<VKMMathPoint> scan;
  std::vector<float> xyz;
};

const Task& TheTask() {
  // Built at the first call and shared from then on, so every comparison sees the same scan.
  static const Task task;
  return task;
}

constexpr double kOutlierShare = 0.2;

const Task& TheTaskWithOutliers() {
  static const Task task(kOutlierShare);
  return task;
}

struct AlignmentScene {
  explicit AlignmentScene(const Task& given = TheTask()) : task(given) {
    fast.LoadTargets(targets);
    fast.LoadMovingPoints(static_cast<int>(task.scan.size()), task.xyz.data());
  }

  const Task& task;
  const ScopedFactory factory;
  const VKMListPtrVKMGeometry targets{MakeMesh(factory, task.mesh)};
  Recording<VKMCldFastAlignment> fast;
};

VKMMathTransformation Open3dPose(const Task& task) {
  // The peer is given the mesh's vertices as its target, not the triangles, and pairs points up to
  // a tenth of the diagonal apart.
  const RigidMotion found = Open3dPointToPointIcp(Triples(task.scan), Triples(task.mesh.points),
                                                  0.1 * task.diagonal, kPeerSteps);
  const auto& r = found.rotation;
  // The nine rotation values are read row by row.
  return {VKMMath3x3Matrix::FromRows({r[0], r[1], r[2]}, {r[3], r[4], r[5]}, {r[6], r[7], r[8]}),
          VKMMathVector(found.translation[0], found.translation[1], found.translation[2])};
}

void FastAlignment(benchmark::State& state) {
  AlignmentScene scene;
  for (auto _ : state) scene.fast.Run();
}

/// Interrupts the run once its pose is as good as `goal`.
class Reaching : public VKMCldFastAlignment {
public:
  Reaching(const Task& task, double goal) : _task(task), _goal(goal) {
    SetProgressTaskUI(this);
    SetFuncIsInterrupted([](void* context, const int&, const int&) -> unsigned char {
      const auto& self = *static_cast<Reaching*>(context);
      // True interrupts the run. The pose tested is the one the registration holds when it calls
      // back.
      return self._task.PoseError(self._transformation) <= self._goal;
    });
  }

  /// Whether the last run was stopped at the goal, rather than ending short of it.
  bool HasReached() const { return _code == kInterrupted; }

private:
  const Task& _task;
  double _goal;
};

double Open3dPoseError() {
  // Kept after the first call, since it costs a whole run of the peer.
  static const double error = TheTask().PoseError(Open3dPose(TheTask()));
  return error;
}

void FastAlignmentToOpen3dsPose(benchmark::State& state) {
  // Fetched before the loop, so the peer's run is not timed here.
  const double goal = Open3dPoseError();
  AlignmentScene scene;
  Reaching fast(scene.task, goal);
  fast.LoadTargets(scene.targets);
  fast.LoadMovingPoints(static_cast<int>(scene.task.scan.size()), scene.task.xyz.data());
  for (auto _ : state) fast.Run();
  // A run that ended without reaching the goal would be timed for a worse pose than the peer's, so
  // it counts as an error.
  if (!fast.HasReached()) state.SkipWithError("the fast alignment ended short of Open3D's pose");
}

void Open3dIcp(benchmark::State& state) {
  const Task& task = TheTask();
  for (auto _ : state) benchmark::DoNotOptimize(Open3dPose(task));
}

void FastAlignmentProjections(benchmark::State& state) {
  AlignmentScene scene;
  // The fast alignment projects its points near ones together; so does the replay.
  ProjectAtEachPose(state, scene.targets, scene.task.scan, scene.fast.Poses(),
                    scene.task.samples.byTriangle);
}

double PoseErrorOverOpen3ds() {
  AlignmentScene scene;
  VKMMathTransformation found;
  if (scene.fast.Run() != VKMCldBestFitRegistration::kDone || !scene.fast.GetTransformation(found))
    return std::numeric_limits<double>::infinity();
  return scene.task.PoseError(found) / Open3dPoseError();
}

double Open3dPoseErrorWithOutliers() {
  static const double error = TheTaskWithOutliers().PoseError(Open3dPose(TheTaskWithOutliers()));
  return error;
}

/// Among outliers the peer, which pairs every point within its reach, is pulled off the pose; the
/// fast alignment trims them and must come to rest at least as near.
double PoseErrorOverOpen3dsWithOutliers() {
  AlignmentScene scene(TheTaskWithOutliers());
  VKMMathTransformation found;
  if (scene.fast.Run() != VKMCldBestFitRegistration::kDone || !scene.fast.GetTransformation(found))
    return std::numeric_limits<double>::infinity();
  return scene.task.PoseError(found) / Open3dPoseErrorWithOutliers();
}

// The limited comparison stops at equal accuracy; the whole run below, which goes on to its own
// end, is measured without a limit.
const RatioTarget kFast("registration/fast alignment to Open3D's pose vs Open3D point-to-point",
                        FastAlignmentToOpen3dsPose, Open3dIcp, 1.0);
const RatioTarget kFastWhole("registration/whole fast alignment vs Open3D point-to-point",
                             FastAlignment, Open3dIcp, kNoLimit);
const FigureTarget kOpen3dPose("registration/Open3D point-to-point's pose error", Open3dPoseError,
                               "of the diagonal", kNoLimit);
// A figure of 1.0 means the same error as the peer's; 0.5 would be half of it.
const FigureTarget kFastPose("registration/fast alignment's pose error over Open3D's",
                             PoseErrorOverOpen3ds, "", 1.0);
const FigureTarget kOpen3dOutlierPose(
    "registration/Open3D point-to-point's pose error, 20 % outliers", Open3dPoseErrorWithOutliers,
    "of the diagonal", kNoLimit);
const FigureTarget kFastOutlierPose(
    "registration/fast alignment's pose error over Open3D's, 20 % outliers",
    PoseErrorOverOpen3dsWithOutliers, "", 1.0);
const RatioTarget kFastSteps("registration/fast alignment vs its projections", FastAlignment,
                             FastAlignmentProjections, 1.2);

}  // namespace
}  // namespace vkm::bench
