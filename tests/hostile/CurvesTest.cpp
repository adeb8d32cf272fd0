/*
 * Drives the curve tools with the hostile rows: curves on a mesh, curves on a support body, and
 * the algorithms behind fillet lines and scan conversion. The first tests click a few points of a
 * row on the row's own mesh or cloud, run the curve and look at the points or edges it produces.
 * The last one puts the row's points on a sound plate instead, which separates bad points from bad
 * supports. Operators may refuse, but results reported as valid must be finite.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "VKMCldCurveOnMesh.h"
#include "VKMCldCurveOnSupportAlgos.h"
#include "VKMCldGeoCurveOnSupportOper.h"
#include "VKMCldTopCurve.h"
#include "VKMCldTopCurveOnSupportOper.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/math/VKMMathLists.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"

namespace vkm::test {
namespace {

TEST(Hostile, CurveOnMesh) {
  ForEachHostileInput([](HostileInput& input) {
    for (const auto continuity : {VKMCldCurveOnMesh::kSmooth, VKMCldCurveOnMesh::kCorner}) {
      VKMCldCurveOnMesh curve;
      curve.SetMesh(input.mesh);
      const double view[3] = {0.3, -0.2, 1};
      // Samples a few points from a large row; with 100 points the step is 25 and four are added.
      // The lower bound of 1 keeps the loop moving when a row has fewer than four points.
      const int step = std::max(1, input.Count() / 4);
      for (int i = 0; i < input.Count(); i += step) {
        curve.AddPoint(input.points[i].ToArray().data(), view);
      }
      // Points are numbered from 1, so this covers the inner ones and leaves the two ends alone:
      // of four points, numbers 2 and 3.
      for (int i = 2; i < curve.GetNbPoints(); ++i) curve.SetContinuity(i, continuity);
      curve.Run();
      double* xyz = nullptr;
      const int count = curve.GetPointsOnCubic(1, curve.GetNbPoints(), &xyz);
      for (int k = 0; k < 3 * count; ++k) EXPECT_TRUE(std::isfinite(xyz[k]));
      // The curve allocates the array and the caller frees it. If none was allocated the pointer
      // is still null, which free accepts.
      std::free(xyz);

      // The event names point 2, so the curve needs at least two points. The run after it works on
      // a curve that has been through a run already.
      if (curve.GetNbPoints() > 1) curve.SetEvent(VKMCldCurveOnMesh::kPointChanged, 2);
      curve.Run();

      VKMTopData data(MakeRef<VKMSoftwareConfiguration>());
      const std::unique_ptr<VKMCldTopCurve> oper(
          VKMCldTopCreateCurve(&curve, input.factory, &data));
      if (!oper) continue;
      // A nonzero return means that no curve was built, so there is no wire to check.
      if (oper->BuildCurve(false) != 0) continue;
      const VKMBody* wire = oper->GetResult();
      // The wire may be missing even after a successful build; an empty vector then skips the
      // loop.
      for (const VKMEdge* edge : wire ? wire->GetAllEdges() : std::vector<VKMEdge*>()) {
        EXPECT_TRUE(std::isfinite(edge->CalcLength()) && edge->EvalMiddle().IsFinite());
      }
    }
  });
}

TEST(Hostile, CurveOnSupport) {
  ForEachHostileInput([](HostileInput& input) {
    for (VKMCldBody* support : {input.meshBody, input.cloudBody}) {
      VKMCldGeoCurveOnSupportOper* curve = VKMCldGeoCurveOnSupportOper::GetOperator(support);
      if (!curve) continue;
      const double view[3] = {0.3, -0.2, -1};
      const int step = std::max(1, input.Count() / 3);
      for (int i = 0; i < input.Count(); i += step) {
        int index = 0;
        curve->AddPoint(input.points[i].ToArray().data(), view, index);
      }
      const bool ran = curve->Run();
      if (ran) {
        for (const VKMEdge* edge : curve->GetCurve()->GetAllEdges()) {
          EXPECT_TRUE(std::isfinite(edge->CalcLength()) && edge->EvalMiddle().IsFinite());
        }
      }
      // Pairs with GetOperator, which looks the operator up by its support. The curve pointer must
      // not be used after this call.
      VKMCldGeoCurveOnSupportOper::ReleaseOperator(support);
    }
  });
}

// An empty list counts as finite, so algorithms that produce nothing pass.
bool AreFinite(const VKMListValVKMMathPoint& points) {
  return std::ranges::all_of(points, &VKMMathPoint::IsFinite);
}

TEST(Hostile, CurveOnSupportAlgorithms) {
  using Algos = VKMCldCurveOnSupportAlgos;
  ForEachHostileInput([](HostileInput& input) {
    // An empty row has no middle point, so a default point takes its place.
    VKMMathPoint centre = input.Count() > 0 ? input.points[input.Count() / 2] : VKMMathPoint();
    VKMMathVector normal(0.3, -0.2, 1);
    const double width = input.size / 10;

    VKMListValVKMMathPoint line;
    const VKMMathPoint picked = centre;
    if (Algos::ComputeFilletMedianLine(input.meshBody, input.mesh, centre, normal, width, line)) {
      EXPECT_TRUE(AreFinite(line) && centre.IsFinite());
    }
    // The median line call can move the centre it is given, so the picked point is put back before
    // the next algorithm uses it.
    centre = picked;
    VKMMathPoint median;
    if (Algos::ComputeMedianLinePoint(input.meshBody, input.mesh, centre, normal, width, median)) {
      EXPECT_TRUE(median.IsFinite());
    }
    std::vector<float> floats = input.floats;
    VKMMathPoint bulge;
    int number = -1;
    // The range runs from index 0 to Count() - 1 and needs two different ends, hence at least two
    // points.
    if (input.Count() > 1 && Algos::FindMaxCurveLocation(input.mesh, floats.data(), 0,
                                                         input.Count() - 1, bulge, number)) {
      EXPECT_TRUE(bulge.IsFinite());
      EXPECT_GT(number, 0);
    }

    // Each flag goes with the flank at the same index, and a flank is checked when its flag is
    // set. ComputeFilletPoints fills entries 0 and 1; ComputeFictivePoints then takes those along
    // with 2 and 3.
    unsigned char found[4] = {};
    VKMMathPoint flanks[4];
    Algos::ComputeFilletPoints(input.mesh, centre, normal, width, found[0], flanks[0], found[1],
                               flanks[1]);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(!found[i] || flanks[i].IsFinite());
    VKMListValVKMMathPoint backward, forward;
    Algos::ComputeFictivePoints(input.mesh, centre, normal, width, width, found[0], flanks[0],
                                found[1], flanks[1], 2, found[2], flanks[2], found[3], flanks[3],
                                backward, forward);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(!found[i] || flanks[i].IsFinite());
    EXPECT_TRUE(AreFinite(backward) && AreFinite(forward));

    VKMListValVKMMathPoint points, corners;
    VKMListValVKMMathVector vectors;
    // The two lists stay parallel, with one vector for each point.
    for (const VKMMathPoint& point : input.points) {
      points.Append(point);
      vectors.Append(normal);
    }
    Algos::PrepareScanToCurveConversion(input.mesh, points, corners);
    EXPECT_TRUE(AreFinite(corners));
    VKMListValVKMMathPoint breakPoints;
    VKMListValVKMMathVector breakVectors, tangents;
    VKMRawCollint breakIndices, curveStarts;
    for (const int mode : {2, 0, 6}) {
      // Mode 6 gets an index a third of the way into the row; the other modes get -1. The variable
      // is local to the loop, so a change made by the call does not reach the next mode.
      int index = mode == 6 ? input.Count() / 3 : -1;
      Algos::PrepareScanToCurvesConversion(input.mesh, points, vectors, breakPoints, breakIndices,
                                           breakVectors, tangents, curveStarts, 0, 0, mode, index);
    }
    // The same lists go through all three modes and are checked once, after the last. Every break
    // point must have its index.
    EXPECT_EQ(breakPoints.Size(), breakIndices.Size());
    EXPECT_TRUE(std::ranges::all_of(tangents, &VKMMathVector::IsFinite));
  });
}

TEST(Hostile, TrianglesBetweenTwoPoints) {
  ForEachHostileInput([](HostileInput& input) {
    // With fewer than two points there is no pair of ends to join, and front() and back() would be
    // undefined on an empty row.
    if (input.Count() < 2) return;
    VKMCldCurveOnMesh curve;
    curve.SetMesh(input.mesh);
    double* points = nullptr;
    int* triangles = nullptr;
    const int count =
        curve.GetPointsAndTriangles(input.points.front().ToArray().data(),
                                    input.points.back().ToArray().data(), &points, &triangles);
    // A triangle index must be valid for every returned point, so a negative marker is not
    // accepted.
    for (int i = 0; i < count; ++i) EXPECT_GE(triangles[i], 0);
    std::free(points);
    std::free(triangles);
  });
}

/// The row's points clicked on a sound plate, and drawn as a curve on it.
TEST(Hostile, CurveOfTheRowOnAPlate) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldBody* plateBody = MakeMeshBody(in.factory, GridMesh(8, 8, 2));
    VKMCldGeoCurveOnSupportOper onSupport;
    if (onSupport.SetSupport(plateBody)) {
      const double down[] = {0, 0, -1};
      // Takes every twelfth point, which keeps the curve short; an empty row adds nothing.
      for (std::size_t i = 0; i < in.points.size(); i += 12) {
        int index = 0;
        onSupport.AddPoint(in.points[i].ToArray().data(), down, index);
      }
      if (onSupport.Run()) {
        EXPECT_TRUE(HasFiniteEdges(onSupport.GetCurve()));
      }
    }

    VKMCldPolygon* plate = plateBody->GetMeshes().front();
    VKMCldCurveOnMesh curve;
    curve.SetMesh(plate);
    const double view[] = {0, 0, -1};
    for (std::size_t i = 0; i < in.points.size(); i += 12) {
      curve.AddPoint(in.points[i].ToArray().data(), view);
    }
    // Returning here leaks nothing, since the array is allocated further down.
    if (!curve.Run()) return;
    double* xyz = nullptr;
    const int count = curve.GetPointsOnCubic(1, curve.GetNbPoints(), &xyz);
    // The plate is sound, so finite input must give a finite curve. A row with non-finite points
    // is exempt from that, but still has to run to the end.
    EXPECT_TRUE(!in.IsFinite() ||
                std::ranges::all_of(PointsOf(xyz, count),
                                    [](const VKMMathPoint& point) { return point.IsFinite(); }));
    std::free(xyz);
  });
}

}  // namespace
}  // namespace vkm::test
