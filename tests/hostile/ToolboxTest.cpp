/*
 * Runs the cloud and mesh tools on hostile rows: projections, distances, booleans, cuts,
 * selections, copies, measures and wires. Where a call has a status, its result is checked only
 * after success. Where it has none, some tests demand finite output only from rows whose points
 * are all finite. Small helpers supply the query points and the sound shapes that are set against
 * the row. One test uses no row and checks exact distances under large shifts and scales.
 */
#include <memory>

#include "VKMBvqAlgoServices.h"
#include "VKMCldDiscrCurveOper.h"
#include "VKMCldDistAnalysisRes.h"
#include "VKMCldGeoServices.h"
#include "VKMCldPolygonPlanarSectionOper.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldPowerSmooth.h"
#include "VKMCldProjectCloudOnPlane.h"
#include "VKMCldProjectionOper.h"
#include "VKMCldScanServices.h"
#include "VKMCldSegmentsOper.h"
#include "VKMCldSelectAlgo1.h"
#include "VKMCldTopBooleanOper.h"
#include "VKMCldTopDistAnalysisOper.h"
#include "VKMCldTopPortage.h"
#include "VKMCldTopProjectionOper.h"
#include "VKMCldTopServices.h"
#include "VKMCldTopSplitOper.h"
#include "VKMCloudMeshMergeOper.h"
#include "VKMCloudProjDirCrvOnPolygon.h"
#include "VKMCloudProjectCloudOnPlane.h"
#include "VKMCloudProjectCloudOnTrap.h"
#include "VKMCloudProjectCloudOnVect.h"
#include "VKMCloudProjectPtOnCloud.h"
#include "VKMCloudSmartDuplicateOper.h"
#include "VKMMshProjectionOper.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/math/VKMMathAxis.h"
#include "platform/math/VKMMathLists.h"
#include "platform/math/VKMMathSetOfPointsND.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMEdge.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Oper = VKMCldProjectionOper;

/// Points to project: some near the row's shapes, and the row's own.
std::vector<VKMMathPoint> Queries(const HostileInput& in) {
  // The two fixed points make sure that there is something to project even when the row is empty.
  std::vector<VKMMathPoint> queries{{1, 1, 1}, kSkewMotion * VKMMathPoint(2, 3, 12)};
  if (!in.points.empty()) queries.push_back(in.points.front() + VKMMathVector(0.1, 0.2, 0.3));
  // Every seventh point keeps the number of runs down: 20 points give the indices 0, 7 and 14.
  // Points that are not finite are kept, so the queries themselves can be hostile.
  for (std::size_t i = 0; i < in.points.size(); i += 7) queries.push_back(in.points[i]);
  return queries;
}

/// A sound part, to measure the row against or the row against it.
VKMCldBody* Part(const HostileInput& in) {
  // The grid is turned and moved by the same motion that other tests apply to their directions, so
  // the two stay matched. Each call builds another body in the row's factory.
  return MakeMeshBody(in.factory, Moved(GridMesh(6, 6, 2), kSkewMotion));
}

TEST(Hostile, ProjectionOperator) {
  ForEachHostileInput([](HostileInput& in) {
    // Each kind of shape alone, then two bodies together, so that the search also has to choose
    // between several targets.
    const VKMListPtrVKMGeometry targetLists[] = {
        {in.mesh}, {in.scan}, {in.cloud}, {in.meshBody, in.scanBody}, {in.cloudBody}};
    for (const VKMListPtrVKMGeometry& targets : targetLists) {
      for (const Oper::VKMCldPrjProjectionMode mode : {Oper::kNearest, Oper::kAlongDirection}) {
        // A new operator for each list and mode, so targets loaded earlier cannot answer for a
        // list that is refused.
        Oper oper;
        oper.SetProjectionMode(mode);
        oper.SetProjectionDirection(0.3, -0.2, 1.0);
        if (!oper.LoadTargets(targets, true)) continue;
        for (const VKMMathPoint& query : Queries(in)) {
          if (!oper.Run(query)) continue;
          // Both kinds of result are read from the same run. A foot is checked only if the
          // operator says that it found one.
          for (const Oper::VKMCldPrjResultType type : {Oper::kOnMesh, Oper::kCubic}) {
            VKMMathPoint foot;
            if (oper.GetResult(foot, type) != Oper::kNoProjection) {
              EXPECT_TRUE(foot.IsFinite());
            }
          }
          VKMMathVector normal;
          if (oper.GetNormal(normal)) {
            EXPECT_TRUE(normal.IsFinite());
          }
        }
      }
    }
  });
}

TEST(Hostile, MeshProjectionOperator) {
  ForEachHostileInput([](HostileInput& in) {
    for (const int mode : {0, 1}) {
      const std::unique_ptr<VKMMshProjectionOper> oper(
          VKMMshProjectionOper::CreateProjectionOper());
      oper->SetProjectionMode(mode);
      oper->SetProjectionDirection(0.3, -0.2, 1.0);
      VKMListPtrVKMIPolySurface surfaces{in.polyMesh};
      if (!oper->LoadTargets(surfaces, 1)) continue;
      for (const VKMMathPoint& query : Queries(in)) {
        if (!oper->Run(query)) continue;
        VKMMathPoint foot;
        VKMMathVector normal;
        // Here a nonzero value means that a foot was found, unlike the calls in which 0 is
        // success.
        if (oper->GetResult(foot) != 0) {
          EXPECT_TRUE(foot.IsFinite());
        }
        if (oper->GetNormal(normal)) {
          EXPECT_TRUE(normal.IsFinite());
        }
      }
    }
  });
}

TEST(Hostile, DistanceAnalysis) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldBody* part = Part(in);
    // The row is measured against the sound part, and then the part against the row, because
    // sources and targets play different roles.
    const std::pair<VKMListPtrVKMGeometry, VKMListPtrVKMGeometry> cases[] = {
        {{in.cloudBody}, {part}},
        {{in.meshBody, in.scanBody}, {part}},
        {{part}, {in.meshBody}},
        {{part}, {in.scanBody}},
        {{part}, {in.cloudBody}}};
    for (const auto& [sources, targets] : cases) {
      for (const bool isAbsolute : {false, true}) {
        VKMCldTopDistAnalysisOper analysis;
        analysis.SetAbsolute(isAbsolute);
        // Normals are asked for only in the signed runs, so the two flags are always opposite.
        analysis.SetNormal(!isAbsolute);
        // A twentieth of the row's size, so a row of size 100 is sampled at 5.
        analysis.SetSampling(in.size / 20);
        // The calls run from left to right and stop at the first failure, so Compute never starts
        // without both lists accepted.
        if (FAILED(analysis.SetListSources(sources)) || FAILED(analysis.SetListTargets(targets)) ||
            FAILED(analysis.Compute())) {
          continue;
        }
        VKMCldDistAnalysisRes figures;
        VKMCldBody* result = analysis.GetResult(figures);
        EXPECT_TRUE(HasFinitePoints(result));
        // Six figures in one check: a single NaN or infinity makes the whole sum not finite.
        EXPECT_TRUE(std::isfinite(figures.MaxDistance + figures.MinDistance + figures.MeanDistance +
                                  figures.StdDeviation + figures.MeanPositive +
                                  figures.MeanNegative));
        // Points may go unmeasured, so the two counts can differ, but never with more measured
        // than there are.
        EXPECT_LE(figures.NbMeasured, figures.NbPoints);
      }
    }
  });
}

/// Points at known heights over a plate keep their distances when both are moved far or scaled up.
/// (Scaled down to 1e-7, every distance is below the 1e-5 under which the analysis counts 0.)
TEST(Hostile, DistancesFollowTheShape) {
  // The heights over the plate are the z values -0.3, 0.1 and 0.5. They give the least, greatest
  // and mean distance expected below: (-0.3 + 0.1 + 0.5) / 3 = 0.1.
  const std::vector<VKMMathPoint> probes{{1.2, 1, -0.3}, {4, 5.5, 0.1}, {7.7, 3, 0.5}};
  for (const auto& [scale, shift] :
       {std::pair(1.0, VKMMathVector()), std::pair(1e6, VKMMathVector()),
        std::pair(1.0, VKMMathVector(1e7, -1e7, 1e7))}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale << ", shift " << shift.x);
    const ScopedFactory factory;
    // The product acts from right to left: first the skew motion, then the scale, then the shift.
    // The shift is therefore not scaled.
    const VKMMathTransformation similarity = VKMMathTransformation(shift) *
                                             VKMMathTransformation(VKMMath3x3Matrix(scale), {}) *
                                             kSkewMotion;
    VKMCldTopDistAnalysisOper analysis;
    // Probes and plate go through the same similarity, so their distances change only by the scale
    // factor.
    analysis.SetListSources({MakeCloudBody(factory, Moved(probes, similarity))});
    analysis.SetListTargets({MakeMeshBody(factory, Moved(GridMesh(10, 10), similarity))});
    ASSERT_EQ(analysis.Compute(), S_OK);
    VKMCldDistAnalysisRes figures;
    analysis.GetResult(figures);
    ASSERT_EQ(figures.NbMeasured, 3);
    // Dividing by the scale brings the figure back to the plate's own units. At 1e6 the raw
    // distance is -300000, and the tolerance of 1e-6 allows an error of 1 in it.
    EXPECT_NEAR(figures.MinDistance / scale, -0.3, 1e-6);
    EXPECT_NEAR(figures.MaxDistance / scale, 0.5, 1e-6);
    EXPECT_NEAR(figures.MeanDistance / scale, 0.1, 1e-6);

    Oper oper;
    // The projection operator must agree with the analysis on the same moved plate.
    ASSERT_TRUE(oper.LoadTargets({MakeMesh(factory, Moved(GridMesh(10, 10), similarity))}, true));
    for (const VKMMathPoint& probe : probes) {
      ASSERT_TRUE(oper.Run(similarity * probe));
      VKMMathPoint foot;
      ASSERT_EQ(oper.GetResult(foot, Oper::kOnMesh), Oper::kOrthogonal);
      // The plate lies at z = 0 before it is moved, and a similarity keeps right angles. The foot
      // of (4, 5.5, 0.1) is thus the image of (4, 5.5, 0).
      const VKMMathPoint expected = similarity * VKMMathPoint(probe.x, probe.y, 0);
      EXPECT_LT(foot.DistanceTo(expected) / scale, 1e-6);
    }
  }
}

/// The row's polyline projected onto a sound part: far, huge or tiny, it must not take long.
TEST(Hostile, CurveProjectionOntoAPart) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldBody* part = Part(in);
    VKMCldTopProjectionOper oper(in.factory);
    // Twelve runs for each row, all on one operator, so it must also stand being used again after
    // a difficult run.
    for (const int mode : {0, 1, 2}) {
      for (const bool onMeshes : {false, true}) {
        for (const bool byIntersection : {false, true}) {
          EXPECT_TRUE(HasFinitePoints(oper.Run(mode, 0.1, onMeshes, byIntersection, part,
                                               kSkewMotion * VKMMathVector(0, 0, 1), {in.scan})));
        }
      }
    }
  });
}

/// The wire through the row's points, projected onto a sound part: steps taken from the part must
/// not multiply along a wire that is far longer.
TEST(Hostile, WireOfTheRowOverAPart) {
  ForEachHostileInput([](HostileInput& in) {
    // A copy the call can take as a non-const pointer, leaving the row's own numbers alone for
    // later steps. An empty vector is passed as null.
    std::vector<double> xyz = in.doubles;
    VKMBody* wire = VKMCldTopServices::CreatePolyline(in.factory, in.Count(),
                                                      xyz.empty() ? nullptr : xyz.data(), 0);
    // Without a wire there is nothing to project, and the list of edges below is taken from its
    // body.
    if (!wire) return;
    VKMListPtrVKMCell edges;
    for (VKMEdge* edge : VKMBvqAlgoServices::GetEdgeListFromBody(wire)) edges.Append(edge);
    VKMCldBody* part = Part(in);
    VKMCldTopProjectionOper oper(in.factory);
    for (const int mode : {0, 1, 2}) {
      for (const bool onMeshes : {false, true}) {
        // The one flag is passed twice, so the two options are on or off together and there are
        // six runs.
        EXPECT_TRUE(HasFinitePoints(oper.Run(mode, 0.01, 1.5, onMeshes, onMeshes, part,
                                             kSkewMotion * VKMMathVector(0, 0, 1), edges)));
      }
    }
  });
}

TEST(Hostile, CloudProjections) {
  ForEachHostileInput([](HostileInput& in) {
    const double direction[] = {0.2, 0.1, 1};
    for (const VKMMathPoint& query : Queries(in)) {
      const double point[] = {query.x, query.y, query.z};
      // The reach is a tenth of the row's size. The return value of Run is ignored, and GetResult
      // decides whether there is a crossing to check.
      VKMCloudProjectPtOnCloud oper(in.Floats(), in.Count(), point, direction, in.size / 10);
      oper.Run();
      float crossing[3];
      if (oper.GetResult(crossing) == 1) {
        EXPECT_TRUE(VKMMathPoint(crossing[0], crossing[1], crossing[2]).IsFinite());
      }
    }

    VKMMathPoint low, high;
    VKMCloudProjectCloudOnVect(in.Floats(), in.Count(), {1, 2, 3}, {0.3, 0.4, 0.5})
        .GetResult(low, high);
    // There is no status to ask, so both ends must be finite for each row, even one with no finite
    // point.
    EXPECT_TRUE(low.IsFinite() && high.IsFinite());

    // The two plane directions are perpendicular unit vectors, as 0.6 and 0.8 give 0.36 + 0.64 =
    // 1.
    const VKMMathPlane plane(VKMMathPoint(1, 2, 3), VKMMathVector(1, 0, 0),
                             VKMMathVector(0, 0.6, 0.8));
    // Kept in a named object because its projected points are used again for the selection below.
    const VKMCloudProjectCloudOnPlane flat(in.Doubles(), in.Count(), plane);
    EXPECT_TRUE(std::isfinite(flat.GetMaxima().x + flat.GetMaxima().y));
    VKMCloudProjectCloudOnPlane(in.Floats(), in.Count(), plane).GetResult();
    VKMMathSetOfPointsND square(2);
    // The first corner is repeated at the end, so five points close the square.
    for (const VKMMathPoint2D& corner :
         {VKMMathPoint2D(-5, -5), VKMMathPoint2D(5, -5), VKMMathPoint2D(5, 5),
          VKMMathPoint2D(-5, 5), VKMMathPoint2D(-5, -5)}) {
      const double xy[] = {corner.x, corner.y};
      square.AddPoint(xy);
    }
    int count = 0;
    const int* positions = nullptr;
    // Only the count may be used afterwards: the object that supplied the positions is a
    // temporary, destroyed at the end of this statement.
    VKMCloudProjectCloudOnTrap(&square, flat.GetResult(), {-100, -99}).GetResult(count, positions);
    EXPECT_LE(count, in.Count());
  });
}

TEST(Hostile, CloudOnPlane) {
  ForEachHostileInput([](HostileInput& in) {
    // The casts bring both pointers to their common base, since a braced list needs a single
    // element type.
    for (VKMCldGenEntity* entity :
         {static_cast<VKMCldGenEntity*>(in.cloudBody), static_cast<VKMCldGenEntity*>(in.mesh)}) {
      VKMCldProjectCloudOnPlane oper;
      if (!oper.SetObjectToProject(entity) || !oper.SetPlane('Z', 2) || !oper.Run()) continue;
      VKMCldGenEntity* copy = nullptr;
      // Once Run has reported success, a missing result is an error and no longer a refusal.
      ASSERT_TRUE(oper.GetResult(copy));
      EXPECT_TRUE(HasFinitePoints(copy));
    }
  });
}

/// A closed box across the row's dome, to cut it with.
VKMCldBody* Box(const HostileInput& in) {
  // Given in the dome's own frame as 7 by 8 by 4 units, then moved like the other sound shapes.
  return MakeMeshBody(in.factory, Moved(BoxMesh({-3, -3, 8}, {4, 5, 12}, 2), kSkewMotion));
}

VKMCldPolygon* MeshOf(VKMCldBody* body) {
  // A null body and a body without meshes both end as null, so callers need not tell them apart.
  // If there are several meshes, the first is used.
  const std::vector<VKMCldPolygon*> meshes =
      body ? body->GetMeshes() : std::vector<VKMCldPolygon*>();
  return meshes.empty() ? nullptr : meshes.front();
}

TEST(Hostile, MeshBooleansAndCuts) {
  ForEachHostileInput([](HostileInput& in) {
    VKMCldBody* box = Box(in);
    // Both orders are tried, so the row's body serves once as the first operand and once as the
    // second.
    for (const auto& [first, second] : {std::pair(in.meshBody, box), std::pair(box, in.meshBody)}) {
      for (const unsigned char keep : {0, 1}) {
        VKMCldTopBooleanOper oper;
        // The two flags are always opposite, giving (0, 1) and then (1, 0).
        EXPECT_TRUE(HasFinitePoints(oper.Run(first, second, keep, !keep)));
        EXPECT_TRUE(HasFinitePoints(oper.RunNew(first, second, keep, 1)));
      }
      VKMCldTopSplitOper split(in.factory);
      // Split and segments work on meshes and not on bodies, and may be given null when the row
      // has none.
      if (SUCCEEDED(split.Run(MeshOf(first), MeshOf(second)))) {
        EXPECT_TRUE(HasFinitePoints(split.GetResult()));
      }
      VKMCldSegmentsOper segments(in.factory);
      if (SUCCEEDED(segments.Run(MeshOf(first), MeshOf(second)))) {
        EXPECT_TRUE(HasFinitePoints(segments.GetResult()));
      }
    }

    for (const VKMMathVector& normal :
         {VKMMathVector(0, 0, 1), kSkewMotion * VKMMathVector(1, 2, 9)}) {
      VKMCldPolygonPlanarSectionOper section(in.meshBody);
      // The plane passes through the row's first point, which may itself not be finite. An empty
      // row uses a default point instead.
      VKMMathPlane plane(in.points.empty() ? VKMMathPoint() : in.points.front(), normal);
      section.Run(&plane);
      section.InitGetResult();
      // Sections come one by one until null, with count set at each step and three doubles for
      // each point.
      for (int count = 0; const double* xyz = section.GetResultInDouble(count);) {
        for (int i = 0; i < 3 * count; ++i) ASSERT_TRUE(std::isfinite(xyz[i]));
      }
    }
  });
}

TEST(Hostile, PointSelectionAndCopies) {
  ForEachHostileInput([](HostileInput& in) {
    // Four corners of three coordinates each: a square of side 40 about the origin at z = 0.
    const double lasso[] = {-20, -20, 0, 20, -20, 0, 20, 20, 0, -20, 20, 0};
    double depth[] = {0, 0, 40};
    std::vector<float> floats = in.floats;
    VKMCldSelectAlgo1 select(in.Count(), floats.empty() ? nullptr : floats.data(), 4, lasso, depth);
    int count = 0;
    int* selected = nullptr;
    select.Compute(count, selected);
    EXPECT_LE(count, in.Count());
    // Selected positions count from 0, so with 5 points only 0 to 4 are valid.
    for (int i = 0; i < count; ++i) EXPECT_TRUE(selected[i] >= 0 && selected[i] < in.Count());
    // The caller owns this array and releases it with delete[], not with free as the fitting
    // results need. Null is accepted when nothing was selected.
    delete[] selected;

    for (const VKMCldBody* body : {in.meshBody, in.cloudBody}) {
      VKMCloudSmartDuplicateOper duplicate(body, 0);
      // The copy is made for any row, but its points are checked only if the row's own are finite.
      if (duplicate.Run() && in.IsFinite()) {
        EXPECT_TRUE(HasFinitePoints(duplicate.GetResult()));
      }
    }
    VKMCloudMeshMergeOper merge({in.meshBody, Box(in)});
    merge.Run();
    VKMCldBody* merged = nullptr;
    merge.GetResult(merged);
    // Written as an implication: for a row with bad points the first half is true, and the merged
    // body is not examined.
    EXPECT_TRUE(!in.IsFinite() || HasFinitePoints(merged));

    VKMMathPlane plane;
    if (VKMCldGeoServices::GetMedianPlane(in.Doubles(), in.Count(), nullptr, 0, plane)) {
      EXPECT_TRUE(plane.GetOrigin().IsFinite() && plane.GetNormal().IsFinite());
    }
  });
}

/// Figures that have no status: a row whose points are all finite must give finite ones.
TEST(Hostile, MeshMeasures) {
  using Services = VKMCldPolygonServices;
  ForEachHostileInput([](HostileInput& in) {
    for (const unsigned char onlyActive : {0, 1}) {
      double area = 0, volume = 0;
      int zones = 0, closed = 0;
      Services::ComputePolygonAreaVolume(in.mesh, area, volume, zones, closed, onlyActive);
      EXPECT_TRUE(!in.IsFinite() || std::isfinite(area + volume));
      Services::ComputeBodyAreaVolume(in.meshBody, area, volume, zones, closed, onlyActive);
      EXPECT_TRUE(!in.IsFinite() || std::isfinite(area + volume));
    }
    double centre[3] = {}, areaCentroid[3] = {}, volumeCentroid[3] = {}, area = 0, volume = 0;
    int zones = 0, closed = 0;
    Services::ComputeBodyGeometricalProperties(in.meshBody, centre, areaCentroid, volumeCentroid,
                                               area, volume, zones, closed);
    EXPECT_TRUE(!in.IsFinite() ||
                (VKMMathPoint(centre).IsFinite() && VKMMathPoint(areaCentroid).IsFinite() &&
                 VKMMathPoint(volumeCentroid).IsFinite() && std::isfinite(area + volume)));
    // This overwrites the centre from the call above, so the earlier check has to come first.
    Services::ComputeBarycenter(in.cloudBody, centre);
    EXPECT_TRUE(!in.IsFinite() || VKMMathPoint(centre).IsFinite());
    EXPECT_TRUE(!in.IsFinite() || std::isfinite(Services::GetMeanEdgeSize(in.mesh)));
    EXPECT_TRUE(!in.IsFinite() || std::isfinite(Services::GetMeanEdgeSize(in.polyMesh)));
    // Nothing is compared here; the call only has to return.
    Services::CollectCldDefaults(in.mesh, 1);

    for (const VKMMathPoint& query : Queries(in)) {
      VKMMathVector normal;
      // This one does have a status, so its normal must be finite even when the row is not.
      if (Services::MeshNormal(in.mesh, query, normal) == 0) {
        EXPECT_TRUE(normal.IsFinite());
      }
    }
    VKMCldPolygon* active = nullptr;
    if (SUCCEEDED(Services::ExtractActivePolygon(in.mesh, active))) {
      EXPECT_TRUE(!in.IsFinite() || HasFinitePoints(active));
    }
  });
}

TEST(Hostile, PlanesFramesAndCentres) {
  ForEachHostileInput([](HostileInput& in) {
    VKMMathPlane plane;
    // Left without values on purpose of order: the array is read only after a call that reports
    // having filled it.
    double spreads[3];
    if (VKMCldGeoServices::GetMedianPlaned(in.Doubles(), in.Count(), plane, spreads)) {
      EXPECT_TRUE(plane.GetOrigin().IsFinite() && plane.GetNormal().IsFinite() &&
                  VKMMathPoint(spreads).IsFinite());
    }
    // The same fit from the float copy of the points. It reuses the plane and spreads, which have
    // been checked by then.
    if (VKMCldGeoServices::GetMedianPlanef(in.Floats(), in.Count(), plane, spreads)) {
      EXPECT_TRUE(plane.GetOrigin().IsFinite() && plane.GetNormal().IsFinite() &&
                  VKMMathPoint(spreads).IsFinite());
    }
    VKMMathAxis frame;
    if (VKMCldGeoServices::InertialFrame(in.Count(), in.Floats(), frame)) {
      EXPECT_TRUE(frame.GetOrigin().IsFinite() && frame.GetFirstDirection().IsFinite());
    }
    // Two bodies and a bare cloud, seen through their common base, since the service takes any of
    // these entities.
    for (const VKMCldGenEntity* entity : {static_cast<const VKMCldGenEntity*>(in.meshBody),
                                          static_cast<const VKMCldGenEntity*>(in.scanBody),
                                          static_cast<const VKMCldGenEntity*>(in.cloud)}) {
      double volume = 0, area = 0, centre[3] = {};
      int dimension = 0;
      if (VKMCldGeoServices::GetVolumeAreaCOfG(entity, volume, area, centre, dimension)) {
        EXPECT_TRUE(std::isfinite(volume + area) && VKMMathPoint(centre).IsFinite());
      }
    }
  });
}

TEST(Hostile, ScanServices) {
  using Services = VKMCldScanServices;
  ForEachHostileInput([](HostileInput& in) {
    for (const int cleanUp : {0, 1}) {
      const ScopedGeometry<VKMCldSetOfScans> borders(in.factory,
                                                     Services::GetFreeEdges(in.mesh, cleanUp));
      EXPECT_TRUE(!in.IsFinite() || HasFinitePoints(borders.Get()));
    }
    VKMListPtrVKMMathSetOfPointsND sets;
    if (!Services::InitPoints(in.scanBody, sets, 0)) return;
    for (VKMMathSetOfPointsND* set : sets) {
      VKMRawCollint positions;
      // Every fourth position is asked for, so a set of 10 points gives 0, 4 and 8.
      for (int i = 0; i < set->GetNumberOfPoints(); i += 4) positions.Append(i);
      VKMListPtrVKMMathVector tangents;
      Services::ComputeTangents(set, positions, tangents);
      for (const VKMMathVector* tangent : tangents) {
        // A null tangent is allowed: it stands for a position without one, and is tested before it
        // is dereferenced.
        EXPECT_TRUE(!in.IsFinite() || !tangent || tangent->IsFinite());
      }
      // The caller owns the tangents. They are deleted only after the loop above has read them,
      // and null entries do no harm.
      for (const VKMMathVector* tangent : tangents) delete tangent;
    }
    double gap = 0;
    Services::PointsReorg(sets, in.size / 10, in.size / 1000, gap);
    // The sets also belong to the caller. They must outlive PointsReorg, which still works on
    // them, so they are deleted last.
    for (VKMMathSetOfPointsND* set : sets) delete set;
  });
}

/// Wires through the row's points: a point that is not finite makes no edge.
TEST(Hostile, WiresFromPoints) {
  ForEachHostileInput([](HostileInput& in) {
    for (const unsigned char closed : {0, 1}) {
      // Copied again for each pass, so the open and the closed wire both start from the row's own
      // numbers.
      std::vector<double> xyz = in.doubles;
      double* data = xyz.empty() ? nullptr : xyz.data();
      VKMBody* polyline = VKMCldTopServices::CreatePolyline(in.factory, in.Count(), data, closed);
      EXPECT_TRUE(HasFiniteEdges(polyline));
      if (polyline) {
        // One object goes through all three modes, so each mode must take over fully from the one
        // before it.
        VKMCldDiscrCurveOper discretiser;
        for (int mode = 0; mode < 3; ++mode) {
          if (mode == 0) discretiser.SetModeSagStep(in.size / 100, in.size / 10);
          if (mode == 1) discretiser.SetModeLengthNbPoints(7);
          if (mode == 2) discretiser.SetModeDirection(in.size / 10, 2);
          EXPECT_TRUE(HasFinitePoints(discretiser.ComputeScan(polyline)));
        }
      }
      EXPECT_TRUE(
          HasFiniteEdges(VKMCldTopServices::CreateTopWire(in.factory, in.Count(), data, closed)));
    }
    // The call wants pointers to points that may be changed, so they point into a copy. They stay
    // valid because the copy is not resized once they are taken.
    std::vector<VKMMathPoint> points = in.points;
    std::vector<VKMMathPoint*> pointers;
    for (VKMMathPoint& point : points) pointers.push_back(&point);
    EXPECT_TRUE(HasFiniteEdges(VKMCldTopPortage::CreateTopPolyline(
        in.factory, in.Count(), pointers.empty() ? nullptr : pointers.data())));

    VKMTopData data(MakeRef<VKMSoftwareConfiguration>());
    VKMListPtrVKMCldCell scans{in.scan};
    EXPECT_TRUE(HasFiniteEdges(VKMCldTopServices::BuildBodyFromScans(in.factory, &data, scans)));
    VKMCldBody* copy = nullptr;
    // The returned mesh is the one checked; the body received through the second argument is not
    // read.
    EXPECT_TRUE(!in.IsFinite() || HasFinitePoints(VKMCldTopServices::CopyMesh(in.mesh, copy)));
  });
}

TEST(Hostile, PointsOnPolygon) {
  ForEachHostileInput([](HostileInput& in) {
    VKMMathVector along = kSkewMotion * VKMMathVector(0, 0, 1);
    // The null direction comes first, then a real one. The cast gives the braced list its pointer
    // type, which a bare nullptr would not.
    for (VKMMathVector* direction : {static_cast<VKMMathVector*>(nullptr), &along}) {
      VKMCloudProjDirCrvOnPolygon oper(in.mesh, direction, in.size / 100);
      for (const VKMMathPoint& query : Queries(in)) {
        float point[3] = {static_cast<float>(query.x), static_cast<float>(query.y),
                          static_cast<float>(query.z)};
        float foot[3];
        int status = 0, triangle = 0;
        for (int way = 0; way < 3; ++way) {
          if (way == 0) oper.Proj_Pnt_Polygon(point, foot, status, triangle);
          if (way == 1) oper.Proj_Dire_Proj_Pnt(point, foot, status, triangle);
          if (way == 2) oper.Proj_Orth_Proj_Pnt(point, foot, status, triangle);
          // The foot has no initial value, so it is read only when the status says that it was
          // written.
          if (status == 1) {
            EXPECT_TRUE(VKMMathPoint(foot[0], foot[1], foot[2]).IsFinite());
          }
        }
      }
    }
  });
}

}  // namespace
}  // namespace vkm::test
