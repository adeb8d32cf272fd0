/*
 * Runs the operators that cut, split, trim, project and smooth on each row of extreme or broken
 * geometry from ForEachHostileInput. A lambda gets one row at a time, with its own factory, and
 * builds the cutting tools it needs there. An operator may refuse a row through its return code, a
 * null result or a VKMError. What it does hand back as a result must have finite coordinates and
 * measures. After the lambda returns, ForEachHostileInput also checks that the row's own geometry
 * was left unchanged.
 */
#include "VKMCldEdgeFaceServices.h"
#include "VKMCldPolygonPlanarSectionOper.h"
#include "VKMCldPowerSmooth.h"
#include "VKMCldSegmentsOper.h"
#include "VKMCldTopBooleanOper.h"
#include "VKMCldTopProjectionOper.h"
#include "VKMCldTopSplitOper.h"
#include "platform/geometry/VKMCurve.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/meshops/trim/VKMPolyTrimOper.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "platform/topology/VKMEdge.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// A plane through the mean of the row's finite points, or through the origin.
VKMMathPlane MiddlePlane(const HostileInput& in) {
  VKMMathVector sum;
  int count = 0;
  for (const VKMMathPoint& point : in.points) {
    if (!point.IsFinite()) continue;
    sum += point.AsVector();
    ++count;
  }
  // With no finite point the count is 0, so the divisor is raised to 1 and the zero sum gives the
  // origin instead of 0/0. The normal is the z direction taken through kSkewMotion, the motion
  // that also places the dome.
  return {VKMMathPoint() + sum / std::max(count, 1), kSkewMotion * VKMMathVector(0, 0, 1)};
}

TEST(Hostile, PlanarSection) {
  ForEachHostileInput([](HostileInput& in) {
    // The second plane has a NaN in its origin. It is run after the good plane on the same
    // operator, so nothing may depend on a fresh object.
    VKMMathPlane planes[] = {MiddlePlane(in), {{0, 0, NAN}, {0, 0, 1}}};
    VKMCldPolygonPlanarSectionOper byMesh(in.mesh);
    VKMCldPolygonPlanarSectionOper byBody(in.meshBody);
    for (VKMCldPolygonPlanarSectionOper* oper : {&byMesh, &byBody}) {
      for (VKMMathPlane& plane : planes) {
        oper->Run(&plane);
        int count = 0;
        // Each call gives the next polyline and sets its point count, and null ends the loop. A
        // polyline of 5 points is read as 15 doubles. A failed ASSERT leaves only the lambda, so
        // the remaining rows still run.
        while (const double* xyz = oper->GetResultInDouble(count)) {
          ASSERT_GE(count, 2);
          for (int i = 0; i < 3 * count; ++i) ASSERT_TRUE(std::isfinite(xyz[i]));
        }
      }
    }
  });
}

TEST(Hostile, MeshBooleanSplitAndIntersection) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldBody* cube =
        MakeMeshBody(in.factory, Moved(BoxMesh({-3, -3, -3}, {4, 4, 4}), kSkewMotion));
    VKMCldPolygon* cubeMesh = cube->GetMeshes().front();
    VKMCldTopBooleanOper oper;
    // Both orders are tried, because the two operands need not be treated alike: the hostile body
    // is first the one worked on, then the other one. A null result passes HasFinitePoints.
    for (const auto& [first, second] :
         {std::pair(in.meshBody, cube), std::pair(cube, in.meshBody)}) {
      EXPECT_TRUE(HasFinitePoints(oper.Run(first, second, 1, 1)));
      EXPECT_TRUE(HasFinitePoints(oper.RunNew(first, second, 1, 0)));
    }

    VKMCldTopSplitOper split(in.factory);
    VKMCldSegmentsOper segments(in.factory);
    for (const auto& [mesh, tool] : {std::pair(in.mesh, cubeMesh), std::pair(cubeMesh, in.mesh)}) {
      if (SUCCEEDED(split.Run(mesh, tool))) {
        EXPECT_TRUE(HasFinitePoints(split.GetResult()));
      }
      if (SUCCEEDED(segments.Run(mesh, tool))) {
        EXPECT_TRUE(HasFinitePoints(segments.GetResult()));
      }
    }
  });
}

TEST(Hostile, MeshTrim) {
  ForEachHostileInput([](HostileInput& in) {
    // GetArrays is called on the mesh below, so the row without a mesh has to stop here.
    if (!in.mesh) return;
    const VKMMathPlane plane = MiddlePlane(in);
    const double size = in.size;
    // Takes plane coordinates as fractions of the row's size, so the same polylines suit the huge
    // and the tiny dome. With a size of 4, at(-1, 0.1) evaluates the plane at (-4, 0.4).
    const auto at = [&](double u, double v) { return plane.EvalPoint(u * size, v * size); };
    // An open line across the middle, a closed triangle that repeats its first point, and the
    // row's own points, which may hold NaN or infinity.
    const VKMMathSetOfPoints polylines[] = {
        VKMMathSetOfPoints({at(-1, 0.1), at(0, 0), at(1, -0.1)}),
        VKMMathSetOfPoints({at(-0.2, -0.2), at(0.2, -0.2), at(0.2, 0.2), at(-0.2, -0.2)}),
        VKMMathSetOfPoints(in.points)};
    for (const VKMMathSetOfPoints& polyline : polylines) {
      // Each polyline gets a new mesh, so no cut carries over to the next one and in.mesh is not
      // touched.
      const auto mesh = MakePolyMesh(in.mesh->GetArrays());
      VKMPolyTrimOper trim(mesh.Get(), nullptr);
      if (trim.AddTrimPoints(polyline) != 0 || trim.Run() != 0) continue;
      int count = 0;
      VKMIPolyMesh** pieces = nullptr;
      trim.GetComponents(count, pieces);
      int triangles = 0;
      for (int piece = 0; piece < count; ++piece) triangles += pieces[piece]->GetNbTriangles();
      // The pieces must share out the trimmed mesh: no triangle is lost or counted twice.
      EXPECT_EQ(triangles, mesh->GetNbTriangles());
    }
  });
}

TEST(Hostile, CurveProjection) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldTopProjectionOper oper(in.factory);
    VKMListPtrVKMCldCell curves;
    curves.Append(in.scan);
    VKMListPtrVKMCell edges;
    edges.Append(static_cast<VKMCell*>(MakeLineEdge(in.factory, {-20, -20, 5}, {20, 20, 5})));
    const VKMMathVector direction(0, 0, -1);
    for (VKMCldBody* target : {in.meshBody, in.cloudBody}) {
      // Two targets, two modes and two values for each flag make 16 combinations. With a scan and
      // an edge projected in each, one operator does 32 runs per row.
      for (const int mode : {0, 1}) {
        for (const unsigned char onMeshes : {0, 1}) {
          for (const unsigned char byIntersection : {0, 1}) {
            EXPECT_TRUE(HasFinitePoints(
                oper.Run(mode, 0.5, onMeshes, byIntersection, target, direction, curves)));
            EXPECT_TRUE(HasFinitePoints(
                oper.Run(mode, 0.01, 1.5, onMeshes, byIntersection, target, direction, edges)));
          }
        }
      }
    }
  });
}

TEST(Hostile, SmoothingOfPoints) {
  ForEachHostileInput([](HostileInput& in) {
    VKMMathSetOfPointsND points(in.points);
    VKMCldPowerSmooth smooth(in.factory, &points, 0.01, 5, 30);
    // A refusal is accepted, but a return of 0 promises a curve that can be evaluated at the start
    // of its range.
    if (smooth.Run() != 0) return;
    const VKMNurbsCurve* curve = smooth.GetResult();
    ASSERT_NE(curve, nullptr);
    EXPECT_TRUE(curve->EvalPoint(curve->GetLimits().GetLow()).IsFinite());
    EXPECT_TRUE(std::isfinite(smooth.GetMaxDeviation()));
  });
}

TEST(Hostile, EdgesOnMeshes) {
  ForEachHostileInput([](HostileInput& in) {
    const VKMCldEdgeFaceServices tools;
    VKMMathPoint projected;
    VKMMathVector normal;
    // The outputs are read only after a return of 0; on any other code their content is not looked
    // at.
    if (tools.NormalePointOnPolygone(in.mesh, {1, 2, 3}, projected, normal) == 0) {
      EXPECT_TRUE(projected.IsFinite() && normal.IsFinite());
    }

    const VKMEdge* edge = MakeLineEdge(in.factory, {-2, 1, 3}, {4, 2, 5});
    VKMRawColldouble points, vectors;
    VKMRawCollint sides;
    double length = 0, maximum = 0;
    int index = 0;
    if (tools.DeviationEdgePolygone(edge, in.mesh, 0.5, points, vectors, sides, &length, &maximum,
                                    &index) == 0) {
      EXPECT_TRUE(std::isfinite(maximum));
    }

    // Starts as null, so that a reported success without a curve is caught by the ASSERT below.
    VKMCurve* curve = nullptr;
    double largest = 0, mean = 0;
    if (tools.ProjectCurveOnPolygon(in.factory, in.mesh, edge, nullptr, 0.02, 5, 15, curve, largest,
                                    mean) == 0) {
      ASSERT_NE(curve, nullptr);
      EXPECT_TRUE(std::isfinite(largest) && std::isfinite(mean));
      EXPECT_TRUE(curve->EvalPoint(curve->GetLimits().GetLow()).IsFinite());
    }
  });
}

}  // namespace
}  // namespace vkm::test
