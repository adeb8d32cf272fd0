#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>

#include "VKMBvqSurfaceNetworkAlgo.h"
#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/meshops/segmentation/VKMPGMSttSegmMeshFromCurvesNetwork.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/VKMWire.h"
#include "platform/topology/journal/VKMHWBJournalList.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/surfacefit/surfacenetwork/SurfaceNetworkTest.h"

namespace vkm::test {
namespace {

/// Points of a face, on a grid of its parameters, that lie inside its loop.
std::vector<VKMMathPoint> SampleFace(const VKMFace& face, int steps = 40) {
  const FaceRegion region(face);
  const VKMSurLimits box = region.GetParamBox();
  std::vector<VKMMathPoint> points;
  for (int i = 0; i <= steps; ++i) {
    for (int j = 0; j <= steps; ++j) {
      const VKMSurParam at = box.At(double(i) / steps, double(j) / steps);
      if (region.Contains(at)) points.push_back(face.GetSurface()->EvalPoint(at));
    }
  }
  return points;
}

/// What `BuildMesh` hands out, freed at the end.
struct Fit {
  Fit() = default;
  Fit(const Fit&) = delete;
  Fit& operator=(const Fit&) = delete;
  ~Fit() {
    for (float* array : {distances, points, projections}) std::free(array);
  }

  int Run(VKMBvqSurfaceNetworkAlgo& network, int loop) {
    return status = network.BuildMesh(loop, body, face, largest, mean, deviation, count, distances,
                                      points, projections);
  }

  int status = -1;
  VKMBody* body = nullptr;
  VKMFace* face = nullptr;
  double largest = 0, mean = 0, deviation = 0;
  int count = 0;
  float* distances = nullptr;
  float* points = nullptr;
  float* projections = nullptr;
};

/// The quads fitted on a closed sphere mesh with a point tolerance of 0.05, a curve tolerance of
/// 0.01 and a proximity radius of 2.
class LoopFitting : public SphereQuads {
protected:
  static constexpr double kFaceTolerance = 0.1;

  void Prepare(VKMBvqSurfaceNetworkAlgo& network, int usesPoints = 1) {
    Decode(network);
    network.SetPolygon(mesh);
    network.SetParameters(0.05, 0.01, 0.5, 2, 1, 0, 6, 64, 6, 8, usesPoints, 0);
  }

  double LargestSphereError(const VKMFace& face) const {
    double largest = 0;
    for (const VKMMathPoint& point : SampleFace(face)) {
      largest = std::max(largest, DistanceFromSphere(point));
    }
    return largest;
  }

  /// Fits all loops in the proposed order, and keeps each face by its loop.
  void FitAll(VKMBvqSurfaceNetworkAlgo& network) {
    VKMRawCollint order;
    network.GetBestOrder({}, order);
    ASSERT_EQ(order.Size(), 4);
    for (const int loop : order) {
      SCOPED_TRACE(loop);
      ASSERT_EQ(fits[loop].Run(network, loop), 0);
      ASSERT_NE(fits[loop].face, nullptr);
      EXPECT_LT(LargestSphereError(*fits[loop].face), kFaceTolerance);
    }
  }

  /// The largest gap and angle between the faces of two loops along an arc that they share.
  std::pair<double, double> Seam(const VKMEdge& arc, int first, int second) const {
    double gap = 0;
    double angle = 0;
    for (double at = 0.05; at <= 0.95; at += 0.05) {
      const VKMSurfaceFoot near = VKMNearestOnSurface(arc.EvalPoint(arc.GetLimits().At(at)),
                                                      *fits.at(first).face->GetSurface());
      const VKMSurfaceFoot far =
          VKMNearestOnSurface(near.point, *fits.at(second).face->GetSurface());
      gap = std::max(gap, near.point.DistanceTo(far.point));
      const double between = near.normal.AngleTo(far.normal);
      angle = std::max(angle, std::min(between, 180 - between));
    }
    return {gap, angle};
  }

  IndexedMesh arrays = Moved(IcosphereMesh(kNetworkRadius, 5), kSkewMotion);
  /// Along the inner edges of the quads; quad (i, j) is loop 1 + i + 2 j.
  void ExpectSmoothSeams() const {
    const struct {
      const VKMEdge* arc;
      int first, second;
    } seams[] = {
        {xArcs[1][0], 1, 2}, {xArcs[1][1], 3, 4}, {yArcs[1][0], 1, 3}, {yArcs[1][1], 2, 4}};
    for (const auto& seam : seams) {
      const auto [gap, angle] = Seam(*seam.arc, seam.first, seam.second);
      EXPECT_LT(gap, 0.02);
      EXPECT_LT(angle, 2.0);
    }
  }

  VKMCldPolygon* mesh = MakeMesh(factory, arrays);
  std::map<int, Fit> fits;
};

TEST_F(LoopFitting, FillsTheQuadsOfASphereSmoothlyAcrossTheirInnerEdges) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Prepare(network);
  FitAll(network);

  ExpectSmoothSeams();

  // Undone, a loop takes its neighbours' edges again, and so the same face.
  EXPECT_EQ(network.RemoveFacePourUneMaille(4), 0);
  Fit again;
  ASSERT_EQ(again.Run(network, 4), 0);
  EXPECT_LT(LargestSphereError(*again.face), kFaceTolerance);
  fits[4].face = again.face;
  EXPECT_LT(Seam(*xArcs[1][1], 3, 4).first, 0.02);

  // A filled loop is emptied and fitted again, now between its filled neighbours.
  Fit refit;
  ASSERT_EQ(refit.Run(network, 1), 0);
  fits[1].face = refit.face;
  ExpectSmoothSeams();
}

TEST_F(LoopFitting, FillsTheQuadsAlongRibbonsOrFromPreliminaryFaces) {
  enum Start { Plain, Preliminary, Ribbons };
  std::map<Start, int> leftovers;
  for (const Start start : {Plain, Preliminary, Ribbons}) {
    SCOPED_TRACE(start);
    VKMBvqSurfaceNetworkAlgo network(factory);
    Prepare(network);
    network.SetParameters(0.05, 0.01, 0.5, 2, 1, 0, 6, 64, 6, 8, 1, start == Ribbons);
    network.ComputeInitSurfaceIfTangency(start == Preliminary);
    const int before = CountObjects(factory);
    fits.clear();
    FitAll(network);
    ExpectSmoothSeams();
    leftovers[start] = CountObjects(factory) - before;
  }
  // Each of the four preliminary fits may leave its start plane, but not its face.
  EXPECT_LE(leftovers[Preliminary] - leftovers[Plain], 4);
}

TEST_F(LoopFitting, FacesEveryLoopTheWayItRunsWhicheverCellItStartsFrom) {
  // The quads run with the outward normal on their left: each face looks out of the sphere, and
  // into it once every loop is reversed, whatever cell each loop is given first.
  const struct {
    const char* name;
    std::array<int, 4> firsts;
    bool isReversed;
  } cases[] = {{"as given", {0, 0, 0, 0}, false},
               {"started elsewhere", {1, 2, 3, 1}, false},
               {"reversed", {2, 0, 1, 3}, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMBvqSurfaceNetworkAlgo network(factory);
    const std::vector<Loop> quads = Quads();
    for (int l = 0; l < 4; ++l) {
      Loop loop;
      const int n = quads[l].cells.Size();
      for (int k = 0; k < n; ++k) {
        const int at = c.isReversed ? (c.firsts[l] - k + n) % n + 1 : (c.firsts[l] + k) % n + 1;
        loop.cells.Append(quads[l].cells[at]);
        loop.orientations.Append(c.isReversed ? -quads[l].orientations[at]
                                              : quads[l].orientations[at]);
      }
      network.AddMesh(loop.cells, loop.orientations);
    }
    ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
    Constrain(network);
    network.SetPolygon(mesh);
    network.SetParameters(0.05, 0.01, 0.5, 2, 1, 0, 6, 64, 6, 8, 1, 0);
    fits.clear();
    FitAll(network);
    for (const auto& [loop, fit] : fits) {
      SCOPED_TRACE(loop);
      const VKMSurParam inner = fit.face->GetInnerParam();
      const VKMMathVector outward = fit.face->GetSurface()->EvalPoint(inner) - kCentre;
      const double facing = Dot(fit.face->EvalNormal(inner), outward.Normalized());
      EXPECT_GT(c.isReversed ? -facing : facing, 0.99);
    }
  }
}

TEST_F(LoopFitting, ReportsTheDistanceOfEachPointFromItsProjection) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Prepare(network);
  Fit fit;
  ASSERT_EQ(fit.Run(network, 1), 0);
  EXPECT_GT(fit.largest, 0);
  EXPECT_LT(fit.largest, kFaceTolerance);
  EXPECT_LE(fit.mean, fit.largest);
  ASSERT_GT(fit.count, 0);
  for (int k = 0; k < fit.count; ++k) {
    const VKMMathPoint point(fit.points + 3 * k);
    const VKMMathPoint projection(fit.projections + 3 * k);
    EXPECT_LT(DistanceFromSphere(point), 1e-3);
    EXPECT_NEAR(std::abs(fit.distances[k]), point.DistanceTo(projection), 1e-4);
    // Negative in front of the surface normal.
    if (std::abs(fit.distances[k]) < 1e-5) continue;
    const VKMMathVector normal = VKMNearestOnSurface(projection, *fit.face->GetSurface()).normal;
    const bool isInFront = Dot(point - projection, normal) > 0;
    EXPECT_EQ(fit.distances[k] < 0, isInFront) << k;
  }
}

// One bicubic span cannot follow four arcs of a sphere within a millionth.
/// The third quad, next to the first, sees no face along any of its edges.
void ExpectNoFaceBesideQuad3(VKMBvqSurfaceNetworkAlgo& network) {
  VKMListPtrVKMEdge loopEdges;
  VKMListPtrVKMFace faces;
  VKMListPtrVKMCurve ribbons;
  VKMRawCollint flags, numbers;
  ASSERT_EQ(network.GetInfoLoopToFill(3, loopEdges, faces, ribbons, flags, numbers), 0);
  EXPECT_EQ(faces, (VKMListPtrVKMFace{nullptr, nullptr, nullptr, nullptr}));
}

TEST_F(LoopFitting, RefusesAFaceThatMissesItsBoundaryAndLeavesTheLoopEmpty) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Prepare(network);
  network.SetParameters(0.05, 1e-6, 0.5, 2, 1, 0, 4, 1, 4, 1, 1, 0);
  Fit& refused = fits[1];
  refused.Run(network, 1);
  ASSERT_EQ(refused.status, VKMBvqSurfaceNetworkAlgo::kBoundaryMissed);
  EXPECT_NE(refused.face, nullptr) << "the face stays the caller's";
  EXPECT_EQ(refused.count, 0);
  EXPECT_EQ(refused.largest, 0);
  EXPECT_EQ(refused.distances, nullptr);

  // The third quad sees the first one's edge as it was, with no face.
  ExpectNoFaceBesideQuad3(network);
}

// Each recorded face reports, edge by edge, the angle it makes with the neighbour it is held
// tangent to, as a search on both faces finds it, within what the fit was asked.
TEST_F(LoopFitting, MeasuresTheTangencyAlongEveryEdgeHeldToANeighbour) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Prepare(network);
  ASSERT_EQ(network.ValidCurveNetwork(), 0);
  VKMRawCollint order;
  network.GetBestOrder({}, order);
  int measured = 0;
  for (const int loop : order) {
    SCOPED_TRACE(loop);
    VKMListPtrVKMEdge loopEdges;
    VKMListPtrVKMFace neighbours;
    VKMListPtrVKMCurve ribbons;
    VKMRawCollint flags, numbers;
    network.GetInfoLoopToFill(loop, loopEdges, neighbours, ribbons, flags, numbers);
    ASSERT_EQ(fits[loop].Run(network, loop), 0);
    const std::vector<VKMBvqPowerFit::EdgeReport> reports = network.GetEdgeReports();
    ASSERT_EQ(reports.size(), static_cast<size_t>(loopEdges.Size()));
    EXPECT_EQ(network.GetMissedTangentEdges(), 0);
    for (int i = 1; i <= loopEdges.Size(); ++i) {
      const VKMBvqPowerFit::EdgeReport& report = reports[i - 1];
      EXPECT_LT(report.measuredG0, 5 * 0.01);
      if (!neighbours[i] || flags[i] != 1) {
        EXPECT_EQ(report.measuredG1, -1);
        continue;
      }
      double angle = 0;
      const VKMEdge& edge = *loopEdges[i];
      for (int k = 0; k < 16; ++k) {
        const VKMMathPoint at = edge.EvalPoint(edge.GetLimits().At((k + 0.5) / 16));
        const VKMMathVector own = VKMNearestOnSurface(at, *fits[loop].face->GetSurface()).normal;
        const VKMMathVector other = VKMNearestOnSurface(at, *neighbours[i]->GetSurface()).normal;
        const double between = own.AngleTo(other);
        angle = std::max(angle, std::min(between, 180 - between));
      }
      EXPECT_FALSE(report.positionOnly);
      EXPECT_NEAR(report.measuredG1, angle, 0.05);
      EXPECT_LT(report.measuredG1, 2 * 0.5);
      ++measured;
    }
  }
  EXPECT_EQ(measured, 4) << "each inner edge, once its first face is there";
}

// A spike 3 above the sphere inside the first quad pulls the face away from the points around it,
// farther than 25 point tolerances: the face is not recorded.
TEST_F(LoopFitting, RefusesAFaceFarFromAPointOfItsLoop) {
  const VKMMathPoint inside = kSkewMotion * NetworkPoint(-0.2, -0.2);
  size_t nearest = 0;
  for (size_t k = 1; k < arrays.points.size(); ++k) {
    if (arrays.points[k].DistanceTo(inside) < arrays.points[nearest].DistanceTo(inside)) {
      nearest = k;
    }
  }
  VKMMathPoint& spike = arrays.points[nearest];
  spike = spike + 3 * (spike - kCentre).Normalized();
  mesh = MakeMesh(factory, arrays);
  VKMBvqSurfaceNetworkAlgo network(factory);
  Prepare(network);
  Fit& refused = fits[1];
  ASSERT_EQ(refused.Run(network, 1), VKMBvqPowerFit::kStatusWarning);
  ASSERT_NE(refused.face, nullptr) << "the face stays the caller's";
  // The scan's vertices inside the quad, where the slopes of both its sides lie in -0.4..0.
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  double farthest = 0;
  for (const VKMMathPoint& point : arrays.points) {
    const VKMMathPoint local = back * point;
    if (local.z <= 0 || local.x / local.z <= -0.4 || local.x / local.z >= 0 ||
        local.y / local.z <= -0.4 || local.y / local.z >= 0) {
      continue;
    }
    farthest = std::max(
        farthest, VKMNearestOnSurface(point, *refused.face->GetSurface()).point.DistanceTo(point));
  }
  EXPECT_GT(farthest, 25 * 0.05);
  EXPECT_EQ(refused.count, 0);
  EXPECT_EQ(refused.largest, 0);
  ExpectNoFaceBesideQuad3(network);
}

TEST_F(LoopFitting, ValidatesFirstAndAnswersOneForWhatItCannotFit) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Fit fit;
  EXPECT_EQ(fit.Run(network, 1), 1) << "nothing given";
  for (const Loop& loop : Quads()) network.AddMesh(loop.cells, loop.orientations);
  EXPECT_EQ(fit.Run(network, 1), 1) << "not decoded";
  ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
  EXPECT_EQ(fit.Run(network, 0), 1);
  EXPECT_EQ(fit.Run(network, 5), 1);
  EXPECT_EQ(fit.Run(network, 1), 7) << "the validation fails without SN codes";
  const int second = fit.Run(network, 1);
  EXPECT_NE(second, 0);
  EXPECT_NE(second, 7) << "the engine stays, and is not validated again";
}

// The same quads, from the wires that the curve-network operator traces from six crossing arcs.
TEST_F(LoopFitting, FillsTheLoopsThatTheCurveNetworkOperatorFinds) {
  VKMListPtrVKMEdge arcs;
  for (const bool isAlongY : {false, true}) {
    for (const double k : kSlopes) {
      const double a[2] = {k, -0.6};
      const double b[2] = {k, 0.6};
      arcs.Append(MakeGreatArcEdge(factory, NetworkPoint(a[isAlongY], a[!isAlongY]),
                                   NetworkPoint(b[isAlongY], b[!isAlongY]), kSkewMotion, nullptr,
                                   nullptr));
    }
  }
  VKMHWBJournalList journal;
  VKMTopData data(MakeRef<VKMSoftwareConfiguration>(), &journal);
  VKMListPtrVKMCell supports;
  supports.Resize(arcs.Size());
  VKMRawCollint codes;
  codes.Resize(arcs.Size());
  const std::unique_ptr<VKMBvqTopCurveNetworkAlgoOper> curves(
      VKMCreateBvqTopCurveNetworkAlgoOper(factory, &data, arcs, supports, codes));
  curves->SetPolygon(mesh);
  curves->SetToleranceG0(0.5);
  curves->SetAngleG1Max(5);
  ASSERT_EQ(curves->Run(), S_OK) << curves->GetErrType();
  VKMListPtrVKMEdge networkEdges;
  VKMListPtrVKMFace supportFaces;
  VKMListPtrVKMWire wires;
  ASSERT_NE(curves->GetBody(networkEdges, supportFaces, wires), nullptr);
  int border = 0;
  for (VKMWire* wire : wires) {
    if (wire->GetNbEdges() == 8) border = wires.Locate(wire);
  }
  curves->SetDeleteLoop({border});
  VKMBody* body = curves->GetBody(networkEdges, supportFaces, wires);
  ASSERT_EQ(body->GetNbDomains(), 4);

  VKMBvqSurfaceNetworkAlgo network(factory);
  for (const VKMWire* wire : wires) {
    if (!wire) continue;
    VKMListPtrVKMCell cells;
    VKMRawCollint orientations;
    for (const auto& [edge, orientation] : wire->GetEdges()) {
      cells.Append(edge);
      orientations.Append(orientation > 0 ? 1 : -1);
    }
    network.AddMesh(cells, orientations);
  }
  ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
  ASSERT_EQ(edges.Size(), 12);
  ASSERT_EQ(nodes.Size(), 9);
  Constrain(network);
  network.SetPolygon(mesh);
  network.SetParameters(0.05, 0.01, 0.5, 2, 1, 0, 6, 64, 6, 8, 1, 0);
  ASSERT_EQ(network.ValidCurveNetwork(), 0);
  VKMListPtrVKMMathVector edgeNormals;
  network.GetConstraint(codes, edgeNormals);

  // The inner edges are those through the middle node, on x = 0 or y = 0.
  const VKMMathTransformation back = *kSkewMotion.Inverse();
  const auto isInner = [&](const VKMCell* cell) {
    const VKMMathPoint middle = back * static_cast<const VKMEdge*>(cell)->EvalMiddle();
    return std::abs(middle.x) < 1e-3 || std::abs(middle.y) < 1e-3;
  };
  for (int edge = 1; edge <= 12; ++edge) EXPECT_EQ(codes[edge], isInner(edges[edge]) ? 1 : 0);

  FitAll(network);
  for (int edge = 1; edge <= 12; ++edge) {
    if (!isInner(edges[edge])) continue;
    std::vector<int> loops;
    for (int loop = 1; loop <= 4; ++loop) {
      VKMListPtrVKMEdge loopEdges;
      VKMListPtrVKMFace loopFaces;
      VKMListPtrVKMCurve ribbons;
      VKMRawCollint flags, numbers;
      network.GetInfoLoopToFill(loop, loopEdges, loopFaces, ribbons, flags, numbers);
      if (numbers.Locate(edge) != 0) loops.push_back(loop);
    }
    ASSERT_EQ(loops.size(), 2u);
    const auto [gap, angle] = Seam(*static_cast<const VKMEdge*>(edges[edge]), loops[0], loops[1]);
    EXPECT_LT(gap, 0.02);
    EXPECT_LT(angle, 2.0);
  }
}

// Points a unit outside the arcs pull a face that fits them.
TEST_F(LoopFitting, FitsNoPointsWhenAskedNot) {
  mesh = MakeMesh(factory, Moved(IcosphereMesh(kNetworkRadius + 1, 5), kSkewMotion));
  for (const int usesPoints : {1, 0}) {
    SCOPED_TRACE(usesPoints);
    VKMBvqSurfaceNetworkAlgo network(factory);
    Prepare(network, usesPoints);
    Fit fit;
    ASSERT_EQ(fit.Run(network, 1), 0);
    double bulge = 0;
    for (const VKMMathPoint& point : SampleFace(*fit.face)) {
      bulge = std::max(bulge, point.DistanceTo(kCentre) - kNetworkRadius);
    }
    if (usesPoints == 1) {
      EXPECT_GT(bulge, 0.5);
    } else {
      EXPECT_LT(bulge, kFaceTolerance);
      EXPECT_EQ(fit.count, 0) << "no point to report";
      EXPECT_EQ(fit.points, nullptr);
    }
  }
}

// Span mode 1 gives each direction its own degree and spans, which the face never exceeds.
TEST_F(LoopFitting, HoldsEachDirectionToItsOwnDegreeAndSpans) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  Prepare(network);
  network.SetParameters(0.05, 0.01, 0.5, 2, 1, 1, 6, 3, 4, 2, 1, 0);
  Fit fit;
  ASSERT_EQ(fit.Run(network, 1), 0);
  const VKMSurface& surface = *fit.face->GetSurface();
  ASSERT_TRUE(surface.GetKnotVector(0) && surface.GetKnotVector(1));
  EXPECT_LE(surface.GetKnotVector(0)->GetDegree(), 5);
  EXPECT_LE(surface.GetKnotVector(1)->GetDegree(), 3);
  EXPECT_LE(surface.GetKnotVector(0)->GetNumberOfArcs(), 3);
  EXPECT_LE(surface.GetKnotVector(1)->GetNumberOfArcs(), 2);
  EXPECT_LT(LargestSphereError(*fit.face), kFaceTolerance);
}

// An order of 0 or less leaves no degree to fit with, down to the smallest int.
TEST_F(LoopFitting, RefusesOrdersWithoutADegree) {
  for (const int spanMode : {0, 1}) {
    for (const int order : {0, std::numeric_limits<int>::min()}) {
      SCOPED_TRACE(testing::Message() << "span mode " << spanMode << ", order " << order);
      VKMBvqSurfaceNetworkAlgo network(factory);
      Prepare(network);
      network.SetParameters(0.05, 0.01, 0.5, 2, 1, spanMode, order, 3, order, 2, 1, 0);
      Fit fit;
      EXPECT_NE(fit.Run(network, 1), 0);
    }
  }
}

// Each quad's region holds the vertices inside it, up to one ring of triangles.
TEST_F(LoopFitting, SplitsTheMeshIntoTheQuads) {
  VKMListPtrVKMBody bodies;
  for (const Loop& loop : Quads()) bodies.Append(BuildWireBody(*factory, UsesOf(loop)));

  const VKMMathTransformation back = *kSkewMotion.Inverse();
  double ring = 0;  // the longest side of a triangle
  for (const auto& corners : arrays.triangles) {
    for (int k = 0; k < 3; ++k) {
      ring =
          std::max(ring, arrays.points[corners[k]].DistanceTo(arrays.points[corners[(k + 1) % 3]]));
    }
  }
  VKMPGMSttSegmMeshFromCurvesNetwork segmentation(*mesh, bodies);
  ASSERT_EQ(segmentation.Run(), 0);
  for (int quad = 0; quad < 4; ++quad) {
    SCOPED_TRACE(quad);
    const double low[2] = {kSlopes[quad % 2], kSlopes[quad / 2]};
    const double high[2] = {kSlopes[quad % 2 + 1], kSlopes[quad / 2 + 1]};
    const VKMRawCollint region = segmentation.GetVertices(quad + 1);
    for (int vertex = 1; vertex <= std::ssize(arrays.points); ++vertex) {
      const VKMMathPoint point = back * arrays.points[vertex - 1];
      double outside = -VKMMathInfinite;
      for (int axis = 0; axis < 2; ++axis) {
        outside = std::max({outside, (low[axis] * point.z - point[axis]) / std::hypot(1, low[axis]),
                            (point[axis] - high[axis] * point.z) / std::hypot(1, high[axis])});
      }
      if (outside > 0 && outside <= ring) continue;
      EXPECT_EQ(std::ranges::binary_search(region, vertex), outside <= 0) << outside;
    }
  }
}

// A second layer of scan lies 5 below the sphere. The fit takes the part of the scan that its loop
// parts, and the sets of the segmentation when the environment asks for them: both keep it to its
// quad, and so to the outer layer.
TEST_F(LoopFitting, KeepsEachFitToItsQuadAboveAHiddenLayer) {
  mesh =
      MakeMesh(factory, Joined(arrays, Moved(IcosphereMesh(kNetworkRadius - 5, 5), kSkewMotion)));
  VKMBody* wires = WiresOf(Quads());
  const ScopedEnvironment segmentation("CLD_Bcx_SEGMENTATION", "1");
  for (const bool segments : {false, true}) {
    SCOPED_TRACE(segments);
    VKMBvqSurfaceNetworkAlgo network(factory);
    Prepare(network);
    ASSERT_EQ(network.ValidCurveNetwork(), 0);
    if (segments) network.ComputeSegmentationAlgo(wires);
    Fit fit;
    ASSERT_EQ(fit.Run(network, 4), 0);
    EXPECT_LT(LargestSphereError(*fit.face), kFaceTolerance);
  }
}

// The sets stay until the next segmentation: a later decoding of more loops leaves the new ones
// unrestricted.
TEST_F(LoopFitting, FitsALoopBeyondTheSetsOfAnEarlierSegmentation) {
  VKMBvqSurfaceNetworkAlgo network(factory);
  network.SetPolygon(mesh);
  network.SetParameters(0.05, 0.01, 0.5, 2, 1, 0, 6, 64, 6, 8, 1, 0);
  const std::vector<Loop> firstTwo{Quad(0, 0), Quad(1, 0)};
  for (const Loop& loop : firstTwo) network.AddMesh(loop.cells, loop.orientations);
  ASSERT_EQ(network.DecodeTopo(edges, nodes), 0);
  Constrain(network);
  ASSERT_EQ(network.ValidCurveNetwork(), 0);
  network.ComputeSegmentationAlgo(WiresOf(firstTwo));

  network.ResetCurveNetworkDefinition();
  Decode(network);
  ASSERT_EQ(network.ValidCurveNetwork(), 0);
  Fit fit;
  ASSERT_EQ(fit.Run(network, 4), 0);
  EXPECT_LT(LargestSphereError(*fit.face), kFaceTolerance);
}

// Scans without usable points still give an answer, and a cloud handed over is freed.
TEST_F(LoopFitting, AnswersForEmptyAndBrokenScans) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  IndexedMesh broken;
  broken.points.assign(3, VKMMathPoint(nan, nan, nan));
  broken.triangles.push_back({0, 1, 2});
  const auto cloudOf = [](int count, float value) {
    auto* xyz = static_cast<float*>(std::malloc(3 * sizeof(float) * std::max(count, 1)));
    std::fill(xyz, xyz + 3 * std::max(count, 1), value);
    return xyz;
  };
  const struct {
    const char* name;
    VKMCldPolygon* mesh;
    int cloudCount;
    float cloudValue;
  } cases[] = {
      {"empty mesh", MakeMesh(factory, IndexedMesh()), 0, 0},
      {"mesh of NaN", MakeMesh(factory, broken), 0, 0},
      {"no points", nullptr, 0, 0},
      {"cloud of NaN", nullptr, 100, nan},
      {"cloud of one place", nullptr, 100, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VKMBvqSurfaceNetworkAlgo network(factory);
    Decode(network);
    network.SetPolygon(c.mesh);
    network.SetCloudOfPoints(cloudOf(c.cloudCount, c.cloudValue), c.cloudCount);
    network.SetParameters(0.05, 0.01, 0.5, 2, 1, 0, 6, 64, 6, 8, 1, 0);
    Fit fit;
    if (fit.Run(network, 1) == 0) {
      ASSERT_NE(fit.face, nullptr);
      for (int k = 0; k < fit.count; ++k) EXPECT_TRUE(std::isfinite(fit.distances[k]));
    }
  }
}

}  // namespace
}  // namespace vkm::test
