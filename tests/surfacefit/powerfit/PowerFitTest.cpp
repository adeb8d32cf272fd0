#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

#include "VKMBvqPowerFit.h"
#include "VKMCContactNetwork.h"
#include "VKMCldGeoServices.h"
#include "VKMCldTopServices.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/VKMLoop.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

/// Reaches the private steps of the fit that no run isolates.
struct VKMBvqPowerFitInspector {
  static std::vector<int> Undercut(VKMBvqPowerFit& fit, const std::vector<VKMMathPoint>& points,
                                   const VKMMathVector& view, double radius) {
    std::vector<float> xyz;
    for (const VKMMathPoint& p : points)
      xyz.insert(xyz.end(), {float(p.x), float(p.y), float(p.z)});
    std::vector<int> flags(points.size(), 0);
    int* data = flags.data();
    VKMMathVector direction = view;
    VKMMathPoint origin;
    fit.PseudoContreDepouille(static_cast<int>(points.size()), xyz.data(), data, &direction,
                              &origin, radius, 80.0);
    return flags;
  }

  static bool Homogenise(VKMBvqPowerFit& fit, std::vector<float>& xyz, float spacing) {
    float* points = xyz.data();
    int count = static_cast<int>(xyz.size() / 3), removed = 0;
    const bool done = fit.Filtrage_Homogene(points, count, spacing, removed) != 0;
    xyz.resize(3 * count);
    return done;
  }

  static VKMSurface* Plane(VKMBvqPowerFit& fit, std::vector<float> xyz, double margin,
                           VKMMathPlane plane) {
    return fit.PlaneAsInitSurface(xyz.data(), static_cast<int>(xyz.size() / 3), margin, plane);
  }

  static std::vector<VKMMathPoint> Polyline(VKMBvqPowerFit& fit, const VKMListPtrVKMCell& edges,
                                            int k, double& length) {
    int count = 0;
    double* points = nullptr;
    fit.Discretise(edges, k, count, points, length);
    std::vector<VKMMathPoint> polyline;
    for (int i = 0; i < count; ++i)
      polyline.emplace_back(points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    std::free(points);
    return polyline;
  }

  static double Radius(const VKMBvqPowerFit& fit, double length, int count) {
    return fit.EffectiveRadius(length, count);
  }
};

namespace vkm::test {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kPointTolerance = 0.05, kCurveTolerance = 0.01, kRadius = 2;

VKMMathPoint At(double x, double y, double z) { return kSkewMotion * VKMMathPoint(x, y, z); }
VKMMathPoint Back(const VKMMathPoint& point) { return *kSkewMotion.Inverse() * point; }

/// Configured as the surface network configures each loop, with lengths times `scale`.
void Configure(VKMBvqPowerFit& fit, double scale = 1) {
  fit.SetNbSpans(64);
  fit.SetDgSpans(5);
  fit.SetRadiusProximite(kRadius * scale);
  fit.SetG0Points(kPointTolerance * scale);
  fit.SetTension(1);
  fit.SetG0GlobalCourbes(kCurveTolerance * scale);
  fit.SetG1GlobalCourbes(0.5);
  fit.SetGestionCourbe(0);
  fit.SetAlgoQualite(1);
}

/// Points of the face, on a grid of its parameters, that lie inside its loop.
std::vector<VKMMathPoint> SampleFace(const VKMFace& face, int steps = 60) {
  const FaceRegion region(face);
  const VKMSurLimits box = region.GetParamBox();
  std::vector<VKMMathPoint> points;
  for (int i = 0; i <= steps; ++i)
    for (int j = 0; j <= steps; ++j) {
      const VKMSurParam at = box.At(double(i) / steps, double(j) / steps);
      if (region.Contains(at)) points.push_back(face.GetSurface()->EvalPoint(at));
    }
  return points;
}

std::vector<VKMEdge*> EdgesOf(const VKMFace& face) {
  std::vector<VKMEdge*> edges;
  const VKMLoop* loop = face.GetLoop(1);
  for (int k = 1; loop && k <= loop->GetNbCells(); ++k)
    edges.push_back(dynamic_cast<VKMEdge*>(loop->GetCell(k)));
  return edges;
}

std::vector<VKMMathPoint> SampleEdges(const VKMFace& face, int steps = 40) {
  std::vector<VKMMathPoint> points;
  for (const VKMEdge* edge : EdgesOf(face))
    for (int k = 0; k <= steps; ++k)
      points.push_back(edge->EvalPoint(edge->GetLimits().At(double(k) / steps)));
  return points;
}

// A square of side 100 over a bump that vanishes on its sides.

constexpr double kSide = 100;

double Bump(double x, double y) {
  return 8 * std::pow(std::sin(kPi * x / kSide), 2) * std::pow(std::sin(kPi * y / kSide), 2);
}

IndexedMesh BumpMesh() {
  constexpr double kReach = 10;
  const int cells = static_cast<int>(kSide + 2 * kReach);
  IndexedMesh mesh = HeightFieldMesh(
      cells, cells, cells, cells, [&](double x, double y) { return Bump(x - kReach, y - kReach); });
  return Moved(Moved(mesh, VKMMathVector(-kReach, -kReach, 0)), kSkewMotion);
}

struct Square {
  VKMListPtrVKMCell edges, faces;
  VKMRawCollint codes;
};

/// The loop round the bump's square, moved by `offset`: its edges shuffled and two of them
/// reversed, or else in order round the square.
Square SquareLoop(VKMGeoFactory* factory, const VKMMathVector& offset = VKMMathVector(0, 0, 0),
                  bool isShuffled = true) {
  Square square;
  const VKMMathPoint corners[] = {At(0, 0, 0) + offset, At(kSide, 0, 0) + offset,
                                  At(kSide, kSide, 0) + offset, At(0, kSide, 0) + offset};
  for (const int i : isShuffled ? std::array{2, 0, 3, 1} : std::array{0, 1, 2, 3}) {
    const VKMMathPoint &a = corners[i], &b = corners[(i + 1) % 4];
    const bool isReversed = isShuffled && i % 2;
    square.edges.Append(isReversed ? MakeLineEdge(factory, b, a) : MakeLineEdge(factory, a, b));
    square.faces.Append(nullptr);
    square.codes.Append(0);
  }
  return square;
}

double LargestBumpError(const std::vector<VKMMathPoint>& points) {
  double largest = 0;
  for (const VKMMathPoint& point : points) {
    const VKMMathPoint local = Back(point);
    largest = std::max(largest, std::abs(local.z - Bump(local.x, local.y)));
  }
  return largest;
}

/// The distance from the sides of the square, in its plane or off it.
double LargestSideError(const std::vector<VKMMathPoint>& points) {
  double largest = 0;
  for (const VKMMathPoint& point : points) {
    const VKMMathPoint p = Back(point);
    const double x = std::clamp(p.x, 0.0, kSide), y = std::clamp(p.y, 0.0, kSide);
    const double across = std::min({x, kSide - x, y, kSide - y});
    largest = std::max(largest, std::sqrt(across * across + p.z * p.z + (p.x - x) * (p.x - x) +
                                          (p.y - y) * (p.y - y)));
  }
  return largest;
}

std::vector<float> Floats(const IndexedMesh& mesh, int copies) {
  std::vector<float> xyz;
  for (const VKMMathPoint& point : mesh.points)
    for (int copy = 0; copy < copies; ++copy)
      xyz.insert(xyz.end(), {float(point.x), float(point.y), float(point.z)});
  return xyz;
}

/// The face of a fit over the bump, which must be made with success and follow the bump; null,
/// with a failure, where none is made.
VKMFace* FaceOnTheBump(VKMBvqPowerFit& fit) {
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  EXPECT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  EXPECT_TRUE(face && body);
  if (!face) return nullptr;
  EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusDone);
  EXPECT_LT(LargestBumpError(SampleFace(*face)), 0.1);
  return face;
}

/// Fits the square loop to a scan of the bump given as a mesh: the face follows the bump.
void ExpectTheSquareToFollowTheBumpOf(const IndexedMesh& scan) {
  const ScopedFactory factory;
  const Square square = SquareLoop(factory);
  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetPolygon(MakeMesh(factory, scan));
  fit.SetCurves(square.edges, square.faces, square.codes, 0);
  FaceOnTheBump(fit);
}

TEST(PowerFit, FollowsThePointsOfAMeshInsideASquare) {
  const ScopedFactory factory;
  const IndexedMesh arrays = BumpMesh();
  VKMCldPolygon* mesh = MakeMesh(factory, arrays);
  const Square square = SquareLoop(factory);

  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetPolygon(mesh);
  fit.SetCurves(square.edges, square.faces, square.codes, 0);
  const VKMFace* face = FaceOnTheBump(fit);
  ASSERT_TRUE(face);
  EXPECT_LT(LargestSideError(SampleEdges(*face)), 0.02);
  EXPECT_EQ(EdgesOf(*face).size(), 4u);
  const VKMSurface& surface = *face->GetSurface();
  for (const int direction : {0, 1}) {
    ASSERT_TRUE(surface.GetKnotVector(direction));
    EXPECT_LE(surface.GetKnotVector(direction)->GetDegree(), 5);
  }
  EXPECT_LE(
      surface.GetKnotVector(0)->GetNumberOfArcs() * surface.GetKnotVector(1)->GetNumberOfArcs(),
      64);

  double largest = 0, mean = 0, deviation = 0;
  fit.GetErreurStatistique(largest, mean, deviation);
  EXPECT_TRUE(std::isfinite(deviation));
  EXPECT_LT(largest, 0.1);

  float point[3] = {1, 1, 1}, projection[3] = {1, 1, 1};
  unsigned char side = 7;
  EXPECT_EQ(fit.GetDistanceFace(-1, point, projection, side), 0.0f);
  EXPECT_EQ(point[0], 0.0f);
  int* indices = nullptr;
  int count = 0;
  double percent = 0;
  fit.GetErreurSupValue(0.0, indices, count, percent);
  ASSERT_GT(count, 0);
  EXPECT_TRUE(std::is_sorted(indices, indices + count));
  const float distance = fit.GetDistanceFace(indices[count - 1], point, projection, side);
  EXPECT_GT(distance, 0.0f);
  EXPECT_NEAR(
      std::hypot(point[0] - projection[0], point[1] - projection[1], point[2] - projection[2]),
      distance, 1e-5);
  std::free(indices);
}

// The scan outside the square reaches its border, so the fit takes the larger side, inside: the
// same on every copy that keeps the pose (the settings are lengths); on a scan whose two halves
// were wound apart, whose free edges then run both ways round; and on one whose halves are apart,
// two pieces that face opposite ways.
TEST(PowerFit, TakesTheSideAwayFromTheBorderInEveryWinding) {
  std::vector<std::pair<std::string, IndexedMesh>> scans;
  for (MeshVariant& copy : InvarianceTable(BumpMesh())) {
    if (copy.scale == 1 && copy.motion * VKMMathPoint(1, 2, 3) == VKMMathPoint(1, 2, 3))
      scans.emplace_back(copy.name, std::move(copy.mesh));
  }
  ASSERT_EQ(scans.size(), 5u);
  const IndexedMesh& scan = scans.front().second;
  const auto isRight = [](const VKMMathPoint& point) { return Back(point).x > kSide / 2; };
  IndexedMesh woundApart = scan;
  for (auto& corners : woundApart.triangles)
    if (isRight(woundApart.points[corners[0]])) std::swap(corners[1], corners[2]);
  IndexedMesh apart =
      Joined(Without(scan, isRight), TurnedOver(Without(scan, std::not_fn(isRight))));
  scans.emplace_back("halves wound apart", std::move(woundApart));
  scans.emplace_back("halves apart, facing opposite ways", std::move(apart));

  for (const auto& [name, mesh] : scans) {
    SCOPED_TRACE(name);
    ExpectTheSquareToFollowTheBumpOf(mesh);
  }
}

/// The samples that lie over the square, where the bump is known.
std::vector<VKMMathPoint> InsideTheSquare(const std::vector<VKMMathPoint>& samples) {
  std::vector<VKMMathPoint> inside;
  for (const VKMMathPoint& point : samples) {
    const VKMMathPoint local = Back(point);
    if (std::min(local.x, local.y) >= 0 && std::max(local.x, local.y) <= kSide)
      inside.push_back(point);
  }
  return inside;
}

TEST(PowerFit, FitsPointsWithoutBoundaryOverTheirWholeSpread) {
  const ScopedFactory factory;
  const IndexedMesh arrays = BumpMesh();
  std::vector<float> xyz = Floats(arrays, 1);
  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetCloudOfPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  ASSERT_TRUE(face);
  const std::vector<VKMMathPoint> inside = InsideTheSquare(SampleFace(*face));
  ASSERT_GT(inside.size(), 100u);
  EXPECT_LT(LargestBumpError(inside), 0.1);
}

TEST(PowerFit, LaysTheFaceOfPointsWithoutBoundaryAlongTheirMedianPlane) {
  // Sheared, the bump spreads wider along one diagonal than across it: the face's first direction
  // is the median plane's, though the least rectangle round the points lies along one of their
  // sides, 13 degrees away.
  const ScopedFactory factory;
  constexpr double kReach = 10;
  const int cells = static_cast<int>(kSide + 2 * kReach);
  IndexedMesh sheared = HeightFieldMesh(
      cells, cells, cells, cells, [&](double x, double y) { return Bump(x - kReach, y - kReach); });
  for (VKMMathPoint& point : sheared.points) point.x += point.y;
  std::vector<float> xyz = Floats(Moved(sheared, kSkewMotion), 1);
  const int count = static_cast<int>(xyz.size() / 3);
  VKMMathPlane median;
  double spreads[3];
  ASSERT_TRUE(VKMCldGeoServices::GetMedianPlanef(xyz.data(), count, median, spreads));
  ASSERT_GT(spreads[0], 2 * spreads[1]);
  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetCloudOfPoints(xyz.data(), count);
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  ASSERT_TRUE(face);
  const VKMSurLimits box = FaceRegion(*face).GetParamBox();
  const VKMSurface& surface = *face->GetSurface();
  const VKMMathVector first = surface.EvalPoint(box.At(1, 0.5)) - surface.EvalPoint(box.At(0, 0.5));
  const VKMMathVector flat = first - Dot(first, median.GetNormal()) * median.GetNormal();
  EXPECT_GT(std::abs(Dot(flat.Normalized(), median.GetFirstDirection())), std::cos(0.01));
}

TEST(PowerFit, MeetsTheSameBoundsWithEveryPointGivenTwice) {
  // A smaller mesh first: its vertex numbers must not follow the larger cloud. Without it the
  // points alone are the scan, and they stop at the loop: the square's corners, a spacing from the
  // nearest point inside, are no stray of the face.
  for (const bool hasMesh : {true, false}) {
    SCOPED_TRACE(hasMesh);
    const ScopedFactory factory;
    const IndexedMesh arrays = BumpMesh();
    const Square square = SquareLoop(factory);
    std::vector<float> doubled = Floats(arrays, 2);

    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    if (hasMesh) fit.SetPolygon(MakeMesh(factory, Moved(GridMesh(3, 3), kSkewMotion)));
    fit.SetCloudOfPoints(doubled.data(), static_cast<int>(doubled.size() / 3));
    fit.SetCurves(square.edges, square.faces, square.codes, 1);
    const VKMFace* face = FaceOnTheBump(fit);
    ASSERT_TRUE(face);
    EXPECT_LT(LargestSideError(SampleEdges(*face)), 0.02);
  }
}

TEST(PowerFit, FollowsThePointsUnderEveryCurveHandling) {
  for (const int mode : {1, 2, 3}) {
    SCOPED_TRACE(mode);
    const ScopedFactory factory;
    const Square square = SquareLoop(factory);
    std::vector<float> xyz = Floats(BumpMesh(), 1);
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetGestionCourbe(mode);
    fit.SetCloudOfPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
    fit.SetCurves(square.edges, square.faces, square.codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    ASSERT_TRUE(face);
    const std::vector<VKMMathPoint> inside = InsideTheSquare(SampleFace(*face));
    ASSERT_GT(inside.size(), 100u);
    EXPECT_LT(LargestBumpError(inside), 0.1);
  }
}

/// Points of the bump on a 5 x 5 lattice with their normals, three coordinates each, moved by
/// `offset`.
std::pair<std::vector<double>, std::vector<double>> PointsWithNormals(const VKMMathVector& offset) {
  std::vector<double> points, normals;
  for (int i = 1; i < 20; ++i)
    for (int j = 1; j < 20; ++j) {
      const double x = 5.0 * i, y = 5.0 * j, h = 1e-4;
      const VKMMathVector gradient((Bump(x + h, y) - Bump(x - h, y)) / (2 * h),
                                   (Bump(x, y + h) - Bump(x, y - h)) / (2 * h), 0);
      const VKMMathPoint point = At(x, y, Bump(x, y)) + offset;
      const VKMMathVector normal = kSkewMotion * VKMMathVector(-gradient.x, -gradient.y, 1);
      points.insert(points.end(), {point.x, point.y, point.z});
      normals.insert(normals.end(), {normal.x, normal.y, normal.z});
    }
  return {points, normals};
}

TEST(PowerFit, FollowsPointsWithTheirNormals) {
  const ScopedFactory factory;
  const Square square = SquareLoop(factory);
  auto [points, normals] = PointsWithNormals(VKMMathVector(0, 0, 0));
  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetPointsAndNormals(points.data(), static_cast<int>(points.size() / 3), normals.data());
  fit.SetCurves(square.edges, square.faces, square.codes, 0);
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  ASSERT_TRUE(face);
  EXPECT_LT(LargestBumpError(SampleFace(*face)), 0.1);
}

/// The samples of the face that the fit makes, moved back by `offset`; none when it makes none.
std::vector<VKMMathPoint> SamplesMovedBack(VKMBvqPowerFit& fit, const VKMMathVector& offset) {
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  EXPECT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  std::vector<VKMMathPoint> samples;
  if (face) samples = SampleFace(*face);
  for (VKMMathPoint& sample : samples) sample = sample - offset;
  return samples;
}

/// The largest distance between samples of the same number.
double LargestShift(const std::vector<VKMMathPoint>& home, const std::vector<VKMMathPoint>& far) {
  double largest = 0;
  for (size_t i = 0; i < home.size(); ++i) largest = std::max(largest, far[i].DistanceTo(home[i]));
  return largest;
}

TEST(PowerFit, FollowsPointsWithTheirNormalsFarFromTheOriginAsAtHome) {
  // Without a cloud, the start plane comes from the points with normals and the loop alone.
  const auto fitMoved = [](const VKMMathVector& offset) {
    const ScopedFactory factory;
    // Samples are compared point by point, so the face's parameters must not hang on the loop's
    // order.
    const Square square = SquareLoop(factory, offset, false);
    auto [points, normals] = PointsWithNormals(offset);
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetPointsAndNormals(points.data(), static_cast<int>(points.size() / 3), normals.data());
    fit.SetCurves(square.edges, square.faces, square.codes, 3);
    return SamplesMovedBack(fit, offset);
  };
  const std::vector<VKMMathPoint> home = fitMoved(VKMMathVector(0, 0, 0));
  const std::vector<VKMMathPoint> far = fitMoved(VKMMathVector(1e6, -7e5, 4e5));
  EXPECT_LT(LargestBumpError(home), 0.1);
  ASSERT_EQ(far.size(), home.size());
  const double largest = LargestShift(home, far);
  EXPECT_LT(largest, 1e-6);
}

TEST(PowerFit, FitsAMeshWithoutBoundaryFarFromTheOriginAsAtItsPlace) {
  // The start plane, turned or not, is found about the mesh as at its place.
  const auto fitMoved = [](const VKMMathVector& offset) {
    const ScopedFactory factory;
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetPolygon(MakeMesh(factory, Moved(BumpMesh(), offset), Precision::Double));
    return SamplesMovedBack(fit, offset);
  };
  const std::vector<VKMMathPoint> home = fitMoved(VKMMathVector(0, 0, 0));
  const std::vector<VKMMathPoint> far = fitMoved(VKMMathVector(1e6, -7e5, 4e5));
  ASSERT_EQ(far.size(), home.size());
  ASSERT_GT(home.size(), 100u);
  const double largest = LargestShift(home, far);
  EXPECT_LT(largest, 1e-6);
}

TEST(PowerFit, PassesThroughAnInternalCurveWithoutBeingTrimmedByIt) {
  const ScopedFactory factory;
  const Square square = SquareLoop(factory);
  std::vector<VKMMathPoint> arch;
  for (int k = 0; k <= 20; ++k) arch.push_back(At(5 * k, 50, 3 * std::sin(kPi * k / 20)));
  VKMEdge* internal = MakeSplineEdge(factory, arch);
  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetCurves(square.edges, square.faces, square.codes, 0);
  fit.SetInternalCurves({internal}, {nullptr}, {0});
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  ASSERT_TRUE(face);
  EXPECT_EQ(EdgesOf(*face).size(), 4u);
  VKMIPGMDistanceMinPtSur distance(VKMMathPoint(), *face->GetSurface());
  double largest = 0;
  for (int k = 0; k <= 40; ++k) {
    distance.SetPoint(internal->EvalPoint(internal->GetLimits().At(k / 40.0)));
    distance.Run();
    ASSERT_TRUE(distance.HasResult());
    largest = std::max(largest, distance.GetDistance());
  }
  EXPECT_LT(largest, 2 * kCurveTolerance);
  EXPECT_LT(LargestSideError(SampleEdges(*face)), 0.02);
}

TEST(PowerFit, FillsASquareFlatWithoutPoints) {
  const ScopedFactory factory;
  const Square square = SquareLoop(factory);
  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetCurves(square.edges, square.faces, square.codes, 0);
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  ASSERT_TRUE(face);
  double largest = 0;
  for (const VKMMathPoint& point : SampleFace(*face))
    largest = std::max(largest, std::abs(Back(point).z));
  EXPECT_LT(largest, 1e-6);
  EXPECT_LT(LargestSideError(SampleEdges(*face)), 0.02);
}

// The near cap of a sphere, inside a parallel drawn as five arcs.

constexpr double kSphereRadius = 100, kParallelRadius = 50;

struct Parallel {
  double height = std::sqrt(kSphereRadius * kSphereRadius - kParallelRadius * kParallelRadius);
  VKMListPtrVKMCell edges, faces;
  VKMRawCollint codes;
};

VKMMathPlane FrameAt(double height) {
  return {At(0, 0, height), At(1, 0, height) - At(0, 0, height),
          At(0, 1, height) - At(0, 0, height)};
}

Parallel FiveArcs(VKMGeoFactory* factory, int code) {
  Parallel parallel;
  for (const int i : {3, 0, 4, 2, 1}) {
    const double from = 2 * kPi * i / 5, to = 2 * kPi * (i + 1) / 5;
    VKMEdge* arc = MakeArcEdge(factory, FrameAt(parallel.height), kParallelRadius, from, to);
    // Two of them run against the loop.
    parallel.edges.Append(i == 0 || i == 2 ? MakeReversedEdge(arc) : arc);
    parallel.faces.Append(nullptr);
    parallel.codes.Append(code);
  }
  return parallel;
}

/// The unit normals of the sphere along each arc, in the arc's parameter, as points.
VKMListPtrVKMCurve Ribbons(VKMGeoFactory* factory) {
  const Parallel parallel;
  VKMListPtrVKMCurve ribbons;
  const VKMMathVector shift = At(0, 0, 0) - VKMMathPoint();
  for (const int i : {3, 0, 4, 2, 1}) {
    const double from = 2 * kPi * i / 5, to = 2 * kPi * (i + 1) / 5;
    VKMMathPlane frame = FrameAt(parallel.height / kSphereRadius);
    frame.SetOrigin(frame.GetOrigin() - shift);
    ribbons.Append(
        MakeArcEdge(factory, frame, kParallelRadius / kSphereRadius, from, to)->GetFirstCurve());
  }
  return ribbons;
}

double LargestSphereError(const std::vector<VKMMathPoint>& points) {
  double largest = 0;
  for (const VKMMathPoint& point : points)
    largest = std::max(largest, std::abs(Back(point).DistanceTo(VKMMathPoint()) - kSphereRadius));
  return largest;
}

TEST(PowerFit, FitsTheNearCapOfAClosedSphereInsideFiveArcs) {
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(IcosphereMesh(kSphereRadius, 5), kSkewMotion));
  const Parallel parallel = FiveArcs(factory, 0);

  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetPolygon(mesh);
  fit.SetCurves(parallel.edges, parallel.faces, parallel.codes, 0);
  // On a closed scan the far pole tells which side of the loop is outside.
  fit.SetOutsidePoints({At(0, 0, -kSphereRadius)});
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  ASSERT_TRUE(face);
  EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusDone);
  EXPECT_EQ(EdgesOf(*face).size(), 5u);
  const std::vector<VKMMathPoint> samples = SampleFace(*face);
  EXPECT_LT(LargestSphereError(samples), 0.1);
  for (const VKMMathPoint& point : samples) ASSERT_GT(Back(point).z, parallel.height - 0.1);
  const double cap = 2 * kPi * kSphereRadius * (kSphereRadius - parallel.height);
  EXPECT_NEAR(face->CalcArea(), cap, 0.01 * cap);
}

// Two neighbouring sides of the square are to be tangent to planes through them, tilted about
// them by `tilt` degrees; the angle at their corner raises their tolerances, and the report says
// so: twice the corner's angle while that is below 20 tolerances, else position only.
TEST(PowerFit, ReportsTheTolerancesThatTheCornersGiveItsTangentEdges) {
  for (const double tilt : {0.3, 2.0, 8.0}) {
    SCOPED_TRACE(tilt);
    const ScopedFactory factory;
    Square square = SquareLoop(factory);
    const double t = tilt * kPi / 180;
    // Position 2 runs along y = 0 and position 3 along x = 0, from their common corner.
    const VKMMathVector normals[2] = {kSkewMotion * VKMMathVector(0, -std::sin(t), std::cos(t)),
                                      kSkewMotion * VKMMathVector(std::sin(t), 0, std::cos(t))};
    const VKMMathVector along[2] = {kSkewMotion * VKMMathVector(1, 0, 0),
                                    kSkewMotion * VKMMathVector(0, 1, 0)};
    const VKMMathPoint corners[2] = {At(0, 0, 0), At(0, 0, 0)};
    for (int k = 0; k < 2; ++k) {
      VKMPlane* plane =
          factory->CreatePlane(VKMMathPlane(corners[k], along[k], Cross(normals[k], along[k])));
      plane->SetLimits(VKMSurLimits(VKMSurParam(-kSide, -kSide), VKMSurParam(2 * kSide, kSide)));
      VKMFace* support = nullptr;
      ASSERT_TRUE(VKMCldTopServices::CreateFaceFromSurface(factory, plane, support));
      square.faces[2 + k] = support;
      square.codes[2 + k] = 1;
    }
    const double corner = normals[0].AngleTo(normals[1]);

    // Points in the square's plane, so that the fill, not a patch on the four sides, makes the
    // face.
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetPolygon(MakeMesh(factory, Moved(GridMesh(50, 50, kSide / 50), kSkewMotion)));
    fit.SetCurves(square.edges, square.faces, square.codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    const std::vector<VKMBvqPowerFit::EdgeReport>& reports = fit.GetEdgeReports();
    ASSERT_EQ(reports.size(), 4u);
    for (const int position : {2, 3}) {
      const VKMBvqPowerFit::EdgeReport& report = reports[position - 1];
      EXPECT_EQ(report.askedG1, 0.5);
      if (2 * corner < 20 * 0.5) {
        EXPECT_FALSE(report.positionOnly);
        EXPECT_NEAR(report.heldG1, 2 * std::max(corner, 0.5), 1e-6);
      } else {
        EXPECT_TRUE(report.positionOnly);
        EXPECT_EQ(report.heldG1, 0);
      }
      // The face lies in the points' plane, which each support plane leaves at the tilt.
      EXPECT_GE(report.measuredG1, 0);
      EXPECT_LT(report.measuredG1, tilt + 0.05);
      if (tilt < 0.5) {
        EXPECT_FALSE(report.missesTangency);
      }
      if (report.positionOnly) {
        EXPECT_GT(report.measuredG1, 0.9 * tilt);
        EXPECT_TRUE(report.missesTangency);
      }
    }
    for (const int position : {1, 4}) {
      EXPECT_EQ(reports[position - 1].measuredG1, -1);
      EXPECT_FALSE(reports[position - 1].missesTangency);
    }
  }
}

// A parallel of a sphere of radius 100 about the origin, at `polar` degrees from +z, drawn as
// `sides` arcs that run counter-clockwise about +z, so that the cap towards +z lies on their left.
Parallel ParallelAt(VKMGeoFactory* factory, double polar, int sides) {
  Parallel parallel;
  parallel.height = kSphereRadius * std::cos(polar * kPi / 180);
  const double radius = kSphereRadius * std::sin(polar * kPi / 180);
  for (int i = 0; i < sides; ++i) {
    parallel.edges.Append(MakeArcEdge(factory, FrameAt(parallel.height), radius,
                                      2 * kPi * i / sides, 2 * kPi * (i + 1) / sides));
    parallel.faces.Append(nullptr);
    parallel.codes.Append(0);
  }
  return parallel;
}

/// Every vertex moved by a normal deviation of `noise` along each axis.
IndexedMesh Noisy(IndexedMesh mesh, double noise) {
  Random random(7);
  for (VKMMathPoint& point : mesh.points) {
    const double dx = random.Gaussian(noise), dy = random.Gaussian(noise);
    const double dz = random.Gaussian(noise);
    point = point + VKMMathVector(dx, dy, dz);
  }
  return mesh;
}

// Past a hemisphere the points of the cap spread beyond the loop seen along its axis, and the far
// side of the sphere lies inside it. The fit takes the scan's side that the loop encloses: on a
// scan open below, the side away from its border; on a closed one, the loop's left. A face that
// it records without warning lies on the cap, with the cap's area; past a hemisphere the fit from a
// plane cannot reach round, and says so by its warning.
// Run either way, a loop takes the cap that the scan's border or a point outside it tells; on a
// closed scan with nothing to tell the two sides apart it is refused, not fitted on either.
TEST(PowerFit, FitsTheCapThatItsLoopEnclosesOrSaysItCannot) {
  const struct {
    const char* name;
    bool isOpen;
    bool hasOutsidePoint;
    double polar;
    int sides;
    int holeTriangles = 0;  // removed inside the loop, round the pole
  } cases[] = {
      {"closed 60", false, false, 60, 4},
      {"closed 60, hole", false, false, 60, 4, 3},
      // Holes far wider than the point tolerance, over which a face follows the sphere's curve.
      {"closed 60, wide hole", false, false, 60, 4, 300},
      {"closed 60, pole outside, hole", false, true, 60, 4, 3},
      {"open 60, hole", true, false, 60, 5, 3},
      {"open 60, wide hole", true, false, 60, 5, 400},
      {"closed 90", false, false, 90, 6},
      {"closed 110", false, false, 110, 6},
      {"closed 60, pole outside", false, true, 60, 4},
      {"closed 110, pole outside", false, true, 110, 6},
      {"closed 150, pole outside", false, true, 150, 8},
      {"open 60", true, false, 60, 5},
      {"open 110", true, false, 110, 6},
      {"open 150", true, false, 150, 7},
  };
  for (const auto& c : cases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? ", reversed" : ""));
      const ScopedFactory factory;
      IndexedMesh sphere = c.isOpen ? SphereCapMesh(kSphereRadius, 170 * kPi / 180, 64, 48)
                                    : IcosphereMesh(kSphereRadius, 4);
      if (c.holeTriangles > 0) {
        const VKMMathPoint pole(0, 0, kSphereRadius);
        const auto poleDistance = [&](const auto& triangle) {
          return pole.DistanceTo(sphere.points[triangle[0]]) +
                 pole.DistanceTo(sphere.points[triangle[1]]) +
                 pole.DistanceTo(sphere.points[triangle[2]]);
        };
        std::ranges::sort(sphere.triangles, {}, poleDistance);
        sphere.triangles.erase(sphere.triangles.begin(),
                               sphere.triangles.begin() + c.holeTriangles);
      }
      VKMCldPolygon* mesh = MakeMesh(factory, Moved(Noisy(sphere, 0.02), kSkewMotion));
      Parallel parallel = ParallelAt(factory, c.polar, c.sides);
      if (reversed) {
        VKMListPtrVKMCell edges;
        for (int i = parallel.edges.Size(); i >= 1; --i)
          edges.Append(MakeReversedEdge(dynamic_cast<VKMEdge*>(parallel.edges[i])));
        parallel.edges = edges;
      }

      VKMBvqPowerFit fit(factory, nullptr);
      Configure(fit);
      fit.SetPolygon(mesh);
      fit.SetCurves(parallel.edges, parallel.faces, parallel.codes, 0);
      if (c.hasOutsidePoint) fit.SetOutsidePoints({At(0, 0, -kSphereRadius)});
      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      const int answer = fit.MakeFace(body, face);
      // Without anything else to tell, a loop on a closed scan encloses the smaller side, and one
      // round the middle is refused. The open scan's opening spans less than the loop: it is a
      // hole, so there too the smaller side is enclosed, with the opening.
      const bool isAlone = !c.isOpen && !c.hasOutsidePoint;
      if (isAlone && c.polar == 90) {
        EXPECT_EQ(answer, VKMBvqPowerFit::kRegionUnknown);
        continue;
      }
      const bool isAbove = c.hasOutsidePoint || c.polar < 90;
      if (c.polar < 90 || isAlone) {
        EXPECT_EQ(answer, VKMBvqPowerFit::kDone);
      }
      if (c.polar < 90) {
        EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusDone);
      }
      if (answer != VKMBvqPowerFit::kDone || fit.GetStatus() != VKMBvqPowerFit::kStatusDone)
        continue;
      ASSERT_TRUE(face);
      // The facets of the coarser closed scan lie up to 0.08 inside the sphere.
      const std::vector<VKMMathPoint> samples = SampleFace(*face);
      EXPECT_LT(LargestSphereError(samples), 5 * kPointTolerance);
      for (const VKMMathPoint& point : samples) {
        ASSERT_GT(isAbove ? Back(point).z - parallel.height : parallel.height - Back(point).z,
                  -0.1);
      }
      const double cap = 2 * kPi * kSphereRadius *
                         (kSphereRadius + (isAbove ? -parallel.height : parallel.height));
      EXPECT_NEAR(face->CalcArea(), cap, 0.03 * cap);
    }
  }
}

// A hole that fills most of a loop on a closed scan has a ragged border longer than the loop:
// still the loop takes the side that holds the hole, whatever becomes of the face over it.
TEST(PowerFit, TakesTheSideOfAHoleThatFillsMostOfItsLoop) {
  for (const int removed : {1100, 1280}) {
    SCOPED_TRACE(removed);
    const ScopedFactory factory;
    IndexedMesh sphere = IcosphereMesh(kSphereRadius, 4);
    const VKMMathPoint pole(0, 0, kSphereRadius);
    const auto poleDistance = [&](const auto& triangle) {
      return pole.DistanceTo(sphere.points[triangle[0]]) +
             pole.DistanceTo(sphere.points[triangle[1]]) +
             pole.DistanceTo(sphere.points[triangle[2]]);
    };
    std::ranges::sort(sphere.triangles, {}, poleDistance);
    sphere.triangles.erase(sphere.triangles.begin(), sphere.triangles.begin() + removed);
    const Parallel parallel = ParallelAt(factory, 80, 6);
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetPolygon(MakeMesh(factory, Moved(Noisy(sphere, 0.02), kSkewMotion)));
    fit.SetCurves(parallel.edges, parallel.faces, parallel.codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    int* indices = nullptr;
    int count = 0;
    double percent = 0;
    fit.GetErreurSupValue(-1.0, indices, count, percent);
    std::free(indices);
    ASSERT_GT(count, 0);
    for (int k = 0; k < count; ++k) {
      float point[3], projection[3];
      unsigned char side = 0;
      fit.GetDistanceFace(k, point, projection, side);
      ASSERT_GT(Back(VKMMathPoint(point[0], point[1], point[2])).z, parallel.height - 1) << k;
    }
  }
}

// The distances count every point with its own foot: a spike far from the face shows in them, and
// a face that far from a point is kept with a warning only.
TEST(PowerFit, CountsEveryPointInItsDistances) {
  const ScopedFactory factory;
  IndexedMesh arrays = BumpMesh();
  const VKMMathPoint spike = At(50, 50, Bump(50, 50) + 6);
  arrays.points[arrays.points.size() / 2] = spike;
  VKMCldPolygon* mesh = MakeMesh(factory, arrays);
  const Square square = SquareLoop(factory);
  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetPolygon(mesh);
  fit.SetCurves(square.edges, square.faces, square.codes, 0);
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  ASSERT_TRUE(face);
  const double far = VKMNearestOnSurface(spike, *face->GetSurface()).point.DistanceTo(spike);
  ASSERT_GT(far, 25 * kPointTolerance);
  double largest = 0, mean = 0, deviation = 0;
  fit.GetErreurStatistique(largest, mean, deviation);
  EXPECT_NEAR(largest, far, 1e-3);
  EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusWarning);
}

// A chain that does not close is refused, however its edges are ordered and whether or not its
// junctions are repaired; a gap within ten curve tolerances is not.
TEST(PowerFit, RefusesAnOpenContour) {
  const struct {
    const char* name;
    double shortening;
    int answer;
  } cases[] = {
      {"side removed", -1, VKMBvqPowerFit::kOpenContour},
      {"side shortened by 200 tolerances", 200 * kCurveTolerance, VKMBvqPowerFit::kOpenContour},
      {"side shortened by 20 tolerances", 20 * kCurveTolerance, VKMBvqPowerFit::kOpenContour},
      {"side shortened by 5 tolerances", 5 * kCurveTolerance, VKMBvqPowerFit::kDone},
  };
  for (const unsigned char order : {0, 1}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(int(order));
      const ScopedFactory factory;
      Square square = SquareLoop(factory);
      // The second edge runs from (0, 0) to (kSide, 0).
      if (c.shortening < 0) {
        square.edges.RemovePosition(2);
        square.faces.RemovePosition(2);
        square.codes.RemovePosition(2);
      } else {
        square.edges[2] = MakeLineEdge(factory, At(c.shortening, 0, 0), At(kSide, 0, 0));
      }
      VKMBvqPowerFit fit(factory, nullptr);
      Configure(fit);
      fit.SetPolygon(MakeMesh(factory, BumpMesh()));
      fit.SetCurves(square.edges, square.faces, square.codes, order);
      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      EXPECT_EQ(fit.MakeFace(body, face), c.answer);
      EXPECT_EQ(face != nullptr, c.answer == VKMBvqPowerFit::kDone);
    }
  }
}

TEST(PowerFit, MeetsTheRibbonNormalsAlongTheArcs) {
  const ScopedFactory factory;
  VKMCldPolygon* mesh = MakeMesh(factory, Moved(IcosphereMesh(kSphereRadius, 5), kSkewMotion));
  Parallel parallel = FiveArcs(factory, 1);
  VKMListPtrVKMCurve ribbons = Ribbons(factory);
  // A missing edge and a short one come first, with ribbons of their own: they go with them.
  VKMListPtrVKMCell edges{nullptr, MakeLineEdge(factory, At(0, 0, 0), At(0.005, 0, 0))};
  VKMListPtrVKMCell faces{nullptr, nullptr};
  VKMRawCollint codes{1, 1};
  VKMListPtrVKMCurve allRibbons{ribbons[3], ribbons[4]};
  edges.Append(parallel.edges);
  faces.Append(parallel.faces);
  codes.Append(parallel.codes);
  allRibbons.Append(ribbons);

  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetPolygon(mesh);
  fit.SetCurves(edges, faces, codes, allRibbons);
  fit.SetOutsidePoints({At(0, 0, -kSphereRadius)});
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  ASSERT_TRUE(face);
  EXPECT_LT(LargestSphereError(SampleFace(*face)), 0.1);
  const VKMMathPoint centre = At(0, 0, 0);
  double worst = 0;
  for (const VKMEdge* edge : EdgesOf(*face)) {
    const VKMPCurve* pcurve = edge->GetGeometryOnFace(face);
    ASSERT_TRUE(pcurve);
    for (int k = 0; k <= 20; ++k) {
      const double t = pcurve->GetLimits().At(k / 20.0);
      const VKMMathPoint point = pcurve->EvalPoint(t);
      const VKMMathVector normal = face->GetSurface()->EvalNormal(pcurve->EvalSurParam(t));
      const double angle = std::acos(
          std::min(1.0, std::abs(Dot(normal.Normalized(), (point - centre).Normalized()))));
      worst = std::max(worst, angle * 180 / kPi);
    }
  }
  EXPECT_LT(worst, 1.5);
  EXPECT_GE(fit.GetErr_Max_G1(), 0.0f);
}

TEST(ContactNetwork, GivesTheTangentPlaneNormalToTheRibbon) {
  const ScopedFactory factory;
  VKMEdge* arc = MakeArcEdge(factory, FrameAt(0), kParallelRadius, 0, kPi);
  // Normals that lean along the arc, and out of its plane, whose points are the vectors: the
  // plane is normal to their part across the tangent.
  VKMMathPlane leanFrame = FrameAt(0);
  leanFrame.SetOrigin(VKMMathPoint() + 0.5 * leanFrame.GetNormal());
  VKMEdge* lean = MakeArcEdge(factory, leanFrame, 1, 0.3, kPi + 0.3);
  const VKMCrvLimits limits(0, kPi);
  auto* contact =
      new VKMCContactNetwork(arc->GetFirstCurve(), &limits, lean->GetFirstCurve(), 1, 1, 0.01, 0.5);
  unsigned char answer = 9;
  EXPECT_EQ(contact->HasContact(1, &answer), 0);
  EXPECT_EQ(answer, 1);
  contact->HasContact(2, &answer);
  EXPECT_EQ(answer, 0);
  EXPECT_EQ(contact->HasContact(0, nullptr), 1);
  VKMMathVector untouched(1, 2, 3);
  EXPECT_EQ(contact->D0Derivative(3, 1.0, &untouched), 0);
  EXPECT_EQ(untouched, VKMMathVector(1, 2, 3));
  double tolerance = 0;
  EXPECT_EQ(contact->ToleranceG2(1.0, &tolerance), VKMCContactNetwork::kNotProvided);
  EXPECT_EQ(contact->D2(1.0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
            VKMCContactNetwork::kNotProvided);
  EXPECT_EQ(contact->ToleranceG1(2.0, &tolerance), 0);
  EXPECT_EQ(tolerance, 0.5);
  double low = 0, high = 0;
  EXPECT_EQ(contact->Bounds(&low, &high), 0);
  EXPECT_EQ(high, kPi);

  for (const double t : {0.0, 1.0, 2.5}) {
    VKMMathPoint point;
    VKMMathVector u, v;
    ASSERT_EQ(contact->D1(t, &point, &u, &v), 0);
    EXPECT_TRUE(Near(point, arc->EvalPoint(t), 1e-9));
    const VKMMathVector tangent = arc->EvalTangent(t).Normalized();
    VKMMathVector ribbon = lean->EvalPoint(t) - VKMMathPoint();
    ribbon = (ribbon - Dot(ribbon, tangent) * tangent).Normalized();
    EXPECT_TRUE(NearUpToSign(Cross(u, v), ribbon, 1e-9));
    EXPECT_NEAR(u.Norm(), 1, 1e-12);
  }
  double length = 0;
  EXPECT_EQ(contact->GetLength(&length), 0);
  EXPECT_NEAR(length, kPi * kParallelRadius, 1e-3);
  EXPECT_EQ(contact->D1(0, nullptr, nullptr, nullptr), VKMCContactNetwork::kNotProvided);
  contact->Release();
}

TEST(ContactNetwork, GivesTheSamePlanesOnEveryCopy) {
  // The arc and ribbon above, on every copy of a scan about them: the points follow the copy's
  // motion, the ribbon's normals its turn alone, and the planes turn with them.
  const IndexedMesh scan = Moved(GridMesh(4, 4, 30), VKMMathVector(-60, -60, 80));
  const VKMCrvLimits limits(0, kPi);
  struct Sample {
    VKMMathPoint point;
    VKMMathVector normal;
  };
  std::vector<Sample> first;
  double firstLength = 0;
  for (const MeshVariant& variant : InvarianceTableAndFar(scan)) {
    SCOPED_TRACE(variant.name);
    const ScopedFactory factory;
    const VKMMathTransformation turn(variant.motion.GetMatrix() * (1 / variant.scale), {});
    VKMEdge* arc =
        MakeArcEdge(factory, variant.motion * FrameAt(0), variant.scale * kParallelRadius, 0, kPi);
    VKMMathPlane leanFrame = FrameAt(0);
    leanFrame.SetOrigin(VKMMathPoint() + 0.5 * leanFrame.GetNormal());
    VKMEdge* lean = MakeArcEdge(factory, turn * leanFrame, 1, 0.3, kPi + 0.3);
    auto* contact = new VKMCContactNetwork(arc->GetFirstCurve(), &limits, lean->GetFirstCurve(), 1,
                                           1, 0.01, 0.5);
    std::vector<Sample> samples;
    for (const double t : {0.0, 0.4, 1.0, 2.5, kPi}) {
      VKMMathPoint point;
      VKMMathVector u, v;
      ASSERT_EQ(contact->D1(t, &point, &u, &v), 0);
      EXPECT_NEAR(u.Norm(), 1, 1e-12);
      EXPECT_NEAR(v.Norm(), 1, 1e-12);
      EXPECT_NEAR(Dot(u, v), 0, 1e-12);
      samples.push_back({point, Cross(u, v)});
    }
    double length = 0;
    EXPECT_EQ(contact->GetLength(&length), 0);
    contact->Release();
    if (first.empty()) {
      first = samples;
      firstLength = length;
      continue;
    }
    EXPECT_NEAR(length, variant.scale * firstLength, 1e-9 * variant.scale * firstLength);
    for (std::size_t k = 0; k < samples.size(); ++k) {
      EXPECT_TRUE(Near(samples[k].point, OnVariant(variant, first[k].point),
                       1e-9 * variant.scale * kParallelRadius))
          << k;
      EXPECT_TRUE(Near(samples[k].normal, turn * first[k].normal, 1e-9)) << k;
    }
  }
}

TEST(PowerFit, AnswersItsCodesForBadSettings) {
  struct Case {
    const char* name;
    void (*set)(VKMBvqPowerFit&);
    int answer;
  };
  const Case cases[] = {
      {"degree 16", [](VKMBvqPowerFit& f) { f.SetDgSpans(16); }, VKMBvqPowerFit::kBadDegree},
      {"degree 2", [](VKMBvqPowerFit& f) { f.SetMaxDegreUV(2, 2); }, VKMBvqPowerFit::kBadDegree},
      {"1025 spans", [](VKMBvqPowerFit& f) { f.SetNbSpans(1025); }, VKMBvqPowerFit::kBadSpans},
      {"no span", [](VKMBvqPowerFit& f) { f.SetMaxSpanUV(0, 4); }, VKMBvqPowerFit::kBadSpans},
      {"spans whose product wraps to 3",
       [](VKMBvqPowerFit& f) { f.SetMaxSpanUV(2147483647, 2147483645); },
       VKMBvqPowerFit::kBadSpans},
      {"no span either way", [](VKMBvqPowerFit& f) { f.SetMaxSpanUV(-2, -3); },
       VKMBvqPowerFit::kBadSpans},
      {"a degree below 1",
       [](VKMBvqPowerFit& f) {
         f.SetMaxSpanUV(4, 4);
         f.SetMaxDegreUV(-5, 3);
       },
       VKMBvqPowerFit::kBadDegree},
      {"point tolerance", [](VKMBvqPowerFit& f) { f.SetG0Points(1e-7); },
       VKMBvqPowerFit::kBadPointTolerance},
      {"NaN tolerance", [](VKMBvqPowerFit& f) { f.SetG0Points(std::nan("")); },
       VKMBvqPowerFit::kBadPointTolerance},
      {"curve tolerance", [](VKMBvqPowerFit& f) { f.SetG0GlobalCourbes(0); },
       VKMBvqPowerFit::kBadCurveTolerance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScopedFactory factory;
    const Square square = SquareLoop(factory);
    VKMBvqPowerFit fit(factory, nullptr);
    c.set(fit);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    EXPECT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kNothingToFit);
    fit.SetCurves(square.edges, square.faces, square.codes, 0);
    EXPECT_EQ(fit.MakeFace(body, face), c.answer);
    EXPECT_FALSE(face || body);
  }
  VKMBvqPowerFit fresh(nullptr, nullptr);
  EXPECT_EQ(fresh.GetErr_Max_G0(), -1.0f);
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  EXPECT_EQ(fresh.MakeFace(body, face), VKMBvqPowerFit::kNoResult);
  int* indices = nullptr;
  int count = -1;
  double percent = -1;
  fresh.GetErreurSupValue(0.0, indices, count, percent);
  EXPECT_EQ(indices, nullptr);
  EXPECT_EQ(count, 0);
}

TEST(PowerFit, WarnsOfAFaceMuchLargerThanItsPoints) {
  const ScopedFactory factory;
  const Square square = SquareLoop(factory);
  std::vector<float> xyz;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j) {
      const VKMMathPoint point = At(50 + 0.25 * i, 50 + 0.25 * j, 0);
      xyz.insert(xyz.end(), {float(point.x), float(point.y), float(point.z)});
    }
  VKMBvqPowerFit fit(factory, nullptr);
  Configure(fit);
  fit.SetCloudOfPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
  fit.SetCurves(square.edges, square.faces, square.codes, 0);
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
  EXPECT_TRUE(face && body);
  EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusWarning);
}

TEST(PowerFit, FlagsOnlyPairsThatOverlapAtDifferentHeights) {
  const VKMMathVector view = kSkewMotion * VKMMathVector(0, 0, 1);
  const auto pair = [&](double across, double along) {
    return std::vector<VKMMathPoint>{At(5, 5, 0), At(5 + across, 5, along)};
  };
  struct Case {
    double across, along;
    int flag;
  };
  const Case cases[] = {{0.1, 5, 1}, {1, 1, 0}, {0, 3, 1}, {0, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.across << ", " << c.along);
    VKMBvqPowerFit fit(nullptr, nullptr);
    // A third point far away keeps the grid wide.
    std::vector<VKMMathPoint> points = pair(c.across, c.along);
    points.push_back(At(60, 60, 0));
    const std::vector<int> flags = VKMBvqPowerFitInspector::Undercut(fit, points, view, 1);
    EXPECT_EQ(flags[0], c.flag);
    EXPECT_EQ(flags[1], c.flag);
    EXPECT_EQ(flags[2], 0);
  }
}

TEST(PowerFit, RefusesToHomogeniseOverTooManyCells) {
  VKMBvqPowerFit fit(nullptr, nullptr);
  // 3162 x 3162 x 1581 cells would overflow an int into a small count.
  std::vector<float> far{0, 0, 0, 3162.5f, 3162.5f, 1581.5f};
  EXPECT_FALSE(VKMBvqPowerFitInspector::Homogenise(fit, far, 1.0f));
  EXPECT_EQ(far.size(), 6u);
  std::vector<float> near{0, 0, 0, 0.5f, 0, 0, 2, 0, 0};
  EXPECT_TRUE(VKMBvqPowerFitInspector::Homogenise(fit, near, 1.0f));
  EXPECT_EQ(near.size(), 6u);
  EXPECT_FALSE(VKMBvqPowerFitInspector::Homogenise(fit, near, 0.0f));
}

TEST(PowerFit, LimitsItsStartPlaneToThePointsAndTheirMargin) {
  const ScopedFactory factory;
  VKMBvqPowerFit fit(factory, nullptr);
  std::vector<float> xyz;
  for (const auto& [u, v] :
       {std::pair{0.0, 0.0}, {10.0, 0.0}, {10.0, 4.0}, {0.0, 4.0}, {5.0, 2.0}}) {
    const VKMMathPoint point = At(u, v, 3);
    xyz.insert(xyz.end(), {float(point.x), float(point.y), float(point.z)});
  }
  const struct {
    double margin, low[2], high[2];
  } cases[] = {{20, {-2, -0.8}, {12, 4.8}}, {0, {0, 0}, {10, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.margin);
    const VKMSurface* plane = VKMBvqPowerFitInspector::Plane(fit, xyz, c.margin, FrameAt(3));
    ASSERT_TRUE(plane);
    const VKMSurLimits limits = plane->GetLimits();
    EXPECT_TRUE(Near(plane->EvalPoint(limits.GetLow()), At(c.low[0], c.low[1], 3), 1e-4));
    EXPECT_TRUE(Near(plane->EvalPoint(limits.GetHigh()), At(c.high[0], c.high[1], 3), 1e-4));
  }
}

TEST(PowerFit, SamplesItsBoundaryInChainOrderAndByLength) {
  const ScopedFactory factory;
  VKMBvqPowerFit fit(factory, nullptr);
  // An open path of sides 10, 10, 10 and 1, given shuffled and partly reversed.
  const VKMMathPoint path[] = {At(0, 0, 0), At(10, 0, 0), At(10, 10, 0), At(0, 10, 0), At(0, 9, 0)};
  const VKMListPtrVKMCell four{
      MakeLineEdge(factory, path[3], path[2]), MakeLineEdge(factory, path[3], path[4]),
      MakeLineEdge(factory, path[0], path[1]), MakeLineEdge(factory, path[2], path[1])};
  double length = -1;
  const std::vector<VKMMathPoint> byLength =
      VKMBvqPowerFitInspector::Polyline(fit, four, -60, length);
  EXPECT_EQ(byLength.size(), 56u) << "19, 19, 19 and 3 samples, less one for each joint";
  EXPECT_NEAR(length, 31, 1e-9);
  for (size_t i = 1; i < byLength.size(); ++i)
    EXPECT_LT(byLength[i].DistanceTo(byLength[i - 1]), 0.6) << i;

  const VKMListPtrVKMCell three{four[1], four[3], four[2]};
  const std::vector<VKMMathPoint> even = VKMBvqPowerFitInspector::Polyline(fit, three, 5, length);
  EXPECT_EQ(even.size(), 12u);
  EXPECT_EQ(length, 0);
  EXPECT_TRUE(VKMBvqPowerFitInspector::Polyline(fit, {}, 5, length).empty());
}

TEST(PowerFit, DerivesItsProximityRadiusFromTheBoundary) {
  const ScopedFactory factory;
  const VKMMathPoint corners[] = {At(0, 0, 0), At(40, 0, 0), At(40, 40, 0), At(0, 40, 0)};
  VKMListPtrVKMCell edges, faces;
  for (int i = 0; i < 4; ++i) {
    edges.Append(MakeLineEdge(factory, corners[i], corners[(i + 1) % 4]));
    faces.Append(nullptr);
  }
  VKMBvqPowerFit fit(factory, nullptr);
  fit.SetCurves(edges, faces, {0, 0, 0, 0}, 0);
  EXPECT_NEAR(VKMBvqPowerFitInspector::Radius(fit, 160, 10000), 2, 1e-12);
  EXPECT_NEAR(VKMBvqPowerFitInspector::Radius(fit, 160, 100), 4, 1e-12) << "the spacing";
  fit.SetGestionCourbe(1);
  EXPECT_NEAR(VKMBvqPowerFitInspector::Radius(fit, 160, 10000), 1, 1e-12);
  fit.SetRadiusProximite(2.5);
  EXPECT_EQ(VKMBvqPowerFitInspector::Radius(fit, 160, 10000), 2.5);
}

// A tension beyond 2..6 goes to the fill as 3, however large.
TEST(PowerFit, FillsALoopOfFiveArcsWithoutPoints) {
  for (const int tension : {1, std::numeric_limits<int>::max()}) {
    SCOPED_TRACE(tension);
    const ScopedFactory factory;
    const Parallel parallel = FiveArcs(factory, 0);
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetTension(tension);
    fit.SetCurves(parallel.edges, parallel.faces, parallel.codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    ASSERT_TRUE(face && body);
    EXPECT_EQ(EdgesOf(*face).size(), 5u);
    const std::vector<VKMMathPoint> samples = SampleFace(*face);
    ASSERT_GT(samples.size(), 100u);
    double largest = 0;
    for (const VKMMathPoint& point : samples)
      largest = std::max(largest, std::abs(Back(point).z - parallel.height));
    EXPECT_LT(largest, 2 * kCurveTolerance) << "flat between flat arcs";
    const double disc = kPi * kParallelRadius * kParallelRadius;
    EXPECT_NEAR(face->CalcArea(), disc, 0.01 * disc);
  }
}

TEST(PowerFit, WarnsOfAFaceThatLeavesTheScanWhereNoPointLies) {
  // Only the scan's points near the loop are given: the face spans the bump without following it,
  // though every point given lies near the face.
  for (const bool hasMesh : {false, true}) {
    SCOPED_TRACE(hasMesh);
    const ScopedFactory factory;
    const Square square = SquareLoop(factory);
    const IndexedMesh bump = BumpMesh();
    IndexedMesh rim;
    for (const VKMMathPoint& point : bump.points) {
      if (Dot(point - At(0, 0, 0), kSkewMotion * VKMMathVector(0, 0, 1)) < 0.2)
        rim.points.push_back(point);
    }
    std::vector<float> xyz = Floats(rim, 1);
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    if (hasMesh) fit.SetPolygon(MakeMesh(factory, bump));
    fit.SetCloudOfPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
    fit.SetCurves(square.edges, square.faces, square.codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    ASSERT_TRUE(face);
    double largest = 0, mean = 0, deviation = 0;
    fit.GetErreurStatistique(largest, mean, deviation);
    EXPECT_LT(largest, 25 * kPointTolerance);
    EXPECT_GT(LargestBumpError(SampleFace(*face)), 25 * kPointTolerance);
    EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusWarning);
  }
}

TEST(PowerFit, MeasuresTheSameDistancesFarFromTheOrigin) {
  // Every coordinate is a multiple of an eighth, which floats hold exactly up to 2^21: the points
  // far away are those at their place, moved, and only the measuring can tell them apart.
  const auto statistics = [](double offset) {
    const ScopedFactory factory;
    const auto at = [&](double x, double y, double z) {
      return VKMMathPoint(x + offset, y + offset, z + offset);
    };
    std::vector<float> xyz;
    for (int i = 0; i <= 40; ++i) {
      for (int j = 0; j <= 40; ++j) {
        const VKMMathPoint point = at(i, j, i / 8.0 + ((7 * i + 3 * j) % 3 - 1) / 8.0);
        xyz.insert(xyz.end(), {float(point.x), float(point.y), float(point.z)});
      }
    }
    // The loop runs between the points, so that none lies on it.
    const VKMMathPoint corners[] = {at(-0.5, -0.5, -0.0625), at(40.5, -0.5, 5.0625),
                                    at(40.5, 40.5, 5.0625), at(-0.5, 40.5, -0.0625)};
    VKMListPtrVKMCell edges, faces;
    VKMRawCollint codes;
    for (int k = 0; k < 4; ++k) {
      edges.Append(MakeLineEdge(factory, corners[k], corners[(k + 1) % 4]));
      faces.Append(nullptr);
      codes.Append(0);
    }
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetG0Points(0.2);
    fit.SetCloudOfPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
    fit.SetCurves(edges, faces, codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    EXPECT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    std::array<double, 3> figures{};
    fit.GetErreurStatistique(figures[0], figures[1], figures[2]);
    return figures;
  };
  const std::array<double, 3> here = statistics(0);
  const std::array<double, 3> far = statistics(1 << 20);
  EXPECT_GT(here[1], 0.01);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(far[k], here[k], 1e-6 * here[k]) << k;
}

TEST(PowerFit, FitsAMeshStoredInDoubleFarFromTheOriginAsAtItsPlace) {
  // Floats at 1e6 are 0.06 apart: only a fit that keeps the mesh's doubles finds the same face.
  struct Figures {
    double bumpError = 0;
    std::array<double, 3> statistics{};
    std::vector<double> distances;
  };
  const auto fitMoved = [](const VKMMathVector& offset) {
    const ScopedFactory factory;
    // Samples are compared point by point, so the face's parameters must not hang on the loop's
    // order.
    const Square square = SquareLoop(factory, offset, false);
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetPolygon(MakeMesh(factory, Moved(BumpMesh(), offset), Precision::Double));
    fit.SetCurves(square.edges, square.faces, square.codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    Figures figures;
    EXPECT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    if (!face) return figures;
    EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusDone);
    std::vector<VKMMathPoint> samples = SampleFace(*face);
    for (VKMMathPoint& sample : samples) sample = sample - offset;
    figures.bumpError = LargestBumpError(samples);
    fit.GetErreurStatistique(figures.statistics[0], figures.statistics[1], figures.statistics[2]);
    int* all = nullptr;
    int count = 0;
    double percent = 0;
    fit.GetErreurSupValue(-1, all, count, percent);
    std::free(all);
    float point[3], projection[3];
    unsigned char side = 0;
    for (int i = 0; i < count; ++i)
      figures.distances.push_back(fit.GetDistanceFace(i, point, projection, side));
    return figures;
  };
  const Figures home = fitMoved(VKMMathVector(0, 0, 0));
  const Figures far = fitMoved(VKMMathVector(1e6, -7e5, 4e5));
  EXPECT_LT(home.bumpError, 0.1);
  EXPECT_NEAR(far.bumpError, home.bumpError, 1e-6);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(far.statistics[k], home.statistics[k], 1e-6) << k;
  ASSERT_EQ(far.distances.size(), home.distances.size());
  ASSERT_GT(home.distances.size(), 1000u);
  double largestGap = 0;
  for (size_t i = 0; i < home.distances.size(); ++i)
    largestGap = std::max(largestGap, std::abs(far.distances[i] - home.distances[i]));
  EXPECT_LT(largestGap, 1e-6);
}

TEST(PowerFit, FitsOneShapeWhateverTheLoopsOrderAndPlace) {
  // The face's parameters follow the loop's first edge; its shape, and the distances that the
  // fit reports, do not.
  struct Fit {
    ScopedFactory factory;
    VKMFace* face = nullptr;
    std::array<double, 3> statistics{};
  };
  const auto fitMoved = [](Fit& result, const VKMMathVector& offset, bool isShuffled) {
    const Square square = SquareLoop(result.factory, offset, isShuffled);
    VKMBvqPowerFit fit(result.factory, nullptr);
    Configure(fit);
    fit.SetPolygon(MakeMesh(result.factory, Moved(BumpMesh(), offset)));
    fit.SetCurves(square.edges, square.faces, square.codes, 0);
    VKMBody* body = nullptr;
    ASSERT_EQ(fit.MakeFace(body, result.face), VKMBvqPowerFit::kDone);
    ASSERT_TRUE(result.face);
    EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusDone);
    fit.GetErreurStatistique(result.statistics[0], result.statistics[1], result.statistics[2]);
  };
  // The largest distance from the samples of one face, moved by `shift`, to the other's surface.
  const auto stray = [](const Fit& from, const VKMMathVector& shift, const Fit& to) {
    double largest = 0;
    for (const VKMMathPoint& sample : SampleFace(*from.face, 30)) {
      const VKMMathPoint moved = sample + shift;
      largest = std::max(
          largest, VKMNearestOnSurface(moved, *to.face->GetSurface()).point.DistanceTo(moved));
    }
    return largest;
  };
  Fit ordered;
  fitMoved(ordered, VKMMathVector(), false);
  ASSERT_TRUE(ordered.face);
  EXPECT_LT(LargestBumpError(SampleFace(*ordered.face)), 0.1);
  for (const VKMMathVector& offset : {VKMMathVector(), VKMMathVector(1e6, -7e5, 4e5)}) {
    SCOPED_TRACE(offset.x);
    Fit shuffled;
    fitMoved(shuffled, offset, true);
    ASSERT_TRUE(shuffled.face);
    EXPECT_LT(stray(shuffled, -offset, ordered), 1e-6);
    EXPECT_LT(stray(ordered, offset, shuffled), 1e-6);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(shuffled.statistics[k], ordered.statistics[k], 1e-6);
  }
}

TEST(PowerFit, FitsTheSameFaceOnEveryCopyOfTheScan) {
  // The scan inside the square holds more points than the fit takes, so it thins them; the face
  // and its distances do not follow the numbers, the winding or the pose of the scan. The grid's
  // neighbours lie about as far apart as the thinning's spacing, so a sum taken in another order
  // can keep other points.
  std::vector<MeshVariant> copies = InvarianceTable(BumpMesh());
  MeshVariant far;
  far.name = "moved 1e6";
  far.motion = VKMMathTransformation(VKMMathVector(1e6, -1e6, 1e6));
  far.mesh = Moved(copies.front().mesh, far.motion);
  copies.push_back(std::move(far));
  const ScopedFactory factory;
  const VKMFace* home = nullptr;
  std::array<double, 3> homeStatistics{};
  for (const MeshVariant& copy : copies) {
    SCOPED_TRACE(copy.name);
    Square square;
    const VKMMathPoint corners[] = {At(0, 0, 0), At(kSide, 0, 0), At(kSide, kSide, 0),
                                    At(0, kSide, 0)};
    for (int i = 0; i < 4; ++i) {
      square.edges.Append(MakeLineEdge(factory, OnVariant(copy, corners[i]),
                                       OnVariant(copy, corners[(i + 1) % 4])));
      square.faces.Append(nullptr);
      square.codes.Append(0);
    }
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit, copy.scale);
    fit.SetPolygon(MakeMesh(factory, copy.mesh));
    fit.SetCurves(square.edges, square.faces, square.codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    ASSERT_TRUE(face);
    std::array<double, 3> statistics{};
    fit.GetErreurStatistique(statistics[0], statistics[1], statistics[2]);
    const VKMMathTransformation back = *copy.motion.Inverse();
    std::vector<VKMMathPoint> samples;
    for (const VKMMathPoint& sample : SampleFace(*face, 30)) samples.push_back(back * sample);
    EXPECT_LT(LargestBumpError(samples), 0.1);
    if (!home) {
      home = face;
      homeStatistics = statistics;
      continue;
    }
    double stray = 0;
    for (const VKMMathPoint& sample : samples) {
      stray = std::max(stray,
                       VKMNearestOnSurface(sample, *home->GetSurface()).point.DistanceTo(sample));
    }
    // A copy in the same place holds the same points under other numbers: only rounding differs.
    // A moved one can keep other points where two lie at the same distance from the middle.
    EXPECT_LT(stray, copy.motion == VKMMathTransformation() ? 1e-9 : 1e-4);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(statistics[k] / copy.scale, homeStatistics[k], 1e-5);
  }
}

TEST(PowerFit, FillsALoopThatPassesAVertexTwice) {
  // Two triangles that touch at the middle of the bump, as one loop of six edges through five
  // vertices, started at each edge in turn.
  const auto on = [](double x, double y) { return At(x, y, Bump(x, y)); };
  const VKMMathPoint corners[] = {on(50, 50), on(0, 0),     on(0, 100),
                                  on(50, 50), on(100, 100), on(100, 0)};
  for (const unsigned char order : {0, 1}) {
    for (int first = 0; first < 6; ++first) {
      SCOPED_TRACE(int(order) * 10 + first);
      const ScopedFactory factory;
      VKMListPtrVKMCell edges, faces;
      VKMRawCollint codes;
      for (int k = 0; k < 6; ++k) {
        const VKMMathPoint& from = corners[(first + k) % 6];
        const VKMMathPoint& to = corners[(first + k + 1) % 6];
        std::vector<VKMMathPoint> points;
        for (int i = 0; i <= 20; ++i) {
          const VKMMathPoint flat = Back(from + (to - from) * (i / 20.0));
          points.push_back(on(flat.x, flat.y));
        }
        edges.Append(MakeSplineEdge(factory, points));
        faces.Append(nullptr);
        codes.Append(0);
      }
      VKMBvqPowerFit fit(factory, nullptr);
      Configure(fit);
      fit.SetPolygon(MakeMesh(factory, BumpMesh()));
      fit.SetCurves(edges, faces, codes, order);
      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
      EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusDone);
      ASSERT_TRUE(face);
      // The bump's area over the two triangles, integrated, is 5071.2.
      EXPECT_NEAR(face->CalcArea(), 5071.2, 0.01 * 5071.2);
      EXPECT_LT(LargestBumpError(SampleFace(*face)), 0.1);
    }
  }
}

TEST(PowerFit, FacesTheSideAboutWhichItsEdgesTurnInTheOrderGiven) {
  // A quadrilateral, which the patch on four sides starts, and a pentagon on the bump, whose
  // corners turn counter-clockwise seen from above it. Listed in that order the face looks up,
  // listed the other way down, whichever edge comes first, whichever way each edge is drawn, and
  // however the whole scene is turned; with the scan's points and without.
  const std::vector<std::array<double, 2>> polygons[] = {
      {{20, 15}, {85, 25}, {75, 80}, {25, 70}}, {{50, 10}, {90, 40}, {75, 90}, {25, 85}, {10, 40}}};
  const VKMMathVector axis(0.3, -0.8, 0.5);
  const struct {
    int first;
    bool isClockwise, isDrawnBothWays;
    VKMMathTransformation pose;
    bool hasPoints = true, hasNormals = false;
  } cases[] = {
      {0, false, false, {}},
      {1, false, true, {}},
      {2, true, true, {}},
      {0, false, false, TurnOfPose(5, axis)},
      {3, true, false, TurnOfPose(8, axis)},
      {1, false, true, TurnOfPose(2, axis)},
      {2, true, false, {}, false},
      {1, false, true, TurnOfPose(7, axis), false},
      {0, false, false, {}, true, true},
      {3, true, true, TurnOfPose(8, axis), true, true},
      {1, false, false, TurnOfPose(5, axis), true, true},
  };
  for (const auto& corners : polygons) {
    const int n = static_cast<int>(corners.size());
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << n << " sides, case " << (&c - cases));
      const ScopedFactory factory;
      const auto on = [&](double x, double y) { return c.pose * At(x, y, Bump(x, y)); };
      VKMListPtrVKMCell edges, faces;
      VKMRawCollint codes;
      for (int k = 0; k < n; ++k) {
        const int step = c.isClockwise ? -1 : 1;
        const auto& from = corners[((c.first + step * k) % n + n) % n];
        const auto& to = corners[((c.first + step * (k + 1)) % n + n) % n];
        std::vector<VKMMathPoint> points;
        for (int i = 0; i <= 20; ++i)
          points.push_back(
              on(std::lerp(from[0], to[0], i / 20.0), std::lerp(from[1], to[1], i / 20.0)));
        if (c.isDrawnBothWays && k % 2 == 0) std::ranges::reverse(points);
        edges.Append(MakeSplineEdge(factory, points));
        faces.Append(nullptr);
        codes.Append(0);
      }
      VKMBvqPowerFit fit(factory, nullptr);
      Configure(fit);
      if (c.hasPoints) fit.SetPolygon(MakeMesh(factory, Moved(BumpMesh(), c.pose)));
      std::vector<double> xyz, normals;
      for (int i = 1; c.hasNormals && i < 10; ++i)
        for (int j = 1; j < 10; ++j) {
          const double x = 10 * i, y = 10 * j, h = 1e-4;
          const VKMMathPoint at = on(x, y);
          const VKMMathVector normal =
              Cross(on(x + h, y) - on(x - h, y), on(x, y + h) - on(x, y - h)).Normalized();
          xyz.insert(xyz.end(), {at.x, at.y, at.z});
          normals.insert(normals.end(), {normal.x, normal.y, normal.z});
        }
      if (c.hasNormals)
        fit.SetPointsAndNormals(xyz.data(), static_cast<int>(xyz.size() / 3), normals.data());
      fit.SetCurves(edges, faces, codes, 0);
      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
      ASSERT_TRUE(face);
      const VKMMathVector up = c.pose * (kSkewMotion * VKMMathVector(0, 0, 1));
      const double facing = Dot(face->EvalNormal(face->GetInnerParam()), up);
      EXPECT_GT(c.isClockwise ? -facing : facing, 0.9);
    }
  }
}

TEST(PowerFit, MakesOnePatchOnFourSidesFromWhicheverSideTheLoopStarts) {
  // Without points the patch on four sides is the face, re-approximated on fewer spans; it follows
  // the bump's boundary alone, so the loop's start is all that differs between these fits.
  const std::array<double, 2> corners[] = {{20, 15}, {85, 25}, {75, 80}, {25, 70}};
  const ScopedFactory factory;
  const VKMFace* first = nullptr;
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    VKMListPtrVKMCell edges, faces;
    VKMRawCollint codes;
    for (int k = 0; k < 4; ++k) {
      const auto& from = corners[(start + k) % 4];
      const auto& to = corners[(start + k + 1) % 4];
      std::vector<VKMMathPoint> points;
      for (int i = 0; i <= 20; ++i) {
        const double x = std::lerp(from[0], to[0], i / 20.0),
                     y = std::lerp(from[1], to[1], i / 20.0);
        points.push_back(At(x, y, Bump(x, y)));
      }
      edges.Append(MakeSplineEdge(factory, points));
      faces.Append(nullptr);
      codes.Append(0);
    }
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetCurves(edges, faces, codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
    ASSERT_TRUE(face);
    if (!first) {
      first = face;
      continue;
    }
    double stray = 0;
    for (const VKMMathPoint& sample : SampleFace(*face, 20)) {
      stray = std::max(stray,
                       VKMNearestOnSurface(sample, *first->GetSurface()).point.DistanceTo(sample));
    }
    EXPECT_LT(stray, 1e-9);
  }
}

// One bicubic span cannot follow the bump: the face stays far from the points. Kept with a
// warning, unless points of a hidden layer were removed, which makes the far face a refusal.
TEST(PowerFit, RefusesAFarFaceOnlyAfterRemovingAHiddenLayer) {
  for (const bool hasHiddenPoint : {false, true}) {
    SCOPED_TRACE(hasHiddenPoint);
    const ScopedFactory factory;
    const Square square = SquareLoop(factory);
    std::vector<float> xyz = Floats(BumpMesh(), 1);
    if (hasHiddenPoint) {
      const VKMMathPoint below = At(30, 40, Bump(30, 40) - 5);
      xyz.insert(xyz.end(), {float(below.x), float(below.y), float(below.z)});
    }
    VKMBvqPowerFit fit(factory, nullptr);
    Configure(fit);
    fit.SetNbSpans(1);
    fit.SetDgSpans(3);
    fit.SetG0Points(0.01);
    fit.SetG0GlobalCourbes(kCurveTolerance);
    fit.SetCloudOfPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
    fit.SetCurves(square.edges, square.faces, square.codes, 0);
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    if (hasHiddenPoint) {
      EXPECT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kRejected);
      EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusRejected);
      EXPECT_FALSE(face || body);
    } else {
      ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
      EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusWarning);
      ASSERT_TRUE(face);
      EXPECT_GT(LargestBumpError(SampleFace(*face)), 25 * 0.01);
    }
  }
}

// A sphere cut flat far from its middle has a wide hole, whose border the scan leaves at a slant
// to the face that closes it, and the rest of the sphere lies beyond that face. The flat lid is
// kept without a warning. The same loop with the whole sphere as its points leaves them far from
// the face, and warns; so does a lid whose loop is drawn off the scan, above the hole or in it,
// for nothing then lies near the face.
TEST(PowerFit, TellsTheLidOfACutSphereFromTheSphereTakenAsPoints) {
  constexpr int kBands = 16, kCutBands = 5;
  const double polar = kPi * kCutBands / kBands;
  const double cut = kSphereRadius * std::cos(polar), rim = kSphereRadius * std::sin(polar);
  IndexedMesh sphere = SphereMesh(kSphereRadius, 32, kBands);
  std::erase_if(sphere.triangles, [&](const auto& triangle) {
    return std::ranges::all_of(triangle, [&](int k) { return sphere.points[k].z > cut - 1e-9; });
  });
  sphere = Moved(sphere, kSkewMotion);
  std::vector<float> xyz;
  for (const VKMMathPoint& point : sphere.points)
    xyz.insert(xyz.end(), {float(point.x), float(point.y), float(point.z)});
  const struct {
    const char* name;
    double lift;  // of the loop above the cut
    bool asPoints;
  } cases[] = {{"the lid", 0, false},
               {"the sphere as points", 0, true},
               {"the loop above the hole", 10, false},
               {"the loop in the sphere", -10, false}};
  for (const int sides : {4, 5}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(sides) + " sides, " + c.name);
      const ScopedFactory factory;
      VKMListPtrVKMCell edges, faces;
      VKMRawCollint codes;
      for (int i = 0; i < sides; ++i) {
        edges.Append(MakeArcEdge(factory, FrameAt(cut + c.lift), rim, 2 * kPi * i / sides,
                                 2 * kPi * (i + 1) / sides));
        faces.Append(nullptr);
        codes.Append(0);
      }
      VKMBvqPowerFit fit(factory, nullptr);
      Configure(fit);
      if (c.asPoints)
        fit.SetCloudOfPoints(xyz.data(), static_cast<int>(xyz.size() / 3));
      else
        fit.SetPolygon(MakeMesh(factory, sphere));
      fit.SetCurves(edges, faces, codes, 0);
      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      const int answer = fit.MakeFace(body, face);
      if (c.asPoints || c.lift != 0) {
        // Taken as a hidden layer the far side is dropped, and the face then refused; else warned.
        EXPECT_TRUE(answer == VKMBvqPowerFit::kRejected ||
                    fit.GetStatus() == VKMBvqPowerFit::kStatusWarning)
            << answer << " " << fit.GetStatus();
        continue;
      }
      EXPECT_EQ(answer, VKMBvqPowerFit::kDone);
      EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusDone);
      if (!face) continue;
      double stray = 0;
      for (const VKMMathPoint& point : SampleFace(*face, 20))
        stray = std::max(stray, std::abs(Back(point).z - cut));
      EXPECT_LT(stray, 2 * kPointTolerance);
      EXPECT_NEAR(face->CalcArea(), kPi * rim * rim, 0.01 * kPi * rim * rim);
    }
  }
}

// A round hole of the bump's mesh that a side of the square crosses, or that comes near it: over
// the hole only the loop holds the face, and the scan beside the hole, level with the face, makes
// no stray of it.
TEST(PowerFit, KeepsAFaceWhoseLoopCrossesAHoleOfTheScan) {
  constexpr double kHoleRadius = 8;
  for (const double inside : {0.0, 6.0}) {
    SCOPED_TRACE(inside);
    IndexedMesh bump = BumpMesh();
    const VKMMathPoint middle = At(kSide / 2, inside, Bump(kSide / 2, inside));
    std::erase_if(bump.triangles, [&](const auto& triangle) {
      const VKMMathPoint& a = bump.points[triangle[0]];
      const VKMMathPoint centroid =
          a + (bump.points[triangle[1]] - a) / 3 + (bump.points[triangle[2]] - a) / 3;
      return centroid.DistanceTo(middle) < kHoleRadius;
    });
    ExpectTheSquareToFollowTheBumpOf(bump);
  }
}

// A loop drawn along the border of a hole in a closed scan has the scan on one side only, and the
// scan lies beyond the loop, not over it: the loop patches the hole, and no point from across the
// scan pulls the face or enters its distances, however the border is split and run. The cap cut
// out of the hole, a scan that lies over that loop, is fitted with its points.
TEST(PowerFit, PatchesAHoleOfAClosedScanAlongItsBorder) {
  for (const bool isRagged : {false, true}) {
    // A round hole at the pole of a sphere of bands, or a ragged one in a sphere of even facets.
    IndexedMesh sphere = isRagged ? IcosphereMesh(kSphereRadius, 4) : SphereMesh(kSphereRadius);
    const VKMMathPoint pole(0, 0, kSphereRadius);
    std::ranges::sort(sphere.triangles, {}, [&](const auto& triangle) {
      return pole.DistanceTo(sphere.points[triangle[0]]) +
             pole.DistanceTo(sphere.points[triangle[1]]) +
             pole.DistanceTo(sphere.points[triangle[2]]);
    });
    const auto cut = sphere.triangles.begin() + (isRagged ? 40 : 96);
    IndexedMesh cap = sphere;
    cap.triangles.assign(sphere.triangles.begin(), cut);
    sphere.triangles.erase(sphere.triangles.begin(), cut);
    // The border, vertex after vertex, by the free edges of the triangles left.
    std::vector<std::pair<int, int>> free;
    for (const auto& t : sphere.triangles)
      for (int k = 0; k < 3; ++k) {
        const std::pair edge(t[k], t[(k + 1) % 3]);
        const bool shared = std::ranges::any_of(sphere.triangles, [&](const auto& u) {
          for (int j = 0; j < 3; ++j)
            if (u[j] == edge.second && u[(j + 1) % 3] == edge.first) return true;
          return false;
        });
        if (!shared) free.push_back(edge);
      }
    std::vector<int> border{free.front().first};
    while (border.size() < free.size())
      border.push_back(std::ranges::find(free, border.back(), &std::pair<int, int>::first)->second);
    double lowest = kSphereRadius;
    for (const int vertex : border) lowest = std::min(lowest, sphere.points[vertex].z);

    for (const int pieces : {4, 5, 6, 7})
      for (const bool reversed : {false, true})
        for (const bool onCap : {false, true}) {
          SCOPED_TRACE(std::to_string(pieces) + (reversed ? " pieces, reversed" : " pieces") +
                       (isRagged ? ", ragged" : ", round") + (onCap ? ", on the cap" : ""));
          const ScopedFactory factory;
          std::vector<VKMMathPoint> points;
          for (const int vertex : border)
            points.push_back(
                At(sphere.points[vertex].x, sphere.points[vertex].y, sphere.points[vertex].z));
          if (reversed) std::ranges::reverse(points);
          const int n = static_cast<int>(points.size());
          VKMListPtrVKMCell edges, faces;
          VKMRawCollint codes;
          for (int p = 0; p < pieces; ++p) {
            std::vector<VKMMathPoint> run;
            for (int i = p * n / pieces; i <= (p + 1) * n / pieces; ++i)
              run.push_back(points[i % n]);
            edges.Append(MakeSplineEdge(factory, run));
            faces.Append(nullptr);
            codes.Append(0);
          }
          VKMBvqPowerFit fit(factory, nullptr);
          Configure(fit);
          fit.SetRadiusProximite(-1);
          fit.SetPolygon(MakeMesh(factory, Moved(onCap ? cap : sphere, kSkewMotion)));
          fit.SetCurves(edges, faces, codes, 0);
          VKMBody* body = nullptr;
          VKMFace* face = nullptr;
          ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
          ASSERT_TRUE(face);
          double largest = 0, mean = 0, deviation = 0;
          fit.GetErreurStatistique(largest, mean, deviation);
          int* indices = nullptr;
          int count = 0;
          double percent = 0;
          fit.GetErreurSupValue(-1.0, indices, count, percent);
          std::free(indices);
          // Off the cap no point is measured: the vertices of the border lie on the loop, on
          // neither side. The cap's inner vertices are; the ragged cap is so small that its
          // proximity radius leaves the fill none of them, and its face keeps within the far
          // bound of them only.
          EXPECT_EQ(count > 0, onCap);
          EXPECT_LT(largest, (onCap && isRagged ? 25 : 1) * kPointTolerance);
          for (const VKMMathPoint& point : SampleFace(*face, 20))
            ASSERT_GT(Back(point).z, lowest - 0.5);
        }
  }
}

// Closed scans with a hole that the loop is drawn along, whose rest lies over the loop but rises
// from it far more steeply than a cap: a box without its bottom, and a can, whose rim is the loop.
// The loop patches the hole flat, and takes no point of the walls or the top.
TEST(PowerFit, PatchesTheOpenEndOfABoxOrACan) {
  constexpr double kWidth = 40, kHeight = 30;
  const auto bottomless = [&](IndexedMesh mesh) {
    return Without(mesh, [](const VKMMathPoint& centroid) { return centroid.z < 1e-9; });
  };
  const struct {
    const char* name;
    IndexedMesh mesh;
    std::vector<std::array<double, 2>> rim;  // corners of the loop at z = 0
  } cases[] = {
      {"box",
       bottomless(BoxMesh({0, 0, 0}, {kWidth, kWidth, kHeight}, 8)),
       {{0, 0}, {kWidth, 0}, {kWidth, kWidth}, {0, kWidth}}},
      {"can", bottomless(CylinderMesh(kWidth / 2, kHeight, 32, 8)), {}},
  };
  for (const auto& c : cases) {
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reversed ? ", reversed" : ""));
      const ScopedFactory factory;
      VKMListPtrVKMCell edges, faces;
      VKMRawCollint codes;
      if (c.rim.empty()) {
        for (int i = 0; i < 4; ++i) {
          edges.Append(
              MakeArcEdge(factory, FrameAt(0), kWidth / 2, kPi * i / 2, kPi * (i + 1) / 2));
          faces.Append(nullptr);
          codes.Append(0);
        }
      } else {
        for (size_t i = 0; i < c.rim.size(); ++i) {
          const auto& a = c.rim[i];
          const auto& b = c.rim[(i + 1) % c.rim.size()];
          edges.Append(MakeLineEdge(factory, At(a[0], a[1], 0), At(b[0], b[1], 0)));
          faces.Append(nullptr);
          codes.Append(0);
        }
      }
      if (reversed) {
        VKMListPtrVKMCell back;
        for (int i = edges.Size(); i >= 1; --i)
          back.Append(MakeReversedEdge(dynamic_cast<VKMEdge*>(edges[i])));
        edges = back;
      }
      VKMBvqPowerFit fit(factory, nullptr);
      Configure(fit);
      fit.SetPolygon(MakeMesh(factory, Moved(c.mesh, kSkewMotion)));
      fit.SetCurves(edges, faces, codes, 0);
      VKMBody* body = nullptr;
      VKMFace* face = nullptr;
      ASSERT_EQ(fit.MakeFace(body, face), VKMBvqPowerFit::kDone);
      ASSERT_TRUE(face);
      EXPECT_EQ(fit.GetStatus(), VKMBvqPowerFit::kStatusDone);
      int* indices = nullptr;
      int count = 0;
      double percent = 0;
      fit.GetErreurSupValue(-1.0, indices, count, percent);
      std::free(indices);
      EXPECT_EQ(count, 0);
      double stray = 0;
      for (const VKMMathPoint& point : SampleFace(*face, 20))
        stray = std::max(stray, std::abs(Back(point).z));
      EXPECT_LT(stray, kPointTolerance);
    }
  }
}

}  // namespace
}  // namespace vkm::test
