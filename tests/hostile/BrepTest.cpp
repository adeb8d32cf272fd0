/*
 * Feeds boundary-representation bodies, sound and degenerate, to tessellation, projection,
 * distance analysis, topology queries and attribute services. Each test visits the rows of
 * ForEachHostileBrep and scales its settings by the size or height of the row. The rule is
 * one-sided: on a sound row the main operators must deliver a result, while on the others they may
 * refuse, and whatever they do deliver must be finite. The small helpers below carry that rule, so
 * the tests mostly combine them.
 */
#include <cmath>

#include "VKMCldColorServices.h"
#include "VKMCldDistAnalysisRes.h"
#include "VKMCldEdgeFaceServices.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldProjectionOper.h"
#include "VKMCldSegmentAttr.h"
#include "VKMCldSurveyPntAttr.h"
#include "VKMCldTopDistAnalysisOper.h"
#include "VKMCldTopServices.h"
#include "VKMCldTopTessellateOper.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/tessellation/VKMTessSettings.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMFace.h"
#include "tests/hostile/HostileInputs.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// The rows on which the operators must succeed.
bool IsSound(const HostileBrep& in) { return in.height > 0; }

/// Every cell of a tessellation has finite points.
testing::AssertionResult IsFiniteTessellation(const VKMCldBody* body) {
  // No tessellation counts as success here, because refusing is allowed on unsound rows. A caller
  // that needs a result has to check for null separately, as the next test does.
  if (!body) return testing::AssertionSuccess();
  for (VKMCldCell* cell : body->GetCells(VKMCldCell::kType)) {
    if (auto result = HasFinitePoints(cell); !result) return result;
  }
  return testing::AssertionSuccess();
}

TEST(HostileBrep, TessellationOperator) {
  ForEachHostileBrep([](HostileBrep& in) {
    VKMTopData data{MakeRef<VKMSoftwareConfiguration>()};
    for (const bool doublePrecision : {false, true}) {
      VKMCldTopTessellateOper oper(in.factory, &data);
      oper.SetParameters(in.size / 50, in.size / 5, doublePrecision);
      VKMCldBody* result = oper.Tessellate({in.body});
      EXPECT_TRUE(IsFiniteTessellation(result));
      // This is the implication that a sound row must give a result.
      EXPECT_TRUE(result || !IsSound(in));
      // The same operator runs a second time, now with a null entry in the list.
      EXPECT_TRUE(IsFiniteTessellation(oper.Tessellate({in.body, nullptr})));
    }
  });
}

TEST(HostileBrep, TessellationAndConversionServices) {
  using Services = VKMCldPolygonServices;
  ForEachHostileBrep([](HostileBrep& in) {
    const double sag = in.size / 50, step = in.size / 5, angle = 0.3;
    for (const bool doublePrecision : {false, true}) {
      EXPECT_TRUE(IsFiniteTessellation(
          Services::Tessellate({in.body}, sag, step, angle, in.factory, doublePrecision)));
    }
    EXPECT_TRUE(
        IsFiniteTessellation(Services::TessellateForSTL({in.body}, sag, step, angle, in.factory)));
    // This overload returns a mesh rather than a cloud body, so its points are checked directly
    // and its absence on a sound row is caught by the second check.
    VKMCldPolygon* mesh = Services::Tessellate(in.body, nullptr, sag, step, angle);
    EXPECT_TRUE(HasFinitePoints(mesh));
    EXPECT_TRUE(mesh || !IsSound(in));
    EXPECT_TRUE(HasFinitePoints(
        Services::TessellateWithInformations(in.body, nullptr, true, true, sag, step, angle)));
    for (const bool invert : {false, true}) {
      EXPECT_TRUE(HasFinitePoints(Services::Tessellate(
          in.body, nullptr, VKMTessSettings(sag, step, angle), invert, true, true)));
    }
    EXPECT_TRUE(IsFiniteTessellation(Services::CreateCldBodyFromBodyPH(in.factory, in.body)));

    // The comparison has to overwrite the -1, even when the body is null or degenerate.
    int compared = -1;
    Services::CheckOrientation(
        in.body, AddMesh(MakeCloudBody(in.factory), Moved(GridMesh(4, 4), kSkewMotion)), compared);
    EXPECT_GE(compared, 0);
  });
}

TEST(HostileBrep, ProjectionAndDistances) {
  ForEachHostileBrep([](HostileBrep& in) {
    // Over the middle of a block's top, one height above it, and half a height under its bottom.
    const double h = IsSound(in) ? in.height : 1;
    const std::vector<VKMMathPoint> probes{
        in.frame.EvalPoint(1.5 * h, h) + 2 * h * in.frame.GetNormal(),
        in.frame.EvalPoint(1.5 * h, h) - 0.5 * h * in.frame.GetNormal()};
    // The direction is set in both modes, so the nearest mode also runs with one present.
    for (const auto mode :
         {VKMCldProjectionOper::kNearest, VKMCldProjectionOper::kAlongDirection}) {
      VKMCldProjectionOper oper;
      oper.SetProjectionMode(mode);
      oper.SetProjectionDirection(0.3, -0.2, 1.0);
      const bool isLoaded = oper.LoadTargets({in.body}, true);
      EXPECT_TRUE(isLoaded || !IsSound(in));
      // Running without loaded targets would test nothing, and the check above has already
      // reported it if the row is sound.
      if (!isLoaded) continue;
      for (const VKMMathPoint& probe : probes) {
        if (!oper.Run(probe)) continue;
        for (const auto type : {VKMCldProjectionOper::kOnMesh, VKMCldProjectionOper::kCubic}) {
          VKMMathPoint foot;
          // The foot is meaningful just when the operator names a kind of projection, so
          // kNoProjection skips the check.
          if (oper.GetResult(foot, type) != VKMCldProjectionOper::kNoProjection) {
            EXPECT_TRUE(foot.IsFinite());
          }
        }
        VKMMathVector normal;
        if (oper.GetNormal(normal)) {
          EXPECT_TRUE(normal.IsFinite());
        }
      }
    }

    for (const bool isAbsolute : {false, true}) {
      VKMCldTopDistAnalysisOper analysis;
      analysis.SetAbsolute(isAbsolute);
      analysis.SetSampling(in.size / 20);
      // The && chain stops at the first refusal, so Compute runs after both lists have been
      // accepted.
      const bool isComputed =
          SUCCEEDED(analysis.SetListSources({MakeCloudBody(in.factory, probes)})) &&
          SUCCEEDED(analysis.SetListTargets({in.body})) && SUCCEEDED(analysis.Compute());
      EXPECT_TRUE(isComputed || !IsSound(in));
      if (!isComputed) continue;
      VKMCldDistAnalysisRes figures;
      EXPECT_TRUE(IsFiniteTessellation(analysis.GetResult(figures)));
      // Adding up the figures is enough, since one infinite or NaN term makes the whole sum
      // non-finite.
      EXPECT_TRUE(std::isfinite(figures.MaxDistance + figures.MinDistance + figures.MeanDistance +
                                figures.StdDeviation + figures.MeanPositive +
                                figures.MeanNegative));
      EXPECT_LE(figures.NbMeasured, figures.NbPoints);
      // Both probes lie outside. The analysis counts a distance under 1e-5 as 0.
      if (IsSound(in) && h > 1e-5) {
        EXPECT_EQ(figures.NbMeasured, 2);
        // The upper probe is h from the top and the lower one 0.5 h from the bottom, so the
        // maximum is h and the mean (h + 0.5 h) / 2 = 0.75 h. The tolerance scales with h to judge
        // tiny and large blocks alike.
        EXPECT_NEAR(figures.MaxDistance, h, 1e-6 * h);
        EXPECT_NEAR(figures.MeanDistance, 0.75 * h, 1e-6 * h);
      }
    }
  });
}

TEST(HostileBrep, EdgeAndFaceQueries) {
  ForEachHostileBrep([](HostileBrep& in) {
    const VKMCldEdgeFaceServices services;
    VKMListPtrVKMEdge edges{nullptr};
    VKMListPtrVKMFace faces{nullptr};
    VKMCldEdgeFaceServices::GetEdgesFromBody(in.body, edges);
    VKMCldEdgeFaceServices::GetFacesFromBody(in.body, faces);
    // Without a body both lists have to come back empty.
    EXPECT_TRUE(in.body || (edges.IsEmpty() && faces.IsEmpty()));
    // The row named NaN is the exception: its edges may have non-finite geometry, yet the queries
    // below still have to cope with it.
    EXPECT_TRUE(HasFiniteEdges(in.body) || in.name == "NaN");
    for (VKMFace* face : faces) {
      VKMListPtrVKMEdge loop;
      // The returned count has to agree with the list that was filled.
      EXPECT_EQ(services.ExtractEdgeFace(face, loop), loop.Size());
      VKMListPtrVKMCell bordered;
      VKMRawCollVKMLONG32 orientations;
      VKMCldTopServices::GetBorderedFaces(in.body, static_cast<VKMCell*>(face), bordered,
                                          orientations, 0);
      for (VKMEdge* edge : loop) {
        // An edge taken from a face of this body must lead back to some face of it.
        EXPECT_NE(VKMCldEdgeFaceServices::GetCloserFaceFromEdge(in.body, edge), nullptr);
        VKMPCurve* pcurve = nullptr;
        VKMSurface* surface = nullptr;
        // The results are not compared with anything; the call has to return for every edge,
        // degenerate ones included.
        VKMCldEdgeFaceServices::GetPCurveAndSurfaceOnEdge(edge, pcurve, surface);
      }
    }
    EXPECT_EQ(VKMCldEdgeFaceServices::GetCloserFaceFromEdge(in.body, nullptr), nullptr);
    // The start values add up to 6, so the check for 0 after a failure shows that GetPoint has
    // overwritten them.
    double xyz[3] = {1, 2, 3};
    if (SUCCEEDED(VKMCldTopServices::GetPoint(in.body, xyz))) {
      EXPECT_TRUE(std::isfinite(xyz[0] + xyz[1] + xyz[2]));
    } else {
      EXPECT_EQ(xyz[0] + xyz[1] + xyz[2], 0);
    }
  });
}

/// Attributes and colours, on the body and on its tessellation.
TEST(HostileBrep, AttributesAndColours) {
  ForEachHostileBrep([](HostileBrep& in) {
    VKMCldPolygon* mesh = AddMesh(MakeCloudBody(in.factory), Moved(GridMesh(2, 2), kSkewMotion));
    VKMCldSegmentAttr* attribute = VKMCldSegmentAttr::GetSegmentAttr(mesh, 1);
    // On failure this leaves the lambda, and with it the row, before the pointer is used.
    ASSERT_NE(attribute, nullptr);
    attribute->SetBodyFace(in.body);
    // The null entry between two bodies checks that a gap in the list is tolerated.
    attribute->SetBodyTrimmed({in.body, nullptr, in.body});
    VKMBody* face = nullptr;
    attribute->GetBodyFace(face);
    EXPECT_EQ(face, in.body);
    VKMHWBStream stream;
    attribute->Stream(stream);
    const auto restored = MakeRef<VKMCldSegmentAttr>();
    // The reader gets the factory of the row, because the streamed attribute refers to a body that
    // lives there and has to be resolved to the same object.
    VKMHWBStream reader(stream.GetBytes(), in.factory);
    restored->UnStream(reader);
    restored->GetBodyFace(face);
    EXPECT_EQ(face, in.body);

    VKMCldBody* tessellation =
        VKMCldPolygonServices::Tessellate({in.body}, in.size / 50, 0, 0, in.factory, false);
    // Leaves this row; there are no meshes to transfer attributes to.
    if (!tessellation) return;
    for (VKMCldPolygon* target : tessellation->GetCellsOf<VKMCldPolygon>()) {
      unsigned char red = 0, green = 0, blue = 0, hasColor = 0, hasName = 0;
      VKMUnicodeString name;
      VKMCldColorServices::GetCellColorAndName(target, red, green, blue, hasColor, name, hasName);
      const std::vector<int> positions = target->GetPositions();
      std::vector<int> numbers;
      // Builds an array parallel to positions: entry i is the number of the point at positions[i].
      // TransferAttributes gets both with one common length.
      for (const int position : positions) numbers.push_back(target->GetPointNumberAt(position));
      // The mesh belongs to the very body it receives attributes from, so source and target
      // overlap. The points must still be finite afterwards.
      VKMCldColorServices::TransferAttributes(target, tessellation,
                                              static_cast<int>(positions.size()), positions.data(),
                                              numbers.data(), 1);
      VKMCldSurveyPntAttr::TransferSurveyPointsAttributes(target, tessellation);
      EXPECT_TRUE(HasFinitePoints(target));
    }
  });
}

}  // namespace
}  // namespace vkm::test
