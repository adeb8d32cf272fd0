/*
 * Runs operators that fit circles, cylinders, tolerance zones and rigid motions on the rows of
 * ForEachHostileInput, and checks that what they report as a success is finite. A failure status,
 * an empty result or a zero radius is an answer too, so many checks sit behind the operator's own
 * verdict. No test here passes Inputs::MayBeEdited, so the rows must come back as they were. Where
 * an operator takes two shapes, the row is paired with a sound one, often in both roles. Two tests
 * compare values instead: a moved or scaled shape must give the same figure, scaled.
 */
#include <map>
#include <memory>
#include <string>

#include "VKMBvqScan2DOper.h"
#include "VKMCldBestFitByICP.h"
#include "VKMCldCSSolver.h"
#include "VKMCldCalliperOper.h"
#include "VKMCldCirclesServices.h"
#include "VKMCldConvexHull2DOper.h"
#include "VKMCldConvexHull3DOper.h"
#include "VKMCldCriterionTolZone.h"
#include "VKMCldFastAlignment.h"
#include "VKMCldFilterPointsAlgo.h"
#include "VKMCldGTCServices.h"
#include "VKMCldMCCircleOper.h"
#include "VKMCldMCCylinderOper.h"
#include "VKMCldMICircleOper.h"
#include "VKMCldMICylinderOper.h"
#include "VKMCldPlanMedian.h"
#include "VKMCldRepositAlgo3.h"
#include "VKMCldZPMOper.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

// Covers every quantity that the circle carries, so a finite radius with a NaN normal still fails.
bool IsFinite(const VKMCldStructCircles& circle) {
  return std::isfinite(circle.GetRayon()) && circle.GetCenter().IsFinite() &&
         circle.GetNormale().IsFinite() && circle.GetGeneratrice().IsFinite();
}

bool IsFinite(const VKMCldStructCylinder& cylinder) {
  // One test covers both terms: NaN or infinity in either makes the sum NaN or infinite, and
  // infinities of opposite sign add up to NaN. The same trick is used on sums throughout these
  // tests.
  return std::isfinite(cylinder.GetRayon() + cylinder.GetHeight()) &&
         cylinder.GetOrigine().IsFinite() && cylinder.GetAxis().IsFinite();
}

bool IsFinite(const VKMMathPlane& plane) {
  return plane.GetOrigin().IsFinite() && plane.GetNormal().IsFinite();
}

// Drops z and keeps count and order, so that index i means the same point in both lists; CheckZone
// below is handed both. Points that differ in z alone coincide here: (1, 2, 3) and (1, 2, 7) both
// give (1, 2).
std::vector<VKMMathPoint2D> Flat(const std::vector<VKMMathPoint>& points) {
  std::vector<VKMMathPoint2D> flat;
  for (const VKMMathPoint& point : points) flat.emplace_back(point.x, point.y);
  return flat;
}

/// A measured part that registration can fit the row onto, or the row onto it.
std::vector<VKMMathPoint> BoxPoints() {
  return Moved(BoxMesh({0, 0, 0}, {100, 100, 100}, 4).points);
}

TEST(Hostile, CircleOperators) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldMCCircleOper space(&in.points);
    space.InitMCCircle();
    const std::vector<VKMMathPoint2D> flat = Flat(in.points);
    // in.points exists in every row, so its address is not null even in the row "null". The null
    // mesh marks that row, and the operator then gets a null pointer here, while `space` above
    // gets an empty list.
    VKMCldMCCircleOper plane(in.mesh ? &flat : nullptr);
    plane.InitMCCircle();
    for (const VKMCldMCCircleOper* oper : {&space, &plane}) {
      // A radius of exactly 0 stands for no circle and is let through. NaN compares unequal to 0,
      // so a NaN radius does reach the check and fails it.
      if (oper->GetCircle().GetRayon() != 0) {
        EXPECT_TRUE(IsFinite(oper->GetCircle()));
      }
    }

    VKMCldMICircleOper inscribed(in.mesh ? &in.points : nullptr);
    inscribed.InitMICircle();
    for (const VKMCldStructCircles& circle : inscribed.GetCircles()) {
      // Each listed circle needs a positive radius: where nothing can be inscribed, the list has
      // to be empty rather than hold a circle of radius 0.
      EXPECT_TRUE(IsFinite(circle) && circle.GetRayon() > 0);
    }

    VKMCldPlanMedian median(&in.points);
    median.InitPlanMedian();
    // There is no status to ask here, so the plane has to be finite in every row, with NaN points
    // and with no points at all.
    EXPECT_TRUE(IsFinite(median.GetPlanMedian()));
  });
}

/// The kernels of the circle operators, on the row's points taken three by three.
TEST(Hostile, CircleKernels) {
  using Services = VKMCldCirclesServices;
  ForEachHostileInput([](HostileInput& in) {
    // The kernels take three points by index and have no answer for fewer, so rows with less than
    // three are left out.
    if (in.points.size() < 3) return;
    VKMCldPlanMedian plane(&in.points);
    plane.InitPlanMedian();
    const std::vector<VKMMathPoint2D> flat = plane.projection();
    const int count = static_cast<int>(flat.size());
    for (int i = 0; i + 2 < count; i += 3) {
      // The remainder keeps the indices in range but may repeat them, which is wanted. With 10
      // points and i = 6 they are 6, 13 % 10 = 3 and 23 % 10 = 3, a triple with two equal points;
      // with 7 points and i = 0 they are 0, 0 and 3.
      const int indices[] = {i, (i + 7) % count, (i + 17) % count};
      VKMCldStructCircles circle;
      // This kernel reports whether it found a circle, so its success has to be finite even for
      // NaN points. The two below give no such verdict, and are held to a finite circle only if
      // the row's points are finite.
      if (Services::CalculCerclePortePar3pts(plane, in.points[indices[0]], in.points[indices[1]],
                                             in.points[indices[2]], circle)) {
        EXPECT_TRUE(IsFinite(circle));
      }
      Services::ComputationCenterMCCircle(plane, flat, indices, circle);
      EXPECT_TRUE(!in.IsFinite() || IsFinite(circle));
      // The kernel returns a new object that the caller owns; the pointer frees it at the end of
      // each pass.
      const std::unique_ptr<VKMCldStructCircles> diameter(
          Services::ComputationCenterMCCircle_2pts(plane, flat, indices));
      EXPECT_TRUE(!in.IsFinite() || IsFinite(*diameter));
    }
  });
}

TEST(Hostile, CylinderOperators) {
  ForEachHostileInput([](HostileInput& in) {
    for (VKMCldBody* body : {in.meshBody, in.cloudBody}) {
      VKMCldMCCylinderOper circumscribed;
      circumscribed.InitMCCylinder(body);
      VKMCldMICylinderOper inscribed;
      inscribed.InitMICylinder(body);
      for (const VKMCldStructCylinder& cylinder :
           {circumscribed.GetCylinder(), inscribed.GetCylinder()}) {
        // A zero axis marks that no cylinder was found, and the radius must then be 0 as well, so
        // that a caller who looks at the radius alone is not misled.
        if (!cylinder.GetAxis().IsZero()) {
          EXPECT_TRUE(IsFinite(cylinder));
        } else {
          EXPECT_EQ(cylinder.GetRayon(), 0);
        }
      }
      // The inscribed cylinder cannot be wider than the circumscribed one. The comparison holds at
      // 0 and 0 when neither was found, and it fails if either radius is NaN.
      EXPECT_LE(inscribed.GetCylinder().GetRayon(), circumscribed.GetCylinder().GetRayon());
    }
  });
}

TEST(Hostile, FormCharacteristics) {
  ForEachHostileInput([](HostileInput& in) {
    // ComputeCylinderAxis takes these as a first guess and may overwrite them. The calls below go
    // on with whatever it left, also after a failure, so they are tried with a poor axis too.
    VKMMathPoint origin(1, 2, 3);
    VKMMathVector axis(0, 0, 1);
    double height = in.size;
    float spread = 0;
    if (SUCCEEDED(
            VKMCldGTCServices::ComputeCylinderAxis(in.meshBody, origin, axis, height, &spread))) {
      EXPECT_TRUE(origin.IsFinite() && axis.IsFinite() && std::isfinite(height + spread));
    }
    // Replaces a height that is unusable after the fit. NaN, infinity, 0 and -2 all fall back to
    // in.size, which is at least defined as 1 for a row without extent, so the sections below get
    // a positive length.
    const double length = std::isfinite(height) && height > 0 ? height : in.size;

    float circularity = 0, largest = 0, smallest = 0, straightness = 0, distance = 0;
    if (SUCCEEDED(VKMCldGTCServices::ComputeCircularity(in.meshBody, origin, axis, length, 5,
                                                        circularity))) {
      EXPECT_TRUE(std::isfinite(circularity) && circularity >= 0);
    }
    if (SUCCEEDED(
            VKMCldGTCServices::ComputeCircularityFromSimpleCircle(in.scanBody, circularity))) {
      EXPECT_TRUE(std::isfinite(circularity));
    }
    if (SUCCEEDED(VKMCldGTCServices::ComputeCylinderDiameter(in.meshBody, in.size, origin, axis,
                                                             length, 5, largest, smallest))) {
      // Beyond being finite, the two diameters must be in order and not negative; a swapped pair
      // would fail.
      EXPECT_TRUE(std::isfinite(largest + smallest) && smallest <= largest && smallest >= 0);
    }
    if (SUCCEEDED(VKMCldGTCServices::ComputeGeneratrixFromConic(in.meshBody, origin, axis, length,
                                                                4, straightness))) {
      EXPECT_TRUE(std::isfinite(straightness) && straightness >= 0);
    }
    VKMMathPoint lineOrigin;
    VKMMathVector lineDirection;
    if (SUCCEEDED(VKMCldGTCServices::ComputeMeanLineFromConic(in.meshBody, origin, axis, length, 5,
                                                              lineOrigin, lineDirection, distance,
                                                              nullptr, nullptr))) {
      EXPECT_TRUE(lineOrigin.IsFinite() && lineDirection.IsFinite() && std::isfinite(distance));
    }
    const VKMCldCriterionTolZone criterion(VKMCldCriterionTolZone::kMinimumCircumscribed);
    // The result is a list with no status. An empty one passes, and each centre that is given has
    // to be finite.
    for (const VKMMathPoint& centre : VKMCldGTCServices::ComputeRealAxeFromConic(
             in.cloudBody, origin, axis, length, 4, &criterion)) {
      EXPECT_TRUE(centre.IsFinite());
    }
    EXPECT_TRUE(IsFinite(VKMCldGTCServices::InitPlanMedian(in.points)));
  });
}

TEST(Hostile, ProfileAgainstNominal) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldBody* part =
        MakeMeshBody(in.factory, Moved(BoxMesh({0, 0, 0}, {10, 10, 10}, 3), kSkewMotion));
    VKMGeometry* nominal =
        MakeMesh(in.factory, Moved(BoxMesh({0, 0, 0}, {10, 10, 10}), kSkewMotion));
    // The row is the measured body in the first two cases and the nominal shape in the third. In
    // the row "null" that means a null body first, and then a sound body whose list of targets
    // holds a null.
    const std::pair<VKMCldBody*, VKMListPtrVKMGeometry> cases[] = {
        {in.cloudBody, {nominal}}, {in.meshBody, {nominal}}, {part, {in.mesh}}};
    for (const auto& [body, targets] : cases) {
      double profile = 0;
      if (SUCCEEDED(VKMCldGTCServices::ComputeProfileOfASurface(body, targets, {}, profile))) {
        EXPECT_TRUE(std::isfinite(profile));
      }
      VKMMathTransformation motion;
      if (SUCCEEDED(VKMCldGTCServices::ComputeTransfoByBestFit(body, targets, motion))) {
        EXPECT_TRUE(motion.IsFinite());
      }
    }
  });
}

TEST(Hostile, PlanarAndLinearZones) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldConvexHull3DOper hull(in.mesh ? &in.points : nullptr);
    // The zone operator works on the hull's indices and facets, which exist only once the hull has
    // been computed. Rows without a hull, such as collinear points, may skip this block.
    if (hull.ComputeConvexHull3D()) {
      VKMCldZPMOper zone(&in.points, hull.GetNbPointConvexHull3D(), &hull.GetIndexConvexHull3D(),
                         &hull.GetFacetsConvexHull(), &hull.GetFacetGestion());
      zone.Run();
      // A width still at VKMdoubleMax is read as "no candidate found". One of the two widths below
      // it is enough for the zone and its planes to be due.
      if (zone.GetMinimumWidthEE() < VKMdoubleMax || zone.GetMinimumWidthFV() < VKMdoubleMax) {
        EXPECT_TRUE(std::isfinite(zone.GetPlanarTolZone().GetWidth()));
        EXPECT_TRUE(IsFinite(zone.GetTopPlane()) && IsFinite(zone.GetBelowPlane()));
      }
      // Called for every hull, with or without a zone; only that it returns is tested.
      zone.GetPlanarTolZone().CheckZone(&in.points);
    }

    VKMCldConvexHull2DOper outline(Flat(in.points));
    outline.ComputeConvexHull2D();
    const std::vector<VKMMathPoint2D> polygon = outline.GetCounterClockWiseCloud();
    const VKMCldCalliperOper calliper(&polygon);
    // The calipers turn around the hull's corners, and `calliper` is given the address of
    // `polygon`, which therefore has to stay alive and unchanged while it is used.
    const std::vector<IndexAntipodalPair> pairs = calliper.GetPairsFromRotatingCalipers();
    int position = -1;
    // Asked even when there are no pairs, and must still be finite then. The minimum width below
    // is asked only when there is a pair to take it from.
    EXPECT_TRUE(std::isfinite(calliper.GetMaximumDiameter(pairs, &position)));
    if (!pairs.empty()) {
      const VKMCldLinearTolZone strip = calliper.GetMinimumWidth(pairs);
      EXPECT_TRUE(std::isfinite(strip.GetWidth()));
      strip.CheckZone(Flat(in.points), in.points);
    }
  });
}

/// The far, huge and tiny rows are the dome moved or scaled: each figure must follow. A cylinder
/// fitted to a dome is ill-posed, and is compared on a tube below.
TEST(Hostile, FiguresFollowTheShape) {
  std::map<std::string, std::map<std::string, double>> figures;  // by figure, then by row
  ForEachHostileInput([&](HostileInput& in) {
    // Files a figure under its name and the row's name. A row for which the operator found nothing
    // leaves no entry, except for the circumscribed circle, whose radius is kept whatever it is.
    const auto keep = [&](const char* figure, double value) { figures[figure][in.name] = value; };
    VKMCldMCCircleOper circumscribed(&in.points);
    circumscribed.InitMCCircle();
    keep("circumscribed circle", circumscribed.GetCircle().GetRayon());
    VKMCldMICircleOper inscribed(in.mesh ? &in.points : nullptr);
    inscribed.InitMICircle();
    if (!inscribed.GetCircles().empty()) keep("inscribed circle", inscribed.GetRadiusMICircle(0));

    VKMCldConvexHull3DOper hull(in.mesh ? &in.points : nullptr);
    if (hull.ComputeConvexHull3D()) {
      VKMCldZPMOper zone(&in.points, hull.GetNbPointConvexHull3D(), &hull.GetIndexConvexHull3D(),
                         &hull.GetFacetsConvexHull(), &hull.GetFacetGestion());
      zone.Run();
      keep("flatness", zone.GetPlanarTolZone().GetWidth());
    }
  });
  // The comparison waits until all rows are done, because the other rows are measured against the
  // dome's figure.
  for (const auto& [figure, byRow] : figures) {
    SCOPED_TRACE(figure);
    ExpectSimilarLengths(byRow, 1e-6);
  }
}

/// A tube that is moved or scaled like those rows keeps its cylinders. Far from the origin, points
/// rounded to single precision would lose a unit.
TEST(Hostile, CylindersFollowTheTube) {
  const double radius = 10;
  for (const auto& [scale, shift] :
       {std::pair(1.0, VKMMathVector()), std::pair(1e6, VKMMathVector()),
        std::pair(1e-8, VKMMathVector()), std::pair(1.0, VKMMathVector(1e7, -1e7, 1e7))}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale << ", shift " << shift.x);
    const ScopedFactory factory;
    // Reads from right to left: the skew motion first, then the scale about the origin, then the
    // shift. In this order the shift is not scaled, and the axis is not parallel to a coordinate
    // axis in any case.
    const VKMMathTransformation similarity = VKMMathTransformation(shift) *
                                             VKMMathTransformation(VKMMath3x3Matrix(scale), {}) *
                                             kSkewMotion;
    VKMCldBody* tube =
        MakeCloudBody(factory, Moved(TubeMesh(radius, 30, 48, 12), similarity).points);
    VKMCldMCCylinderOper outer;
    outer.InitMCCylinder(tube);
    VKMCldMICylinderOper inner;
    inner.InitMICylinder(tube);
    for (const VKMCldStructCylinder& cylinder : {outer.GetCylinder(), inner.GetCylinder()}) {
      ASSERT_FALSE(cylinder.GetAxis().IsZero());
      // Dividing by the scale puts all cases on one footing. At scale 1e6 the tube's radius is
      // 1e7, which divides back to 10, and the tolerance of 1e-4 then stands for 100 units of the
      // scaled tube.
      EXPECT_NEAR(cylinder.GetRayon() / scale, radius, 1e-5 * radius);  // every vertex is on it
    }
  }
}

TEST(Hostile, Registration) {
  ForEachHostileInput([](HostileInput& in) {
    // The cases below keep bare pointers into this array, so it has to outlive them.
    const std::vector<float> part = Flattened<float>(BoxPoints());
    VKMGeometry* reference =
        MakeMesh(in.factory, Moved(BoxMesh({0, 0, 0}, {100, 100, 100}), kSkewMotion));
    struct Case {
      VKMListPtrVKMGeometry targets;
      int count;
      const float* xyz;
    };
    // First the row moves onto a sound box, then the box's points move onto the row's mesh and
    // onto its cloud. Counts are in points: 300 floats are 100 points. In the row "null" the
    // moving points are null with a count of 0.
    const Case cases[] = {{{reference}, in.Count(), in.Floats()},
                          {{in.mesh}, static_cast<int>(part.size() / 3), part.data()},
                          {{in.cloudBody}, static_cast<int>(part.size() / 3), part.data()}};
    for (const Case& c : cases) {
      VKMCldBestFitByICP icp;
      VKMCldFastAlignment fast;
      fast.SetThreshold(in.size);
      // The casts give both addresses the base type; without them the braces hold two different
      // pointer types and no element type can be deduced.
      for (VKMCldBestFitRegistration* oper : {static_cast<VKMCldBestFitRegistration*>(&icp),
                                              static_cast<VKMCldBestFitRegistration*>(&fast)}) {
        // A refusal to load or a run that does not end in kDone is an answer, and the next
        // operator is tried.
        if (!oper->LoadTargets(c.targets) || !oper->LoadMovingPoints(c.count, c.xyz)) continue;
        if (oper->Run() != VKMCldBestFitRegistration::kDone) continue;
        VKMMathTransformation motion;
        VKMCldBestFitRegistration::Statistics statistics;
        // After kDone both getters have to deliver. ASSERT_TRUE leaves the lambda, so a failure
        // here skips the rest of this row but not the rows after it.
        ASSERT_TRUE(oper->GetTransformation(motion) && oper->GetStatistics(statistics));
        EXPECT_TRUE(motion.IsFinite());
        EXPECT_TRUE(std::isfinite(statistics.minimum + statistics.mean + statistics.maximum +
                                  statistics.standardDeviation + statistics.percentage));
      }
    }
  });
}

TEST(Hostile, Repositioning) {
  using Enum = VKMCldEnumReposit;
  ForEachHostileInput([](HostileInput& in) {
    std::vector<VKMMathPoint> picks;
    // For an empty row, size() - 1 wraps round to the largest size_t, and the range test below
    // rejects it. For one point, 0 and size() - 1 are the same index, so that point is picked
    // twice.
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{17}, std::size_t{30}, in.points.size() - 1}) {
      if (i < in.points.size()) picks.push_back(in.points[i]);
    }
    const VKMMathTransformation motion = kSkewMotion * kSkewMotion;
    for (const Enum::CTRSolverOption option : {Enum::kSingleSolve, Enum::kCombinatorial}) {
      for (const double weight : {0.0, 5.0}) {
        VKMCldCSSolver solver(in.factory);
        for (std::size_t i = 0; i < picks.size(); ++i) {
          const VKMMathPoint& part = picks[i];
          // The reference is the part under a known motion, so on sound rows the constraints agree
          // with each other and a solution exists.
          const VKMMathPoint reference = motion * part;
          // Each pick points to the next and the last to the first. If a point was picked twice,
          // the direction is the zero vector, and the line made of the second pick has no
          // direction.
          const VKMMathVector direction = picks[(i + 1) % picks.size()] - part;
          const VKMMathVector turned = motion * direction;
          const int type = static_cast<int>(i % 3);  // a point, a line, a plane
          solver.SetConstraint(weight, type, part.ToArray().data(), direction.ToArray().data(),
                               type, reference.ToArray().data(), turned.ToArray().data());
        }
        const Enum::Code code = solver.Run(option);
        // CheckErrorCode tells which codes leave a usable result. The check further down asks for
        // kDone itself.
        if (VKMCldCSSolver::CheckErrorCode(code)) {
          EXPECT_TRUE(solver.GetResult().IsFinite());
        }
        unsigned char isAngleUsed = 0, isDistanceUsed = 0;
        double angle = 0, distance = 0;
        if (code == Enum::kDone) {
          solver.CheckResult(isAngleUsed, angle, isDistanceUsed, distance);
          EXPECT_TRUE(std::isfinite(angle + distance));
        }
      }
    }
  });
}

TEST(Hostile, PointServicesOfInspection) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldRepositAlgo3 neighbours(in.cloudBody);
    if (neighbours.CloudPixelisation(VKMMathDirectionf(VKMMathVectorf(0, 0, 1)))) {
      // On the way in this is the number of neighbours wanted, on the way out the number found,
      // which cannot exceed the points of the row.
      int count = 5;
      int* found = nullptr;
      if (neighbours.GetNeighbours(2, count, found)) {
        EXPECT_LE(count, in.Count());
      }
      // Stands outside the success branch, so the array is freed after a failed call as well;
      // deleting null does nothing.
      delete[] found;
    }

    VKMCldFilterPointsAlgo filter(nullptr, in.factory);
    filter.SetPoints(in.Count(), in.Doubles());
    int kept = 0, left = 0;
    double* dense = nullptr;
    double* sparse = nullptr;
    if (filter.EstimateVoxels(in.size / 10)) filter.FilterByDensity(2, kept, dense, left, sparse);
    // The sum may fall short of the row: if no voxels could be estimated, the filter does not run
    // and both counts stay 0.
    EXPECT_LE(kept + left, in.Count());
    delete[] dense;
    delete[] sparse;
    double first = 0, second = 0, third = 0;
    if (filter.EstimateMetrics(4, first, second, third)) {
      filter.FilterByDistance(in.size / 5, kept, dense, left, sparse);
      EXPECT_EQ(kept + left, in.Count());
      delete[] dense;
      delete[] sparse;
    }

    VKMBvqScan2DOper recognizer(in.size / 100);
    if (recognizer.SetPoints(VKMMathSetOfPointsND(in.points)) &&
        recognizer.ComputeMedianPlane() != 2) {
      VKMRawCollint breaks;
      // Breaks at the first, middle and last point. They coincide on short rows: one point gives
      // 0, 0, 0 and two give 0, 1, 1.
      for (const int point : {0, in.Count() / 2, in.Count() - 1}) breaks.Append(point);
      recognizer.Run(breaks, {});
      for (int piece = 0; piece < recognizer.GetNumberOfCurves(); ++piece) {
        double radius = 0, minor = 0, start = 0, end = 0;
        int orientation = 0;
        VKMMathPlane plane;
        // Each piece is asked for both a circle and an ellipse, and either may decline. The
        // outputs are shared, but each is checked right after the call that succeeded.
        if (recognizer.GetCircle(piece, radius, plane, start, end, orientation)) {
          EXPECT_TRUE(std::isfinite(radius + start + end) && IsFinite(plane));
        }
        if (recognizer.GetEllipse(piece, radius, minor, plane, start, end, orientation)) {
          EXPECT_TRUE(std::isfinite(radius + minor + start + end) && IsFinite(plane));
        }
      }
    }
  });
}

}  // namespace
}  // namespace vkm::test
