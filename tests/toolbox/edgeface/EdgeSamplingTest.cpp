/*
 * Samples edges into points and vectors, measures how far they lie from other edges or meshes, and
 * cuts curves into chords. Samples collect in flat lists of doubles, three to a point and numbered
 * from 1, so a test that calls twice has to skip the earlier entries. Expected values come from
 * closed formulas for lines and circles. The chord tests receive raw arrays instead, counted from
 * 0, which their fixture releases.
 */
#include <limits>

#include "platform/math/VKMMathBox.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/toolbox/edgeface/EdgeFaceFixture.h"

namespace vkm::test {
namespace {

class EdgeSampling : public EdgeFaceFixture {
protected:
  int Count() const { return points.Size() / 3; }
  // Points count from 0 but list entries from 1: point 2 takes entries 7, 8 and 9, read through
  // the address of the first.
  VKMMathPoint PointAt(int i) const { return VKMMathPoint(&points[3 * i + 1]); }
  VKMMathVector VectorAt(int i) const { return VKMMathVector(&vectors[3 * i + 1]); }

  VKMRawColldouble points, vectors, maxValues;
  VKMListValVKMMathPoint maxPoints;
  double length = -1, maximum = -1;
  int index = -1;
};

TEST_F(EdgeSampling, CurvatureVectorsPointAwayFromTheCentre) {
  const VKMEdge* line = Line({0, 0, 0}, {10, 0, 0});
  // Pairs of a step and the points a line of length 10 must gain. A step longer than the line
  // still gives 11, and 1e-300 stops at 251 instead of growing with length over step.
  for (const auto& [step, added] : {std::pair{3.0, 4}, {20, 11}, {0, 51}, {1e-300, 251}}) {
    const int before = Count();
    ASSERT_EQ(tools.CourbureOnEdge(line, step, points, vectors, nullptr, &maximum, &index), 0);
    EXPECT_EQ(Count() - before, added);
    EXPECT_EQ(std::pair(maximum, index), std::pair(0.0, 0));
  }
  const int first = Count();
  const VKMEdge* arc = MakeReversedEdge(Arc(10, 2));
  ASSERT_EQ(tools.CourbureOnEdge(arc, {}, 1, points, vectors, nullptr, &maximum, &index), 0);
  EXPECT_NEAR(maximum, 0.1, 1e-6);
  // The index counts over the whole list: the line left 4 + 11 + 51 + 251 = 317 points, so one on
  // the arc lies beyond 951.
  EXPECT_GT(index, 3 * first);
  EXPECT_TRUE(Near(PointAt(first), At(10, 0)));
  for (int i = first; i < Count(); ++i) {
    // At radius 10 the outward unit vector is (P - C) / 10 and the curvature 0.1, hence the 100.
    EXPECT_TRUE(Near(VectorAt(i), (PointAt(i) - At(0, 0)) / 100));
  }
  EXPECT_EQ(tools.CourbureOnEdge(body->CreateEdge(), 1, points, vectors, {}, {}, {}), 1);
}

TEST_F(EdgeSampling, FindsAFoldEvenWhenASampleLiesOnIt) {
  VKMMathPoint fold;
  EXPECT_EQ(tools.CheckEdge(Arc(1, VKM2PI), fold), 0);
  EXPECT_EQ(tools.CheckEdge(nullptr, fold), 0);
  for (const double back : {0.0, 1.0}) {
    // These poles give x = 16t - (16 - back)t², which turns at t = 8 / (16 - back), where x = 64 /
    // (16 - back). For back = 0 that is the exact middle, x = 4; for back = 1 it is t = 0.533, x =
    // 4.267.
    VKMCurve* thereAndBack = Nurbs({2, false, 1, {0, 1}}, {{0, 0, 0}, {8, 0, 0}, {back, 0, 0}});
    ASSERT_EQ(tools.CheckEdge(tools.BuildEdge(factory, body, thereAndBack), fold), 1);
    EXPECT_TRUE(Near(fold, {64 / (16 - back), 0, 0}, 0.01));
  }
}

TEST_F(EdgeSampling, ConcentricArcsLieTheirRadiiApart) {
  VKMEdge* inner = Arc(10, 2);
  VKMEdge* outer = MakeReversedEdge(Arc(10.5, 2));
  ASSERT_EQ(
      tools.DeviationEdgeEdge(factory, inner, outer, 0, points, vectors, &length, &maximum, &index),
      0);
  EXPECT_NEAR(length, 20, 1e-9);
  EXPECT_NEAR(maximum, 0.5, 1e-6);
  ASSERT_EQ(Count(), 51);
  for (int i = 0; i < Count(); ++i) {
    EXPECT_TRUE(Near(VectorAt(i), (PointAt(i) - At(0, 0)) * 0.05, 1e-6));
  }

  EXPECT_EQ(tools.DeviationEdgesEdges(factory, {}, {inner}, 1, points, vectors, maximum, maxPoints,
                                      maxValues),
            1);
  EXPECT_EQ(Count(), 51);
  // The 0.5 of the earlier call would satisfy the check below, so it is overwritten first. Both
  // list calls return 1; the number of points tells the empty list from a measured one.
  maximum = -1;
  EXPECT_EQ(tools.DeviationEdgesEdges(factory, {outer, nullptr}, {inner}, 1, points, vectors,
                                      maximum, maxPoints, maxValues),
            1);
  EXPECT_GE(Count(), 51 + 19);
  for (int i = 51; i < Count(); ++i) EXPECT_NEAR(VectorAt(i).Norm(), 0.5, 0.02);
  EXPECT_NEAR(maximum, 0.5, 0.02);
  ASSERT_EQ(maxValues.Size(), 1);
  EXPECT_NEAR(maxValues[1], 0.5, 0.02);
}

TEST_F(EdgeSampling, OnlyTheReferenceEdgesOwnPieceOfCurveCounts) {
  const VKMEdge* line = Line(At(0, 0), At(10, 0));
  // The piece shares the line's curve but ends at 6, so the line's end at 10 is 4 away. Against
  // the whole curve the deviation would be 0.
  const VKMEdge* piece = BuildEdge(*line->GetCurve(), {0, 6});
  ASSERT_EQ(tools.DeviationEdgeEdge(factory, line, piece, 0, points, vectors, {}, &maximum, &index),
            0);
  EXPECT_NEAR(maximum, 4, 1e-9);
  EXPECT_EQ(index, points.Size() - 2);
}

TEST_F(EdgeSampling, MeasuresBothSidesOfAMesh) {
  const VKMEdge* piercing = Line({1, 1, 1}, {9, 5, -2});
  VKMRawCollint sides;
  const auto measure = [&](const IndexedMesh& mesh) {
    return tools.DeviationEdgePolygone(piercing, MakeMesh(factory, mesh), 100, points, vectors,
                                       sides, &length, &maximum, &index);
  };
  EXPECT_EQ(measure({}), 2);
  ASSERT_EQ(measure(GridMesh(10, 10)), 0);
  // The 11 samples fall at z = 1, 0.7, 0.4, 0.1, -0.2 and on to -2: four above the mesh with -1,
  // seven below with 1.
  EXPECT_EQ(sides, (VKMRawCollint{-1, -1, -1, -1, 1, 1, 1, 1, 1, 1, 1}));
  EXPECT_NEAR(maximum, 2, 1e-9);
  EXPECT_TRUE(Near(VKMMathVector(&vectors[index]), {0, 0, 2}));
}

TEST_F(EdgeSampling, TheListFormReportsEachEdgeAndTheLargestMagnitude) {
  const VKMListPtrVKMEdge edges{Line({1, 1, 1}, {9, 5, -2}), Line({1, 8, 0.5}, {9, 8, 0.25})};
  EXPECT_EQ(tools.DeviationEdgesPolygone(factory, edges, MakeMeshBody(factory, GridMesh(10, 10)), 1,
                                         points, vectors, maximum, maxPoints, maxValues),
            1);
  // The second line stays within 0.5 of the mesh and must not replace the larger 2 of the first.
  EXPECT_NEAR(maximum, 2, 1e-6);
  ASSERT_EQ(maxValues.Size(), 2);
  EXPECT_TRUE(Near(maxPoints[1], {9, 5, -2}, 1e-6));
  EXPECT_NEAR(maxValues[2], 0.5, 1e-6);
}

class ChordalDiscretisation : public EdgeFaceFixture {
protected:
  // The fixture owns the arrays it is handed. A refused run leaves points null, which delete[]
  // accepts.
  ~ChordalDiscretisation() override {
    delete[] points;
    delete[] parameters;
  }
  int Run(const VKMEdge* edge, double tolerance, int minPoints = 5) {
    const VKMCrvLimits limits = edge->GetLimits();
    tools.DiscretiseCurveChordalError(edge->GetCurve(), &limits, tolerance, count, points,
                                      parameters, box, length, minPoints);
    return count;
  }

  int count = 0;
  VKMMathPoint* points = nullptr;
  VKMCrvParam* parameters = nullptr;
  VKMMathBox box;
  double length = 0;
};

TEST_F(ChordalDiscretisation, KeepsEverySagittaOfACircle) {
  // A chord over angle a has a sagitta of about 10a² / 8. Staying under 0.01 needs a below 0.0894,
  // so at least 71 chords for a full turn.
  ASSERT_GT(Run(Arc(10, VKM2PI), 0.01), 70);
  EXPECT_EQ(parameters[count - 1].GetParam(), VKM2PI);
  EXPECT_NEAR(length, 20 * VKMPI, 0.0004 * 20 * VKMPI);
  for (int i = 1; i < count; ++i) {
    EXPECT_LT(10 - Midpoint(points[i - 1], points[i]).DistanceTo(At(0, 0)), 0.01);
    EXPECT_TRUE(Near(points[i], At(10 * cos(parameters[i]), 10 * sin(parameters[i]))));
  }
  // This circle is only 0.01 across, so the minimum of 5 points decides, not the tolerance.
  EXPECT_GE(Run(Arc(0.005, VKM2PI), 0.01), 5);
}

TEST_F(ChordalDiscretisation, CutsALineEvenlyAndRefusesWhatCannotBeDone) {
  const VKMEdge* line = Line({0, 0, 0}, {8, 0, 0});
  ASSERT_EQ(Run(line, 0.5), 5);
  EXPECT_TRUE(Near(points[3], {6, 0, 0}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Refused in turn: too few points, too many, then a tolerance that is zero, negative, not a
  // number or far too small to follow.
  for (const auto& [tolerance, minPoints] :
       {std::pair{0.1, 4}, {0.1, 201}, {0, 5}, {-1, 5}, {nan, 5}, {1e-300, 5}}) {
    EXPECT_EQ(Run(MakeArcEdge(factory, frame, 10, 1, 2), tolerance, minPoints), 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(length, 0);
  }
  // Still the line's box, widened by its tolerance of 0.5, since the refused runs left it alone.
  EXPECT_TRUE(Near(box.GetLow(), {-0.5, -0.5, -0.5}));
  EXPECT_TRUE(Near(box.GetHigh(), {8.5, 0.5, 0.5}));
}

}  // namespace
}  // namespace vkm::test
