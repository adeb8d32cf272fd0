// A first inspection of a scanned part: load it, measure it, list its defects, fill its holes,
// register it on its nominal shape and measure how far it strays from it. Results are written to
// the working directory.
//
//     inspect_scan [SCAN.obj [NOMINAL.obj]]
//
// Without a file it inspects the made-up part of SamplePart.h, whose scan already sits on its
// nominal. With a scan alone it reports the scan's size and defects, and brings a knocked copy of
// its own points back onto it. With a nominal too, the scan is first registered on the nominal,
// from any pose, and its deviations are measured there; a registration that leaves many points
// far off the nominal is refused, never measured. Lengths are in the files' unit, millimetres in
// the examples.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "HoleRepair.h"
#include "SamplePart.h"
#include "VKMCldBestFitByICP.h"
#include "VKMCldFastAlignment.h"
#include "VKMCldGTCServices.h"
#include "VKMCldMeshCleanerOpr.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldQuadricOper.h"
#include "VKMCldTopDistAnalysisOper.h"
#include "VKMCldZPMOper.h"
#include "VKMCloudMeshMergeOper.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/base/VKMString.h"
#include "platform/cloud/CloudModel.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/math/VKMMathLine.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/poly/VKMPolyFileOBJ.h"

namespace {

// Points can be hidden. Nothing is here, but most services ask whether to leave hidden ones out.
constexpr bool kOnlyActive = true;

constexpr double kSliverDegrees = 1.0;
constexpr int kSampleSize = 2000;
constexpr int kBoreSections = 5;
constexpr int kStepsPerDot = 3;
constexpr double kFullColour = 0.03;         // the deviation that is drawn in pure red or blue
constexpr double kDeviationTolerance = 0.1;  // the share of points within this is reported
// A registration is kept only when at most `kFarShare` per cent of the scan's sample lie farther
// than `kFarOff` from the nominal, and at least `kRegisteredShare` per cent within the tolerance: a
// scan of another part, or a pose that came to rest in the wrong place, leaves many more off. A
// part that strays that far over that much of it is not measured by a best fit anyway, and the
// tolerance must be above the scanner's noise.
constexpr double kFarOff = 10 * kDeviationTolerance;
constexpr double kFarShare = 5.0;
constexpr double kRegisteredShare = 90.0;
constexpr double kSettledShare = 99.0;  // per cent within the tolerance ends the pose search
constexpr int kClosestPointRuns = 10;

template <class Value>
void Print(const char* name, const Value& value) {
  std::cout << name << ": " << value << '\n';
}

/// Meshes, scans and clouds are *cells*. Operators take *bodies*, which hold cells.
VKMCldBody* BodyOf(VKMCldCell* cell) {
  VKMCldBody* body = cell->GetFactory()->CreateCldBody(cell);
  body->AddCell(cell);
  return body;
}

VKMCldPolygon* MeshFromArrays(VKMGeoFactory* factory, const vkm::IndexedMesh& arrays) {
  VKMCldPolygon* mesh = factory->CreateCldPolygon(factory->CreateCldSetOfPointsD());
  mesh->AddArrays(arrays);
  return mesh;
}

/// Reads an OBJ file; says why it cannot.
VKMCldPolygon* ReadMesh(const vkm::ScopedFactory& factory, const char* path) {
  // The library writes its messages, such as why a file is refused, to a stream of our choice.
  std::ostringstream messages;
  std::ostream* const previous = VKMHWBOutput::Redirect(&messages);
  VKMCldPolygon* mesh = VKMCldPolygonServices::CreatePolygonFromOBJ(factory.GetProtected(), path);
  VKMHWBOutput::Redirect(previous);
  if (!mesh) {
    std::cerr << "inspect_scan: cannot read '" << path << "' as an OBJ mesh\n" << messages.str();
  }
  return mesh;
}

struct Size {
  double area = 0.0;
  int zones = 0;
  std::optional<double> volume;
};

Size SizeOf(VKMCldPolygon* mesh) {
  Size size;
  double volume = 0.0;
  int closedZones = 0;
  VKMCldPolygonServices::ComputePolygonAreaVolume(mesh, size.area, volume, size.zones, closedZones,
                                                  kOnlyActive);
  // Only closed zones have a volume, and its sign tells which way they face.
  if (closedZones == size.zones) size.volume = std::abs(volume);
  return size;
}

void ReportSize(VKMCldPolygon* mesh) {
  const Size size = SizeOf(mesh);
  Print("triangles", mesh->GetValidTriangleCount());
  Print("area", size.area);
  Print("zones", size.zones);
  if (size.volume) Print("volume", *size.volume);
}

struct Borders {
  int count = 0;
  int freeEdges = 0;
};

Borders BordersOf(VKMCldPolygon* mesh) {
  // The factory owns all geometry. This guard hands the borders back as soon as we are done.
  const vkm::ScopedGeometry borders(mesh->GetFactory(), mesh->CreateFreeBorders());
  if (!borders) return {};
  int freeEdges = 0;
  for (const VKMCldScan* border : borders->GetScans()) freeEdges += border->GetPointCount() - 1;
  return {borders->GetCellCount(), freeEdges};
}

void ReportHoles(VKMCldPolygon* mesh) {
  const Borders borders = BordersOf(mesh);
  Print("holes", borders.count);
  Print("free edges", borders.freeEdges);
}

/// A copy in which points with the same coordinates are one: scans often store the point where two
/// holes touch twice, and such a border can only be closed once its twins are one vertex.
VKMCldPolygon* MergedCopy(const VKMCldPolygon* scan) {
  VKMCldPolygon* copy = MeshFromArrays(scan->GetFactory(), scan->GetArrays());
  VKMCloudMeshMergeOper merger({BodyOf(copy)});
  merger.Run();
  VKMCldBody* merged = nullptr;
  merger.GetResult(merged);
  if (!merged) return copy;
  VKMCldPolygon* mesh = merged->GetMeshes().front();
  int used = 0;
  for (const int vertex : copy->GetPositions()) used += copy->IsVertexUsed(vertex) ? 1 : 0;
  Print("coincident points merged", used - mesh->GetValidPointCount());
  return mesh;
}

/// Stores each triangle in the order that the mesh orients it, so that the written file is wound
/// one way on each zone as far as it can be. Answers how many triangles turned.
int WindAsOriented(VKMIPolyMesh& mesh) {
  vkm::TriangleStore& store = mesh.Store();
  std::vector<int> turns;
  for (const int triangle : store.Triangles()) {
    if (!store.OrientationFlag(triangle)) turns.push_back(triangle);
  }
  const vkm::FrozenWinding frozen(store);
  for (const int triangle : turns) store.ReverseTriangle(triangle);
  return static_cast<int>(turns.size());
}

/// Repairs a copy: patches are guesses, so the inspection goes on with what was measured.
bool WriteRepaired(const VKMCldPolygon* scan, const char* path) {
  VKMCldPolygon* repaired = MergedCopy(scan);
  FillHoles(*repaired->GetPolyMesh());
  Print("free edges after filling", BordersOf(repaired).freeEdges);
  VKMCldMeshCleanerOpr::VKMHWBBucketsOfEdges edges;
  VKMCldMeshCleanerOpr::VKMHWBBucketsOfInt numbers;
  Print("non-manifold edges after filling",
        VKMCldMeshCleanerOpr::GetNonManifoldEdges(repaired, edges, kOnlyActive));
  Print("duplicated triangles after filling",
        VKMCldMeshCleanerOpr::GetDuplicatedTriangles(repaired, numbers, kOnlyActive));
  // Patches that each were wound their own way become one zone once their seams are merged, and
  // only then does a mixed winding show.
  VKMCldMeshCleanerOpr::VKMHWBBucketsOfZones zones;
  Print("zones after filling", SizeOf(repaired).zones);
  Print("consistently oriented zones after filling",
        VKMCldMeshCleanerOpr::GetOrientedZones(repaired, zones, kOnlyActive));
  Print("triangles turned to the winding of their zone", WindAsOriented(*repaired->GetPolyMesh()));
  // A closed result is written facing out of the matter.
  VKMCldPolygonServices::OutwardsOrientation(repaired, 0);
  if (const auto volume = SizeOf(repaired).volume) Print("volume after filling", *volume);
  if (FAILED(VKMPolyFileOBJ::Write(path, *repaired->GetPolyMesh()))) {
    std::cerr << "inspect_scan: cannot write '" << path << "'\n";
    return false;
  }
  Print("repaired mesh", path);
  return true;
}

/// Each detector answers how many defects it found, and lists them in the container that it gets.
void ReportDefects(VKMCldPolygon* mesh) {
  using Detect = VKMCldMeshCleanerOpr;
  Detect::VKMHWBBucketsOfInt numbers;
  Detect::VKMHWBBucketsOfEdges edges;
  Detect::VKMHWBBucketsOfConfusedPoints points;
  Print("non-manifold edges", Detect::GetNonManifoldEdges(mesh, edges, kOnlyActive));
  Print("non-manifold vertices", Detect::GetNonManifoldVertices(mesh, numbers, kOnlyActive));
  Print("corrupted triangles", Detect::GetCorruptedTriangles(mesh, numbers, kOnlyActive));
  Print("duplicated triangles", Detect::GetDuplicatedTriangles(mesh, numbers, kOnlyActive));
  Print("orientation conflicts", Detect::GetNonOrientableTriangles(mesh, edges, kOnlyActive));
  // A mesh whose winding is half wrong has no conflict, since it could be oriented, but two zones.
  Detect::VKMHWBBucketsOfZones zones;
  Print("consistently oriented zones", Detect::GetOrientedZones(mesh, zones, kOnlyActive));
  Print("repeated points", Detect::GetConfusedPoints(mesh, points, kOnlyActive));
  Print("slivers", Detect::GetSmallAnglesTriangles(mesh, kSliverDegrees, numbers, kOnlyActive));
}

/// Copies of about `kSampleSize` vertices from all over the mesh. Files often hold stray points
/// that no triangle uses; they are left out.
VKMCldCloud* SampleOf(const VKMCldPolygon* mesh) {
  VKMGeoFactory* factory = mesh->GetFactory();
  VKMCldCloud* sample = factory->CreateCldCloud(factory->CreateCldSetOfPointsD());
  std::vector<int> vertices = mesh->GetPositions();
  std::erase_if(vertices, [&](int vertex) { return !mesh->IsVertexUsed(vertex); });
  const std::size_t stride = std::max<std::size_t>(1, vertices.size() / kSampleSize);
  for (std::size_t i = 0; i < vertices.size(); i += stride) {
    sample->AddPoint(mesh->GetPointAt(vertices[i]));
  }
  return sample;
}

/// Distances are signed: positive outside the nominal shape, negative inside it.
bool ReportDeviation(VKMCldPolygon* scan, VKMCldPolygon* nominal) {
  VKMCldTopDistAnalysisOper analysis;
  VKMCldCloud* sample = SampleOf(scan);
  analysis.SetListSources({BodyOf(sample)});
  analysis.SetListTargets({BodyOf(nominal)});
  if (FAILED(analysis.Compute())) {
    std::cerr << "inspect_scan: no point of the sample could be measured\n";
    return false;
  }
  VKMCldDistAnalysisRes statistics;
  const vkm::ScopedGeometry vectors(scan->GetFactory(), analysis.GetResult(statistics));
  // A point is measured where it has an orthogonal projection on the nominal: one that overhangs a
  // border of the nominal is not.
  Print("points sampled", sample->GetPointCount());
  Print("points measured", statistics.NbMeasured);
  Print("largest deviation", std::max(statistics.MaxDistance, std::abs(statistics.MinDistance)));
  Print("largest deviation outside", statistics.MaxDistance);
  Print("largest deviation inside", std::abs(statistics.MinDistance));
  Print("mean deviation", statistics.MeanDistance);
  Print("standard deviation", statistics.StdDeviation);
  return true;
}

/// Colours each vertex of the scan by its signed distance: blue inside the nominal shape, white on
/// it and red outside.
bool WriteDeviationMap(VKMCldPolygon* scan, VKMCldPolygon* nominal, const char* path) {
  VKMCldProjectionOper projector;
  projector.LoadTargets({nominal}, false);
  std::vector<VKMPolyFileOBJ::Colour> colours(scan->GetPointCount(), {0.5F, 0.5F, 0.5F});
  for (const int vertex : scan->GetPositions()) {
    const VKMMathPoint point = scan->GetPointAt(vertex);
    VKMMathPoint foot;
    VKMMathVector normal;
    projector.Run(point);
    projector.GetResult(foot, VKMCldProjectionOper::kOnMesh);
    if (!projector.GetNormal(normal)) continue;  // stays grey
    const double deviation = Dot(point - foot, normal);
    const auto pale = static_cast<float>(std::max(1 - std::abs(deviation) / kFullColour, 0.0));
    colours[vertex - 1] = deviation < 0 ? VKMPolyFileOBJ::Colour{pale, pale, 1}
                                        : VKMPolyFileOBJ::Colour{1, pale, pale};
  }
  if (FAILED(VKMPolyFileOBJ::Write(path, *scan->GetPolyMesh(), colours))) {
    std::cerr << "inspect_scan: cannot write '" << path << "'\n";
    return false;
  }
  Print("deviation map", path);
  return true;
}

unsigned char ShowProgress(void* /*context*/, const int& step, const int& /*total*/) {
  if (step % kStepsPerDot == 0) std::cout << '.' << std::flush;
  return false;  // true would interrupt the run
}

/// The scan's mesh moved by `motion`, as a new mesh of the same factory.
VKMCldPolygon* MovedCopy(const VKMCldPolygon* scan, const VKMMathTransformation& motion) {
  vkm::IndexedMesh arrays = scan->GetArrays();
  for (VKMMathPoint& point : arrays.points) point = motion * point;
  return MeshFromArrays(scan->GetFactory(), arrays);
}

/// Registration takes its moving points as floats, which hold a coordinate near 1e6 only to within
/// 0.03. So it runs in a frame about the target's centre, where floats are as fine as the scan.
struct LocalFrame {
  explicit LocalFrame(const VKMCldPolygon* worldTarget)
      : toLocal(VKMMathVector() - worldTarget->GetBoundingBox().GetCenter().AsVector()),
        toWorld(worldTarget->GetBoundingBox().GetCenter().AsVector()),
        target(MovedCopy(worldTarget, toLocal)) {}

  VKMMathTransformation toLocal;
  VKMMathTransformation toWorld;
  VKMCldPolygon* target;  // the target, moved into the frame
};

/// Knocks a sample of the scan out of place, and lets the registration bring it back.
bool ReportRegistration(VKMCldPolygon* scan) {
  const LocalFrame frame(scan);
  // The sample part is round, so nothing could tell a turn about its z axis: this one tilts it.
  const VKMMathLine hinge(VKMMathPoint(), VKMMathVector(1, 2, 0));
  const VKMMathTransformation knock = VKMMathTransformation(VKMMathVector(0.3, -0.2, 0.25)) *
                                      VKMMathTransformation(1.5 * VKMDegreeToRadian, hinge);
  std::vector<VKMMathPoint> places = SampleOf(scan)->GetPoints();
  for (VKMMathPoint& place : places) place = frame.toLocal * place;
  std::vector<float> xyz(3 * places.size());
  for (std::size_t i = 0; i < places.size(); ++i) (knock * places[i]).CopyTo(&xyz[3 * i]);

  VKMCldFastAlignment alignment;
  alignment.LoadTargets({frame.target});
  alignment.LoadMovingPoints(static_cast<int>(places.size()), xyz.data());
  alignment.SetFuncIsInterrupted(ShowProgress);
  std::cout << "registration: ";
  alignment.Run();
  std::cout << '\n';

  VKMMathTransformation back;
  if (!alignment.GetTransformation(back)) {
    std::cerr << "inspect_scan: a knocked copy of the scan's sample did not come to rest when "
                 "registered back on the scan\n";
    return false;
  }
  double poseError = 0.0;
  for (const VKMMathPoint& place : places) {
    poseError = std::max(poseError, place.DistanceTo(back * knock * place));
  }
  Print("pose error", poseError);
  // The copy's true place is known: a pose at rest that misses it is a failed registration.
  if (poseError > kDeviationTolerance) {
    std::cerr << "inspect_scan: a knocked copy of the scan's sample came to rest up to "
              << poseError << " from its place\n";
    return false;
  }
  return true;
}

/// The motions that lay the principal axes of `points` on those of `nominal`, in each of the 24
/// ways that keep the frame right-handed, and the identity for a scan already close to its place.
/// A scan that lacks part of its nominal may spread most along another axis than the nominal does,
/// so the axes are matched in every order.
std::vector<VKMMathTransformation> RoughPoses(const std::vector<VKMMathPoint>& points,
                                              const std::vector<VKMMathPoint>& nominal) {
  std::vector<VKMMathTransformation> poses{VKMMathTransformation()};
  const vkm::PrincipalAxes from = vkm::FindPrincipalAxes(points);
  const vkm::PrincipalAxes to = vkm::FindPrincipalAxes(nominal);
  if (!from.isValid || !to.isValid) return poses;
  const VKMMath3x3Matrix fromFrame =
      VKMMath3x3Matrix::FromColumns(from.axes[0], from.axes[1], from.axes[2]);
  std::array<int, 3> order{0, 1, 2};
  do {
    for (const double first : {1.0, -1.0}) {
      for (const double second : {1.0, -1.0}) {
        const VKMMathVector a = first * to.axes[order[0]];
        const VKMMathVector b = second * to.axes[order[1]];
        // The third axis follows from the first two, which keeps the frame right-handed.
        const VKMMath3x3Matrix toFrame = VKMMath3x3Matrix::FromColumns(a, b, Cross(a, b));
        const VKMMath3x3Matrix turn = toFrame * fromFrame.Transposed();
        poses.emplace_back(turn, to.center.AsVector() - turn * from.center.AsVector());
      }
    }
  } while (std::next_permutation(order.begin(), order.end()));
  return poses;
}

/// How a pose lays all the points of a sample on the nominal. The registration's own statistics
/// leave out the points that it takes for outliers, up to half of them; these count every point.
struct Fit {
  double meanDistance = 0.0;  // with a distance beyond `kFarOff` counted as `kFarOff`
  double withinShare = 0.0;   // per cent within `kDeviationTolerance`
  double farShare = 0.0;      // per cent farther than `kFarOff`, or with no projection
};

class NominalDistance {
public:
  explicit NominalDistance(VKMCldPolygon* nominal) { _projector.LoadTargets({nominal}, false); }

  Fit Of(const std::vector<VKMMathPoint>& places, const VKMMathTransformation& motion) {
    int within = 0, far = 0;
    double sum = 0.0;
    for (const VKMMathPoint& place : places) {
      const VKMMathPoint point = motion * place;
      VKMMathPoint foot;
      const bool projects =
          _projector.Run(point) && _projector.GetResult(foot, VKMCldProjectionOper::kOnMesh) !=
                                       VKMCldProjectionOper::kNoProjection;
      const double distance = projects ? std::min(point.DistanceTo(foot), kFarOff) : kFarOff;
      sum += distance;
      within += distance < kDeviationTolerance ? 1 : 0;
      far += distance >= kFarOff ? 1 : 0;
    }
    const auto share = [&](int count) {
      return 100.0 * count / static_cast<double>(places.size());
    };
    return {sum / static_cast<double>(places.size()), share(within), share(far)};
  }

private:
  VKMCldProjectionOper _projector;
};

struct Registration {
  VKMMathTransformation motion;  // from the scan's frame to the nominal's
  Fit fit;
};

/// Registers a sample of the scan on the nominal from each rough pose, and keeps the pose that
/// comes to rest with its points nearest the nominal. A scan that lacks some of the part still
/// registers: the fit only asks each of its points for the nearest point of the nominal. A part
/// with a symmetry rests as well in several poses; its deviations are those of any of them, and
/// the turn is one of them.
std::optional<Registration> RegisterOnNominal(const std::vector<VKMMathPoint>& places,
                                              VKMCldPolygon* nominal) {
  const LocalFrame frame(nominal);
  NominalDistance distance(nominal);
  std::vector<float> xyz(3 * places.size());
  const auto settle = [&](const VKMMathTransformation& worldPose) -> std::optional<Registration> {
    const VKMMathTransformation rough = frame.toLocal * worldPose;
    for (std::size_t i = 0; i < places.size(); ++i) (rough * places[i]).CopyTo(&xyz[3 * i]);
    VKMCldFastAlignment alignment;
    alignment.LoadTargets({frame.target});
    alignment.LoadMovingPoints(static_cast<int>(places.size()), xyz.data());
    VKMMathTransformation fine;
    if (alignment.Run() == VKMCldFastAlignment::kDone && alignment.GetTransformation(fine)) {
      const VKMMathTransformation motion = frame.toWorld * fine * rough;
      return Registration{motion, distance.Of(places, motion)};
    }
    // The fast alignment gives up on a scan that slides slowly along its part, or whose points
    // overhang the nominal's borders as it moves. Plain closest-point steps, which reject nothing,
    // may still come to rest there: runs of them go on while each comes to rest with the points
    // nearer, and one that is still moving after its steps tells no pose. Whatever they reach is
    // judged below by the same measure as every pose.
    std::optional<Registration> closest;
    VKMMathTransformation local = rough;
    for (int run = 0; run < kClosestPointRuns; ++run) {
      for (std::size_t i = 0; i < places.size(); ++i) (local * places[i]).CopyTo(&xyz[3 * i]);
      VKMCldBestFitByICP steps;
      steps.LoadTargets({frame.target});
      steps.LoadMovingPoints(static_cast<int>(places.size()), xyz.data());
      if (steps.Run() != VKMCldBestFitByICP::kDone || !steps.GetTransformation(fine)) break;
      local = fine * local;
      const VKMMathTransformation motion = frame.toWorld * local;
      const Registration reached{motion, distance.Of(places, motion)};
      if (closest && reached.fit.meanDistance >= closest->fit.meanDistance) break;
      closest = reached;
    }
    return closest;
  };
  const auto isSettled = [](const Fit& fit) {
    return fit.withinShare >= kSettledShare && fit.farShare == 0;
  };

  std::optional<Registration> best;
  for (const VKMMathTransformation& pose : RoughPoses(places, SampleOf(nominal)->GetPoints())) {
    const std::optional<Registration> found = settle(pose);
    if (found && (!best || found->fit.meanDistance < best->fit.meanDistance)) best = found;
    // Nearly every point within the tolerance and none far off: no other pose can do much better.
    // A pose that rests on a near symmetry leaves the points of what breaks it far off.
    if (best && isSettled(best->fit)) return best;
  }
  return best;
}

/// Answers the scan registered on the nominal, or null when no pose comes to rest, or when the pose
/// kept leaves too many points far off the nominal or too few within the tolerance.
VKMCldPolygon* ReportRegistrationOnNominal(VKMCldPolygon* scan, VKMCldPolygon* nominal) {
  const std::vector<VKMMathPoint> places = SampleOf(scan)->GetPoints();
  const std::optional<Registration> registration = RegisterOnNominal(places, nominal);
  if (!registration) {
    std::cerr << "inspect_scan: the scan could not be registered on its nominal: no pose came to "
                 "rest\n";
    return nullptr;
  }
  const VKMMathTransformation& motion = registration->motion;
  const Fit& fit = registration->fit;
  if (fit.farShare > kFarShare) {
    std::cerr << "inspect_scan: the scan could not be registered on its nominal: the best pose "
                 "leaves "
              << std::fixed << std::setprecision(1) << fit.farShare
              << " % of its points farther than " << kFarOff
              << " from it, so the scan may not be of this part\n";
    return nullptr;
  }
  if (fit.withinShare < kRegisteredShare) {
    std::cerr << "inspect_scan: the scan could not be registered on its nominal: the best pose "
                 "leaves only "
              << std::fixed << std::setprecision(1) << fit.withinShare << " % of its points within "
              << kDeviationTolerance
              << " of it; the part strays that far over much of it, or no pose lays it right\n";
    return nullptr;
  }
  // The angle of a rotation matrix follows from its trace.
  const VKMMath3x3Matrix& turn = motion.GetMatrix();
  const double trace = turn.GetCoef(1, 1) + turn.GetCoef(2, 2) + turn.GetCoef(3, 3);
  Print("registration turn (degrees)",
        std::acos(std::clamp((trace - 1) / 2, -1.0, 1.0)) / VKMDegreeToRadian);
  Print("registration shift", motion.GetVector().Norm());
  Print("registration tolerance", kDeviationTolerance);
  Print("registered points within the tolerance (per cent)", fit.withinShare);
  Print("registered points farther than ten tolerances (per cent)", fit.farShare);
  return MovedCopy(scan, motion);
}

void PrintMeasure(const char* name, double measured, double truth) {
  std::cout << name << ": " << measured << " (true " << truth << ")\n";
}

/// Flatness is the width of the thinnest slab that holds a face's points. Like every form measure
/// it takes in the scanner's noise too.
bool ReportFlatness(const VKMCldPolygon* scan) {
  std::vector<VKMMathPoint> points = scan->GetPoints();
  std::erase_if(points, std::not_fn(sample::IsOnBase));
  VKMCldConvexHull3DOper hull(&points);
  if (!hull.ComputeConvexHull3D()) {
    std::cerr << "inspect_scan: the base face has no hull\n";
    return false;
  }
  VKMCldZPMOper zone(&points, hull.GetNbPointConvexHull3D(), &hull.GetIndexConvexHull3D(),
                     &hull.GetFacetsConvexHull(), &hull.GetFacetGestion());
  zone.Run();
  PrintMeasure("base flatness", zone.GetPlanarTolZone().GetWidth(), sample::kBaseFlatness);
  return true;
}

/// Takes the bore out as a feature of its own, fits its axis and cuts it across that.
bool ReportBore(const VKMCldPolygon* scan) {
  std::vector<int> triangles = scan->GetValidTriangles();
  std::erase_if(triangles, [&](int triangle) {
    return !std::ranges::all_of(scan->GetCornerPoints(triangle), sample::IsOnBore);
  });
  VKMCldBody* bore = BodyOf(scan->CreateSubMesh(triangles));

  const std::vector<float> xyz = bore->GetCoordinatesByNumber<float>(bore->GetPointNumbers());
  VKMCldQuadricOper fitter(bore->GetPointCount(), xyz.data());
  VKMMathPoint foot;
  VKMMathVector axis;
  double length = 0.0, radius = 0.0;
  float circularity = -1.0F;
  if (fitter.BestCylinder() && fitter.GetCylinder(foot, axis, length, radius)) {
    // The first and the last section stay clear of the rims.
    VKMCldGTCServices::ComputeCircularity(bore, foot + 0.1 * length * axis, axis, 0.8 * length,
                                          kBoreSections, circularity);
  }
  // A negative value means that nothing was measured. It must never pass for a good part.
  if (circularity < 0) {
    std::cerr << "inspect_scan: the bore could not be measured\n";
    return false;
  }
  PrintMeasure("bore diameter", 2 * radius, sample::kBoreDiameter);
  PrintMeasure("bore circularity", circularity, sample::kBoreCircularity);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 3) {
    std::cerr << "usage: inspect_scan [SCAN.obj [NOMINAL.obj]]\n";
    return EXIT_FAILURE;
  }
  const char* path = argc >= 2 ? argv[1] : nullptr;
  const char* nominalPath = argc == 3 ? argv[2] : nullptr;
  std::cout << std::fixed << std::setprecision(3);

  // Everything is made in a factory, and goes with it at the end of the scope.
  const vkm::ScopedFactory factory;
  VKMCldPolygon* scan = path ? ReadMesh(factory, path) : MeshFromArrays(factory, sample::Scan());
  if (!scan) return EXIT_FAILURE;
  VKMCldPolygon* nominal = nominalPath ? ReadMesh(factory, nominalPath)
                           : path      ? nullptr
                                       : MeshFromArrays(factory, sample::Nominal());
  if (nominalPath && !nominal) return EXIT_FAILURE;

  ReportSize(scan);
  ReportHoles(scan);
  ReportDefects(scan);
  if (!WriteRepaired(scan, "repaired.obj")) return EXIT_FAILURE;
  if (nominalPath) {
    // A scan comes in the scanner's frame: it is measured once it lies on its nominal.
    scan = ReportRegistrationOnNominal(scan, nominal);
    if (!scan) return EXIT_FAILURE;
  }
  if (nominal) {
    if (!ReportDeviation(scan, nominal)) return EXIT_FAILURE;
    if (!WriteDeviationMap(scan, nominal, "deviations.obj")) return EXIT_FAILURE;
  } else {
    std::cout << "deviation: not measured, since no nominal was given\n";
  }
  if (!nominalPath && !ReportRegistration(scan)) return EXIT_FAILURE;
  // Only on the sample part do we know which points make a face or a bore.
  if (!path && !(ReportFlatness(scan) && ReportBore(scan))) return EXIT_FAILURE;
  return EXIT_SUCCESS;
}
