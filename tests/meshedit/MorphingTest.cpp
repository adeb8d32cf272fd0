/*
 * Checks the operator that deforms a terrain mesh to pass through target points, on request only
 * within a limit line. The fixture holds a flat square terrain, a circular limit and the options;
 * a test changes these members first and then calls `Morph`, which runs one operator and leaves
 * its status in `_status`. Results are compared with the grid vertex by vertex, since they keep
 * its order. The tests cover the shape of the hill, the freedom in describing the limit, simple
 * targets with exact answers, numbering and attributes, and the reasons for failure.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

#include "VKMCldSurveyPntAttr.h"
#include "VKMCldTopMeshMorphingOper.h"
#include "VKMCldTopPortage.h"
#include "VKMCldTopServices.h"
#include "platform/topology/VKMBody.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/TerrainShapes.h"

namespace vkm::test {
namespace {

using Points = std::vector<VKMMathPoint>;
using Status = VKMCldTopMeshMorphingEnums::ErrorCode;

// Off the grid's multiples of 0.5, so a target here falls between vertices and inserting it adds a
// point.
constexpr VKMMathPoint kCentre(25.2, 24.9, 0);
constexpr VKMMathPoint kSummit(25.2, 24.9, 5);

class Morphing : public testing::Test {
protected:
  // Runs one morphing with the fixture's present options. The options are set before `Run` and the
  // status is read after it. The result can be fetched once: a second `GetResult` must give null.
  // A body comes back exactly when the status is `NoError`, so callers that expect a failure must
  // not dereference it.
  VKMCldBody* Morph(const VKMListPtrVKMGeometry& limits, const VKMListPtrVKMGeometry& targets) {
    const double down[] = {0, 0, -1};
    VKMCldTopMeshMorphingOper oper(_factory, nullptr, _terrain, _propagation, limits, targets,
                                   false, down);
    oper.InsertTargetPoints(_insertsTargets);
    oper.InsertLimitPoints(_insertsLimit);
    oper.Run();
    VKMCldResErrorEnums::ErrorCode general;
    oper.GetStatus(general, _status);
    VKMCldBody* result = oper.GetResult();
    EXPECT_EQ(oper.GetResult(), nullptr);
    EXPECT_EQ(result != nullptr, _status == Status::NoError);
    return result;
  }

  VKMGeometry* Cloud(const Points& points) { return MakeCloudBody(_factory, points); }
  VKMGeometry* Circle() { return MakeScanBody(_factory, _circle); }

  // The order of these members matters: `_terrain` is built from `_factory` and `_grid`, which
  // must be initialised before it.
  ScopedFactory _factory;
  const IndexedMesh _grid = GridMesh(100, 100, 0.5);
  const Points _circle = ContourPoints(kCentre, 20, 128, 0);
  VKMCldBody* _terrain = MakeMeshBody(_factory, _grid);
  VKMFDFPropagationType _propagation = VKMFDFSmoothPropagation;
  bool _insertsTargets = false;
  bool _insertsLimit = false;
  Status _status = Status::NoError;
};

TEST_F(Morphing, RaisesAHillInsideTheLimit) {
  _insertsTargets = true;
  VKMGeometry* summit =
      VKMCldTopPortage::CreateTopPoint(_factory, nullptr, Flattened({kSummit}).data());
  const IndexedMesh hill = ArraysOf(*Morph({Circle()}, {summit}));
  // The summit is the one new vertex, and it comes after those of the grid.
  ASSERT_EQ(hill.points.size(), _grid.points.size() + 1);
  EXPECT_LT(hill.points.back().DistanceTo(kSummit), 1e-3);
  EXPECT_TRUE(IsConsistentlyWound(hill));
  EXPECT_EQ(EulerNumber(hill), 1);

  // Distance from the centre in the plane, taken from the flat grid and not from the raised mesh.
  const auto radius = [&](int i) { return _grid.points[i].DistanceTo(kCentre); };
  for (const auto& corners : _grid.triangles) {
    // Each triangle is judged by its nearest and farthest corner. Beyond the radius of 20 the
    // vertex must not move at all; within 19 the farther corner must be the lower one, so the hill
    // falls steadily without ripples; past 18 it must already be below 1, so it meets the limit
    // without a cliff.
    const auto [inner, outer] = std::ranges::minmax(corners, {}, radius);
    if (radius(outer) > 20) {
      ASSERT_EQ(hill.points[outer], _grid.points[outer]);
    } else if (radius(outer) < 19) {
      ASSERT_LT(hill.points[outer].z, hill.points[inner].z);
    }
    if (radius(outer) > 18) {
      ASSERT_LT(std::abs(hill.points[outer].z), 1);
    }
  }
  // The terrain itself is untouched: the hill is a separate body.
  EXPECT_EQ(ArraysOf(*_terrain).points, _grid.points);

  // The circle's last point repeats its first. Dropping it and flagging the scan closed describes
  // the same line, so the results must be identical.
  VKMGeometry* flagged = MakeScanBody(_factory, {_circle.begin(), _circle.end() - 1}, true);
  EXPECT_EQ(ArraysOf(*Morph({flagged}, {summit})).points, hill.points);
}

TEST_F(Morphing, TheLimitLineMayStartAnywhereAndRunEitherWay) {
  // A line of few corners is held by each of them; one of many by points spaced along it.
  for (const int corners : {90, 2000}) {
    Points outline;
    for (int corner = 0; corner < corners; ++corner) {
      const double angle = corner * VKM2PI / corners + 0.1;
      // The radius stays between 14 and 20, so the line waves in and out but keeps both targets
      // inside: the second lies about 4.5 from the centre.
      const double radius = 17 + 2 * std::sin(3 * angle) + std::cos(5 * angle);
      outline.push_back(kCentre +
                        VKMMathVector(radius * std::cos(angle), radius * std::sin(angle), 0));
    }
    const auto morphed = [&](int start, bool isReversed, bool isClosed) {
      Points line;
      for (int offset = 0; offset < corners; ++offset) {
        // Reversed from 61 on 90 corners this visits 61, 60, 59 and so on; adding `corners` before
        // the remainder keeps the index from going negative.
        line.push_back(outline[(start + (isReversed ? corners - offset : offset)) % corners]);
      }
      // A scan that is not flagged closed is closed by repeating its first point.
      if (!isClosed) line.push_back(line.front());
      return Morph({MakeScanBody(_factory, line, isClosed)}, {Cloud({kSummit, {21.3, 27.2, 3}})})
          ->GetPoints();
    };
    const Points home = morphed(0, false, true);
    for (const auto& [start, isReversed, isClosed] :
         {std::tuple{1, false, true}, {37, false, true}, {0, true, true}, {61, true, false}}) {
      SCOPED_TRACE(testing::Message()
                   << corners << " corners from " << start << (isReversed ? " reversed" : "")
                   << (isClosed ? "" : " repeating its start"));
      const Points points = morphed(start, isReversed, isClosed);
      ASSERT_EQ(points.size(), home.size());
      double worst = 0;
      for (std::size_t i = 0; i < points.size(); ++i) {
        // Points are paired by number, so the order of the result may not depend on the line
        // either.
        worst = std::max(worst, points[i].DistanceTo(home[i]));
      }
      // The solve meets the same samples in another order: rounding, on a rise of 5.
      EXPECT_LT(worst, 1e-8);
    }
  }
}

TEST_F(Morphing, DoesNotMagnifyTheRelief) {
  // Ripples 0.02 high and 4 long within 15 of the centre. They end well inside the limit at 20, so
  // the ground at the limit is flat in both runs.
  const auto relief = [](double x, double y) {
    const double radius = std::hypot(x - kCentre.x, y - kCentre.y);
    return radius < 15 ? 0.02 * std::cos(radius * VKM2PI / 4) : 0.0;
  };
  // Must be computed before `_terrain` is replaced by the rippled one.
  const Points flat = Morph({Circle()}, {Cloud({kSummit})})->GetPoints();
  _terrain = MakeMeshBody(_factory, HeightFieldMesh(100, 100, 50, 50, relief));
  const Points rough = Morph({Circle()}, {Cloud({kSummit})})->GetPoints();
  for (std::size_t i = 0; i < flat.size(); ++i) ASSERT_NEAR(rough[i].z, flat[i].z, 0.05);
}

TEST_F(Morphing, WithoutALimitFollowsSimpleTargetsExactly) {
  // Height 1 at x = 10 and 4 at x = 40 rise by 0.1 per unit, which puts the line at 0 for x = 0.
  // The four points of the plane case satisfy z = 2 + 0.1x - 0.2y: at (10, 30) that is 2 + 1 - 6 =
  // -3.
  const Points ramp = {{10, 10, 1}, {40, 10, 4}};
  const struct {
    const char* name;
    VKMGeometry* target;
    double height, slopeX, slopeY;
  } cases[] = {
      {"one point, twice", Cloud({kSummit, kSummit}), 5, 0, 0},
      {"a line", VKMCldTopServices::CreatePolyline(_factory, 2, Flattened(ramp).data(), false), 0,
       0.1, 0},
      {"a plane", Cloud({{10, 10, 1}, {40, 10, 4}, {10, 30, -3}, {30, 40, -3}}), 2, 0.1, -0.2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const VKMMathPoint& p : Morph({}, {c.target})->GetPoints()) {
      ASSERT_NEAR(p.z, c.height + c.slopeX * p.x + c.slopeY * p.y, 1e-6);
    }
  }

  _propagation = VKMFDFLinearPropagation;
  // Vertices are 0.5 apart along x, so number 30 is at x = 15, halfway up to 4, and number 70 at x
  // = 35, where 4 * 5 / 20 = 1 is left.
  const Points tent = Morph({}, {Cloud({{10, 0, 0}, {20, 0, 4}, {40, 0, 0}})})->GetPoints();
  EXPECT_NEAR(tent[30].z, 2, 1e-9);
  EXPECT_NEAR(tent[70].z, 1, 1e-9);
}

TEST_F(Morphing, FollowsAPlaneFarFromTheOriginExactly) {
  // A terrain in a survey's frame, 1e6 from the origin.
  const VKMMathVector far(1e6 + 0.0123, -7e5 + 0.0311, 40);
  _terrain = MakeMeshBody(_factory, Moved(_grid, far));
  Points targets = {{10, 10, 1}, {40, 10, 4}, {10, 30, -3}, {30, 40, -3}};
  for (VKMMathPoint& target : targets) target += far;
  // The last target lies off the grid's vertices and becomes a new one; the others lie on
  // vertices, which are reused and keep their places.
  targets.push_back(VKMMathPoint(20.13, 20.31, 2 + 0.1 * 20.13 - 0.2 * 20.31) + far);
  _insertsTargets = true;
  const Points morphed = Morph({}, {Cloud(targets)})->GetPoints();
  ASSERT_EQ(morphed.size(), _grid.points.size() + 1);
  for (std::size_t i = 0; i < morphed.size(); ++i) {
    const VKMMathPoint home = morphed[i] - far;
    // Near 1e6 doubles are about 1.2e-10 apart, so the tolerance leaves room for only a few
    // roundings at that distance.
    ASSERT_NEAR(home.z, 2 + 0.1 * home.x - 0.2 * home.y, 1e-9);
    const VKMMathPoint& place = i < _grid.points.size() ? _grid.points[i] : targets.back() - far;
    ASSERT_LT(std::hypot(home.x - place.x, home.y - place.y), 1e-9) << i;
  }
}

TEST_F(Morphing, KeepsNumbersAndSurveyMarks) {
  VKMCldPolygon* mesh = _terrain->GetMeshes().front();
  // Leaves a gap in the numbers, which shows whether a result keeps the numbering or closes it up.
  mesh->RemovePointAt(1);
  auto* marks = new VKMCldSurveyPntAttr;
  marks->SetNbAttributes(mesh->GetPointCount());
  marks->SetAttribute(5000, 1);
  mesh->PutAttribute(marks);
  const auto markAt = [](const VKMCldPolygon* cell, int vertex) {
    int mark = 0;
    cell->GetAttribute<VKMCldSurveyPntAttr>()->GetAttribute(vertex, mark);
    return mark;
  };

  const VKMCldPolygon* copy = Morph({Circle()}, {Cloud({kSummit})})->GetMeshes().front();
  // With nothing to insert, the copy keeps the gap, so vertex 5000 still carries its mark under
  // the same number.
  EXPECT_EQ(copy->GetPositions(), mesh->GetPositions());
  EXPECT_EQ(copy->GetValidTriangles(), mesh->GetValidTriangles());
  EXPECT_EQ(markAt(copy, 5000), 1);

  // One of the corners is a vertex already, one lies on an edge, and the first comes twice.
  _insertsLimit = true;
  const Points corners = {{5, 5, 1}, {45.2, 5, 1}, {45.1, 45.3, 1}, {5.1, 45.3, 1}};
  copy = Morph({MakeScanBody(_factory, corners, true)}, {Cloud({kSummit})})->GetMeshes().front();
  // Three of the four corners are new points. A point inside a triangle or on an inner edge adds
  // two triangles, so three add six.
  EXPECT_EQ(copy->GetPointCount(), mesh->GetValidPointCount() + 3);
  EXPECT_EQ(copy->GetTriangleCount(), mesh->GetValidTriangleCount() + 6);
  // Here the gap at 1 has been closed, and the mark has moved with its vertex from 5000 to 4999.
  EXPECT_EQ(markAt(copy, 4999), 1);
}

TEST_F(Morphing, ReportsWhyItFailsAndLeavesNothingBehind) {
  VKMCldBody* twoMeshes = MakeMeshBody(_factory, GridMesh(2, 2));
  AddMesh(twoMeshes, GridMesh(2, 2));
  VKMCldBody* meshAndScan = MakeMeshBody(_factory, _grid);
  AddScan(meshAndScan, _circle);
  VKMGeometry* summit = Cloud({kSummit});
  // Some cases depend on their numbers. The target "on the limit" is 0.05 inside the circle, which
  // ends at x = 45.2; (1, 1) lies outside it while the summit is inside; the summit and the centre
  // share x and y but are 5 apart in height; and the last cloud has 69 * 29 = 2001 points.
  const struct {
    const char* name;
    VKMCldBody* terrain;
    VKMListPtrVKMGeometry limits, targets;
    Status status;
  } cases[] = {
      {"no body", nullptr, {}, {summit}, Status::NoBody},
      {"two meshes", twoMeshes, {}, {summit}, Status::NotOneMesh},
      {"mesh and scan", meshAndScan, {}, {summit}, Status::DeformationFailed},
      {"two limits", _terrain, {Circle(), Circle()}, {summit}, Status::BadLimit},
      {"null limit", _terrain, {nullptr}, {summit}, Status::BadLimit},
      {"empty limit", _terrain, {MakeCloudBody(_factory)}, {summit}, Status::TrimmingFailed},
      {"no target", _terrain, {}, {nullptr}, Status::BadTargets},
      {"beside the mesh", _terrain, {}, {Cloud({{-5, 0, 1}})}, Status::BadTargets},
      {"on the limit", _terrain, {Circle()}, {Cloud({{45.15, 24.9, 1}})}, Status::BadTargets},
      {"both sides", _terrain, {Circle()}, {summit, Cloud({{1, 1, 1}})}, Status::BadTargets},
      {"two heights", _terrain, {Circle()}, {summit, Cloud({kCentre})}, Status::BadTargets},
      {"2001", _terrain, {}, {Cloud(GridMesh(68, 28, 0.5).points)}, Status::TooManyTargets}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Counted after the case's own bodies exist, so a difference can only come from what the
    // failed run left in the factory.
    const int objects = CountObjects(_factory);
    _terrain = c.terrain;
    Morph(c.limits, c.targets);
    EXPECT_EQ(_status, c.status);
    EXPECT_EQ(CountObjects(_factory), objects);
  }
}

}  // namespace
}  // namespace vkm::test
