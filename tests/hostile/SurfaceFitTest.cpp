/*
 * Puts the surface fitting, iso-value, contour cleaning and mesh cleaning code through hostile
 * rows. Each test sets up one tool from the row's mesh, floats or points, lets it refuse, and
 * checks that whatever it does return is finite. Lengths such as tolerances and steps are mostly
 * fractions of the row's size, so they stay in proportion for huge and tiny rows. The mesh
 * cleaning test edits its input, so it compares before with after instead of asking for finite
 * points.
 */
#include <cmath>
#include <cstdlib>

#include "VKMBvqAlgoBaseMeshServices.h"
#include "VKMBvqContourCleaner.h"
#include "VKMBvqIntersectOperator.h"
#include "VKMBvqPowerFit.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/topology/VKMEdge.h"
#include "platform/topology/VKMFace.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/EdgeShapes.h"

namespace vkm::test {
namespace {

TEST(Hostile, PowerFit) {
  ForEachHostileInput([](HostileInput& input) {
    // A square about the first finite point, as large as the points, and no boundary at all.
    VKMMathPoint centre;
    // Taking the first finite point keeps a bad leading point from spoiling all four corners. If
    // no point is finite, the centre stays as it was constructed.
    for (const VKMMathPoint& point : input.points)
      if (point.IsFinite()) {
        centre = point;
        break;
      }
    const double half = input.size / 2;
    const VKMMathPoint corners[] = {
        centre + VKMMathVector(-half, -half, 0), centre + VKMMathVector(half, -half, 0),
        centre + VKMMathVector(half, half, 0), centre + VKMMathVector(-half, half, 0)};
    VKMListPtrVKMCell square, faces;
    VKMRawCollint codes;
    for (int i = 0; i < 4; ++i) {
      // The modulo closes the loop: edge 3 runs from corner 3 back to corner 0. The faces and
      // codes grow with the edges, so the three lists keep equal lengths; the codes become 0, 1,
      // 0, 1.
      square.Append(
          static_cast<VKMCell*>(MakeLineEdge(input.factory, corners[i], corners[(i + 1) % 4])));
      faces.Append(nullptr);
      codes.Append(i % 2);
    }
    // Four fits in all: with and without the boundary, from the mesh and from the raw points. Each
    // has a new fitter, so a boundary or source set for one cannot reach the next.
    for (const bool hasBoundary : {true, false}) {
      for (const bool fromMesh : {true, false}) {
        VKMBvqPowerFit fit(input.factory, nullptr);
        fit.SetG0Points(0.01 * input.size);
        fit.SetG0GlobalCourbes(0.001 * input.size);
        fit.SetAlgoQualite(1);
        if (fromMesh)
          fit.SetPolygon(input.mesh);
        else
          fit.SetCloudOfPoints(const_cast<float*>(input.Floats()), input.Count());
        if (hasBoundary) fit.SetCurves(square, faces, codes, 1);
        VKMBody* body = nullptr;
        VKMFace* face = nullptr;
        // On failure both outputs must still be null, so a caller is never left with half a
        // result. That is why they are set to null just before the call.
        if (fit.MakeFace(body, face) != 0) {
          EXPECT_FALSE(face || body);
          continue;
        }
        // An ASSERT returns from the enclosing lambda, so the surface is not dereferenced below
        // when it is missing.
        ASSERT_TRUE(face && face->GetSurface());
        const VKMSurface& surface = *face->GetSurface();
        // One sample in the middle of the parameter range, at half of each limit.
        EXPECT_TRUE(surface.EvalPoint(surface.GetLimits().At(0.5, 0.5)).IsFinite());
        double largest = 0, mean = 0, deviation = 0;
        fit.GetErreurStatistique(largest, mean, deviation);
        EXPECT_TRUE(std::isfinite(largest) && std::isfinite(mean) && std::isfinite(deviation));
        int* indices = nullptr;
        int count = 0;
        double percent = 0;
        fit.GetErreurSupValue(0.0, indices, count, percent);
        // The array is released with free, not delete[]. Since free accepts null, no check is
        // needed when nothing was returned.
        std::free(indices);
      }
    }
  });
}

/// A value for each vertex from 1, as the iso-value tracer reads them: the height above a tilted
/// plane, which crosses the dome.
std::vector<double> Heights(const HostileInput& in) {
  // Slot 0 belongs to no vertex and keeps the filler value. With 5 points there are 6 values, and
  // the height of points[0] is in values[1]. A point that is not finite gives a height that is not
  // finite.
  std::vector<double> values(in.points.size() + 1, VKMdoubleMax);
  const VKMMathVector up = VKMMathVector(0.2, -0.3, 1).Normalized();
  for (std::size_t i = 0; i < in.points.size(); ++i)
    values[i + 1] = Dot(in.points[i].AsVector(), up);
  return values;
}

TEST(Hostile, IsoValueContours) {
  ForEachHostileInput([](HostileInput& in) {
    std::vector<double> values = Heights(in);
    VKMBvqIntersectOperator oper(in.mesh);
    if (!oper.SetPoids(values.data())) return;
    // Halfway between the extremes, so that the level falls inside the range of the weights: 2 and
    // 8 give 5.
    const double middle = (oper.GetMinWeight() + oper.GetMaxWeight()) / 2;
    EXPECT_TRUE(std::isfinite(middle));
    for (const unsigned char split : {0, 1}) {
      // The order matters: Run is reached only when InitRun has accepted the level, and the
      // results are read only when both succeed.
      if (!oper.InitRun(middle, 2, split, 1) || !oper.Run()) continue;
      int count = 0;
      VKMCldBody* body = nullptr;
      if (oper.GetResult(count, body)) {
        EXPECT_TRUE(HasFinitePoints(body));
      }
      VKMCldBody* below = nullptr;
      VKMCldBody* above = nullptr;
      // The two parts share the mesh's own points, as they are.
      if (oper.GetSplitResult(below, above) && in.IsFinite()) {
        EXPECT_TRUE(HasFinitePoints(below) && HasFinitePoints(above));
      }
    }
    oper.InitGetPolyline(middle, 2);
    // Each call hands out the next polyline and sets count to its number of points; null ends the
    // loop. The points are packed as x, y, z, so 4 points mean 12 floats to check.
    for (int count = 0; const float* xyz = oper.GetPolyline(count);) {
      for (int i = 0; i < 3 * count; ++i) ASSERT_TRUE(std::isfinite(xyz[i]));
    }
  });
}

/// A closed contour through some of the row's points, those not finite among them.
TEST(Hostile, ContourCleaning) {
  ForEachHostileInput([](HostileInput& in) {
    std::vector<VKMMathPoint> corners;
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{17}, std::size_t{30}, in.points.size() - 1}) {
      if (i < in.points.size()) corners.push_back(in.points[i]);
    }
    VKMListPtrVKMCell edges;
    // With no corners the body never runs, so the modulo never divides by zero. Otherwise the last
    // corner is joined to the first.
    for (std::size_t i = 0; i < corners.size(); ++i) {
      try {
        edges.Append(MakeLineEdge(in.factory, corners[i], corners[(i + 1) % corners.size()]));
      } catch (const VKMError&) {  // no line between coincident points
      }
    }
    for (const unsigned char isClosed : {0, 1}) {
      VKMBvqContourCleaner cleaner(in.factory, edges, 0);
      cleaner.SetIsClosed(isClosed);
      cleaner.OnReapproxime(1);
      cleaner.SetParamApprox(in.size / 100, 3, 4);
      VKMListPtrVKMCell result;
      int status = 0;
      // The status is left unread, and the result list is checked whatever it says.
      cleaner.RunCleaner(result, status);
      VKMListPtrVKMEdge cleaned;
      // HasFiniteEdges needs edges, while the cleaner returns cells. A cell that is no edge
      // becomes a null entry here.
      for (VKMCell* cell : result) cleaned.Append(dynamic_cast<VKMEdge*>(cell));
      EXPECT_TRUE(HasFiniteEdges(cleaned));
    }
  });
}

/// It collapses short edges of the mesh it is given, in place.
TEST(Hostile, BaseMeshCleaning) {
  ForEachHostileInput(
      [](HostileInput& in) {
        if (!in.mesh) return;
        // A copy, not a reference: the call below changes the mesh in place, and the comparison
        // needs the points as they were.
        const std::vector<VKMMathPoint> before = in.mesh->GetPoints();
        VKMBvqAlgoBaseMeshServices::DetectSmallEdgesAndBigValence(in.factory, in.mesh, 6);
        const auto nonFinite = [](const std::vector<VKMMathPoint>& points) {
          return std::ranges::count_if(points, [](const VKMMathPoint& p) { return !p.IsFinite(); });
        };
        // The row may bring bad points of its own, so the demand is only that their number does
        // not grow: with 2 before, 2 or fewer may remain.
        EXPECT_LE(nonFinite(in.mesh->GetPoints()), nonFinite(before));
      },
      Inputs::MayBeEdited);
}

}  // namespace
}  // namespace vkm::test
