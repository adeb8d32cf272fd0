/*
 * Checks the distances that VKMCldTopDistAnalysisOper measures from source geometry to target
 * geometry: their signs, their statistics and the vector cells it builds. The fixture hands the
 * operator a cloud of four points and a flat mesh; its Compute runs the operator, leaves the
 * statistics in the shared figures and returns the result body. Tests change a setting, a source
 * or a target, then call Compute and read figures, which the next call overwrites. Later tests
 * take spheres, hollow balls and wires whose true distances follow from their radii or offsets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VKMCldTopDistAnalysisOper.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"
#include "tests/support/BrepShapes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/Invariance.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/Near.h"
#include "tests/support/Random.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

using Analysis = VKMCldTopDistAnalysisOper;

class DistanceAnalysis : public testing::Test {
protected:
  DistanceAnalysis() {
    analysis.SetListSources({source});
    analysis.SetListTargets({plane});
  }

  VKMCldBody* Compute(Analysis& oper) {
    // Success and a result go together: the status must be S_OK exactly when GetResult returns a
    // body. GetResult also fills figures, so they are read after this call. EXPECT does not stop
    // the test, and a failed run still hands its null pointer to the caller.
    const HRESULT status = oper.Compute();
    VKMCldBody* result = oper.GetResult(figures);
    EXPECT_EQ(status, result ? S_OK : E_FAIL);
    return result;
  }
  VKMCldBody* Compute() { return Compute(analysis); }

  VKMBody* PointBody(const VKMMathPoint& point) {
    return BuildVertexBody(*factory, *BuildVertex(*factory, point));
  }

  // Declared before everything built from it, so it is constructed first and destroyed after
  // analysis.
  ScopedFactory factory;
  VKMCldBody* plane = MakeMeshBody(factory, GridMesh(10, 10));
  // The heights -0.3, 0.1 and 0.5 are signed distances to the plane z = 0. The fourth point, at x
  // = 13, overhangs the grid, which ends at x = 10, so the default settings leave it unmeasured.
  VKMCldBody* source =
      MakeCloudBody(factory, {{1.2, 1, -0.3}, {4, 5.5, 0.1}, {7.7, 3, 0.5}, {13, 5, 4}});
  Analysis analysis;
  VKMCldDistAnalysisRes figures;
};

TEST_F(DistanceAnalysis, GivesSignedStatisticsAndAVectorForEachPoint) {
  VKMCldBody* result = Compute();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(
      std::tuple(figures.NbPoints, figures.NbMeasured, figures.NbPositive, figures.NbNegative),
      std::tuple(4, 3, 2, 1));
  EXPECT_NEAR(figures.MinDistance, -0.3, 1e-9);
  EXPECT_NEAR(figures.MaxDistance, 0.5, 1e-9);
  EXPECT_NEAR(figures.MeanDistance, 0.1, 1e-9);
  // The spread divides by the count, not by the count less one: sqrt((0.16 + 0 + 0.16) / 3) =
  // 0.3266.
  EXPECT_NEAR(figures.StdDeviation, 0.32660, 1e-5);
  EXPECT_NEAR(figures.MeanPositive, 0.3, 1e-9);
  EXPECT_NEAR(figures.MeanNegative, -0.3, 1e-9);

  const VKMCldVectors& vectors = *result->GetCellsOf<VKMCldVectors>().at(0);
  ASSERT_EQ(vectors.GetPointCount(), 3);
  // Entries count from 1. A vector leads from the measured point to its foot, so their sum lands
  // on z = 0. The flag is false for entry 1, whose distance is negative.
  for (int entry = 1; entry <= 3; ++entry) {
    const VKMMathPoint point = vectors.GetPointAt(entry);
    EXPECT_TRUE(Near(point + vectors.GetVectorAt(entry), {point.x, point.y, 0}, 1e-6));
    EXPECT_EQ(vectors.GetEntryAt(entry).flag, entry != 1);
  }
  // These are entry numbers, not distances: -0.3 is at entry 1 and 0.5 at entry 3.
  EXPECT_EQ(std::pair(vectors.GetModes().minVector, vectors.GetModes().maxVector), std::pair(1, 3));
}

TEST_F(DistanceAnalysis, SettingsChooseWhatIsMeasured) {
  struct Near : Analysis::VKMCldClassifier {
    bool Classify(const double* point) override { return point[0] < 2; }
  };
  // Static, so that the captureless lambda below can name it and still convert to the plain
  // function pointer.
  static Near classifier;
  const struct {
    const char* name;
    void (*set)(Analysis&);
    int measured;
    // Both extremes take in zero. The absolute case has 0.1 as its least distance yet expects a
    // minimum of 0, and the classifier case measures -0.3 alone yet expects a maximum of 0. The
    // overhanging point is 3 past the border and 4 up, hence 5.
    double min, max;
  } cases[] = {
      {"absolute", [](Analysis& a) { a.SetAbsolute(1); }, 3, 0, 0.5},
      {"threshold", [](Analysis& a) { a.SetThreshold(0.4); }, 2, -0.3, 0.1},
      {"overhanging", [](Analysis& a) { a.SetOnlyOrtho(0); }, 4, -0.3, 5},
      {"classifier", [](Analysis& a) { a.SetClassifier(&classifier); }, 1, -0.3, 0},
      {"direction",
       [](Analysis& a) {
         // Along (0, 4, 3), of length 5, a point at height z is z * 5 / 3 away: -0.3 gives -0.5
         // and 0.5 gives 0.833. The line through the overhanging point misses the mesh, so three
         // points are measured even with SetOnlyOrtho(0).
         a.SetNormal(0);
         a.SetOnlyOrtho(0);
         a.SetDirection(0, 4, 3);
       },
       3, -0.5, 0.5 * 5 / 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sets up its own copy, so no setting reaches the next case.
    Analysis copy = analysis;
    c.set(copy);
    Compute(copy);
    EXPECT_EQ(figures.NbMeasured, c.measured);
    EXPECT_NEAR(figures.MinDistance, c.min, 1e-9);
    EXPECT_NEAR(figures.MaxDistance, c.max, 1e-9);
  }
}

TEST_F(DistanceAnalysis, FailsWithoutLeavingAnything) {
  ASSERT_NE(Compute(), nullptr);
  // The count includes the first run's result, so an equal count later shows that the failed run
  // left no object behind.
  const int objects = CountObjects(factory);
  // The smallest distance is 0.1 in size, so a threshold of 0.01 leaves nothing to measure and the
  // run fails, with NbPoints back at 0.
  analysis.SetThreshold(0.01);
  EXPECT_EQ(Compute(), nullptr);
  EXPECT_EQ(figures.NbPoints, 0);
  EXPECT_EQ(CountObjects(factory), objects);
  EXPECT_EQ(analysis.SetListTargets({nullptr, plane->GetCell(1)}), E_FAIL);
  EXPECT_EQ(Compute(), nullptr);
  EXPECT_EQ(analysis.SetListSources({}), E_FAIL);
}

TEST_F(DistanceAnalysis, EqualAndZeroDistancesHaveNoSpread) {
  // A 2 by 2 grid has nine vertices, and all of them count as positive at both heights. At 1e-6
  // the distance is expected to read as 0 to within 1e-12, as if the points lay on the target.
  for (const double height : {0.1, 1e-6}) {
    analysis.SetListSources({MakeMeshBody(factory, Moved(GridMesh(2, 2), {1, 1, height}))});
    Compute();
    EXPECT_EQ(std::pair(figures.NbPositive, figures.NbNegative), std::pair(9, 0));
    EXPECT_NEAR(figures.MaxDistance, height > 1e-5 ? height : 0, 1e-12);
    EXPECT_NEAR(figures.StdDeviation, 0, 2e-6);
  }
}

TEST_F(DistanceAnalysis, SkipsFailedProjectionsOfAGivenOperator) {
  VKMCldProjectionOper projector;
  projector.SetProjectionMode(1);
  projector.SetProjectionDirection(0.0, 0.0, 1.0);
  ASSERT_TRUE(projector.LoadTargets({plane}, true));
  // The given operator takes the place of the target list. It projects along z, where the point at
  // x = 13 misses the grid, so that point drops out although border points are admitted.
  analysis.SetListTargets({});
  analysis.SetProjectionOperator(&projector);
  analysis.SetOnlyOrtho(0);
  Compute();
  EXPECT_EQ(figures.NbMeasured, 3);
}

TEST_F(DistanceAnalysis, ReadsEachCellByItsOwnNumbers) {
  VKMCldPolygon* mesh = AddMesh(source, Moved(GridMesh(1, 1), {2, 2, -2}));
  mesh->SetActiveAt(1, false);
  analysis.SetListSources({source, MakeCloudBody(factory, {{5, 5, 3}, {std::nan(""), 0, 0}})});
  const auto cells = Compute()->GetCellsOf<VKMCldVectors>();
  // The ten points are 4 in the cloud, 4 in the mesh and 2 in the second body. The overhanging,
  // the inactive and the NaN point drop out, which leaves seven.
  EXPECT_EQ(std::pair(figures.NbPoints, figures.NbMeasured), std::pair(10, 7));
  ASSERT_EQ(cells.size(), 3U);
  // Entries of a result cell run without gaps: mesh point 1 is inactive, so entry 1 stands for
  // mesh point 2.
  EXPECT_TRUE(Near(cells[1]->GetPointAt(1), mesh->GetPointAt(2)));
  EXPECT_TRUE(Near(cells[2]->GetPointAt(1), {5, 5, 3}));
  // The greatest distance of the whole run is 3, in the third cell, whose maxVector names its
  // entry; the first cell holds -1 instead.
  EXPECT_EQ(std::pair(cells[0]->GetModes().maxVector, cells[2]->GetModes().maxVector),
            std::pair(-1, 1));
}

TEST_F(DistanceAnalysis, SamplingMarksTheDroppedPointsUntilTheNextRun) {
  // Point 2 is about 5.3 from point 1, within the sampling of 6, whereas point 3 is about 6.9 from
  // it and stays.
  analysis.SetSampling(6);
  Compute();
  EXPECT_EQ(figures.NbMeasured, 2);
  EXPECT_EQ(source->GetStatusByNumber(2), 1);
  analysis.SetSampling(0);
  Compute();
  EXPECT_EQ(figures.NbMeasured, 3);
  EXPECT_EQ(source->GetStatusByNumber(2), 0);
}

TEST_F(DistanceAnalysis, MeasuresToAnExactSphere) {
  analysis.SetListTargets({MakeBrepSphere(factory, SkewFrame(), 50)});
  Random random;
  std::vector<VKMMathPoint> points(200);
  // Points 0.2 outside a sphere of radius 50 must all measure 0.2 with hardly any spread. Facets
  // are allowed an error of 0.02, exact projection 1e-4.
  for (VKMMathPoint& point : points) point = kSkewMotion * VKMMathPoint(50.2 * random.Direction());
  analysis.SetListSources({MakeCloudBody(factory, points)});
  for (const char* name : {"TesselateInCl", "VKMCldTessellator"}) {
    const ScopedEnvironment tessellator("CLD_Tessellator", name);
    for (const auto& [type, tolerance] : {std::pair(VKMCldProjectionOper::kOnMesh, 0.02),
                                          std::pair(VKMCldProjectionOper::kExact, 1e-4)}) {
      analysis.SetType(type);
      Compute();
      EXPECT_EQ(figures.NbPositive, 200);
      EXPECT_NEAR(figures.MaxDistance, 0.2, tolerance);
      EXPECT_NEAR(figures.MeanDistance, 0.2, tolerance);
      EXPECT_LT(figures.StdDeviation, tolerance);
    }
  }
}

TEST_F(DistanceAnalysis, SignsPointsInsideAndOutsideWithEveryResultType) {
  Random random;
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < 200; ++i) {
    // Even indices lie inside and odd ones outside, 100 of each.
    const double radius = i % 2 == 0 ? 49.5 : 50.2;
    points.push_back(kSkewMotion * VKMMathPoint(radius * random.Direction()));
  }
  analysis.SetListSources({MakeCloudBody(factory, points)});
  const struct {
    const char* name;
    VKMGeometry* target;
  } targets[] = {{"B-rep", MakeBrepSphere(factory, SkewFrame(), 50)},
                 {"mesh", MakeMeshBody(factory, Moved(SphereMesh(50, 96, 48), kSkewMotion))}};
  for (const auto& [name, target] : targets) {
    analysis.SetListTargets({target});
    for (const auto type : {VKMCldProjectionOper::kOnMesh, VKMCldProjectionOper::kExact,
                            VKMCldProjectionOper::kLinear, VKMCldProjectionOper::kCubic}) {
      SCOPED_TRACE(testing::Message() << name << " " << type);
      // One analysis serves all eight pairs of target and type, so nothing may carry over from the
      // pair before.
      analysis.SetType(type);
      Compute();
      EXPECT_EQ(figures.NbMeasured, 200);
      EXPECT_EQ(figures.NbPositive, 100);
      EXPECT_EQ(figures.NbNegative, 100);
      // Inside points lie 0.5 from the sphere, outside ones 0.2, and the facets 0.03 inside it
      // at most: the means tell a swapped sign.
      EXPECT_NEAR(figures.MeanNegative, -0.5, 0.03);
      EXPECT_NEAR(figures.MeanPositive, 0.2, 0.03);
    }
  }
}

/// Inside a closed mesh is inside however its triangles are wound, numbered or placed.
TEST_F(DistanceAnalysis, SignsBySideOfTheSolidInEveryCopy) {
  Random random;
  std::vector<VKMMathPoint> points;
  for (int i = 0; i < 200; ++i) {
    const double radius = i % 2 == 0 ? 19.5 : 20.2;
    points.push_back(kSkewMotion * VKMMathPoint(radius * random.Direction()));
  }
  const IndexedMesh sphere = Moved(SphereMesh(20, 48, 24), kSkewMotion);
  for (const MeshVariant& variant : InvarianceTable(sphere)) {
    SCOPED_TRACE(variant.name);
    std::vector<VKMMathPoint> moved;
    // The query follows the copy of the mesh, so it keeps its side; distances and tolerances below
    // grow with the copy's scale.
    for (const VKMMathPoint& point : points) moved.push_back(OnVariant(variant, point));
    Analysis oper;
    oper.SetListSources({MakeCloudBody(factory, moved)});
    oper.SetListTargets({MakeMeshBody(factory, variant.mesh)});
    Compute(oper);
    EXPECT_EQ(figures.NbMeasured, 200);
    EXPECT_EQ(figures.NbNegative, 100);
    EXPECT_NEAR(figures.MeanNegative, -0.5 * variant.scale, 0.05 * variant.scale);
    EXPECT_NEAR(figures.MeanPositive, 0.2 * variant.scale, 0.05 * variant.scale);
  }
}

/// The matter of a hollow ball lies between its shells, whichever way the cavity's shell is wound
/// and whichever mesh of the target holds it;
/// a band that cannot be oriented has no sides, and every distance to it is positive.
TEST_F(DistanceAnalysis, SignsAHollowSolidByItsMatterAndABandWithoutSidesPositive) {
  const IndexedMesh outer = SphereMesh(20, 48, 24);
  const IndexedMesh inner = SphereMesh(10, 48, 24);
  const struct {
    const char* name;
    IndexedMesh target, secondMesh;
    int negatives;
  } cases[] = {{"cavity facing in", Joined(outer, TurnedOver(inner)), {}, 2},
               {"cavity facing out", Joined(TurnedOver(outer), inner), {}, 2},
               {"cavity in a mesh of its own", outer, inner, 2},
               {"Moebius band", MoebiusMesh(15, 6, 64), {}, 0}};
  // Two in the matter, one in the cavity and one outside.
  const std::vector<VKMMathPoint> points = {
      {0, 0, 14.5}, {0, 16, 0}, {0.5, 0.5, 9.5}, {21, 0, 0.5}};
  // The point (0, 0, 14.5) is nearest to the inner shell, 14.5 - 10 = 4.5 away, and (0, 16, 0) to
  // the outer one, 20 - 16 = 4 away. The cavity point, at radius 9.53, must come out positive like
  // the one outside.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VKMMathPoint> moved;
    for (const VKMMathPoint& point : points) moved.push_back(kSkewMotion * point);
    Analysis oper;
    // The band has a border, and a foot there is not measured by default, while each case expects
    // all four points.
    oper.SetOnlyOrtho(0);
    oper.SetListSources({MakeCloudBody(factory, moved)});
    VKMCldBody* target = MakeMeshBody(factory, Moved(c.target, kSkewMotion));
    if (!c.secondMesh.triangles.empty()) AddMesh(target, Moved(c.secondMesh, kSkewMotion));
    oper.SetListTargets({target});
    Compute(oper);
    EXPECT_EQ(figures.NbMeasured, 4);
    EXPECT_EQ(figures.NbNegative, c.negatives);
    // The two in the matter lie 4.5 and 4 deep.
    EXPECT_NEAR(figures.MeanNegative, c.negatives == 0 ? 0 : -4.25, 0.1);
  }
}

// Each edge is 4 long, and 4 / 1.01 rounds up to 4 spans, so 5 points. The edges share the corner
// vertex, which gives 5 + 5 - 1 = 9 points above the plane; the point body below it is the single
// negative.
TEST_F(DistanceAnalysis, TessellatesAWireWithEachVertexOnce) {
  VKMVertex* corner = BuildVertex(*factory, {5, 1, 2});
  VKMBody* wire =
      BuildWireBody(*factory, {{BuildStraightEdge(*BuildVertex(*factory, {1, 1, 2}), *corner)},
                               {BuildStraightEdge(*corner, *BuildVertex(*factory, {5, 5, 2}))}});
  analysis.SetStep(1.01);
  ASSERT_EQ(analysis.SetListSources({wire, PointBody({3, 3, -1})}), S_OK);
  Compute();
  EXPECT_EQ(std::pair(figures.NbPositive, figures.NbNegative), std::pair(9, 1));
  VKMListPtrVKMGeometry made;
  analysis.GetTessel(made);
  EXPECT_EQ(made.Size(), 2);
}

TEST_F(DistanceAnalysis, MeasuresPointBodiesFarFromTheOrigin) {
  // A point body's vertex and a tilted target 1e6 from the origin, 1.2345 apart.
  const VKMMathVector far(1e6, -7e5, 4e5);
  const VKMMathTransformation motion = VKMMathTransformation(far) * kSkewMotion;
  Analysis distant;
  distant.SetListTargets({MakeMeshBody(factory, Moved(GridMesh(10, 10), motion))});
  distant.SetListSources({PointBody(motion * VKMMathPoint(4.3, 5.6, 1.2345))});
  ASSERT_NE(Compute(distant), nullptr);
  // Near 1e6, neighbouring doubles are about 1e-10 apart but floats 0.06, so a step through single
  // precision would fail this tolerance.
  EXPECT_NEAR(figures.MaxDistance, 1.2345, 1e-9);
}

TEST_F(DistanceAnalysis, TheLastCopyRemovesAGatheredPointBody) {
  const VKMListPtrVKMGeometry points{PointBody({1, 1, 1}), PointBody({9, 9, 9})};
  VKMBody* lone = PointBody({1, 1, 3});
  // Counted after the point bodies exist, so what the operators make in the block must be gone at
  // its end.
  const int objects = CountObjects(factory);
  {
    std::optional<Analysis> first(std::in_place);
    first->SetListTargets(points);
    first->SetListSources({lone});
    Analysis second = *first;
    // The copy must still compute once the operator it was copied from is destroyed, so what they
    // share may go with the last of them and no sooner.
    first.reset();
    factory->Remove(Compute(second), VKMRemoval::WithDependencies);
    EXPECT_NEAR(figures.MaxDistance, 2, 1e-9);
    second.SetListSources({});
  }
  EXPECT_EQ(CountObjects(factory), objects);

  // Declared outside the block to outlive the operator: a tessellation handed out by GetTessel
  // must not be removed with it.
  VKMListPtrVKMGeometry made;
  {
    Analysis brief;
    brief.SetListSources({lone});
    brief.GetTessel(made);
  }
  EXPECT_FALSE(made[1]->IsGone());
}

}  // namespace
}  // namespace vkm::test
