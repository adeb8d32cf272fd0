#include <cstdlib>
#include <memory>

#include "VKMCldCurveOnMesh.h"
#include "VKMCldGeoCurveOnSupportOper.h"
#include "VKMCldTopCurve.h"
#include "platform/model/VKMTopData.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMEdge.h"
#include "tests/hostile/HostileInputs.h"

namespace vkm::test {
namespace {

TEST(Hostile, CurveOnMesh) {
  ForEachHostileInput([](HostileInput& input) {
    for (const auto continuity : {VKMCldCurveOnMesh::kSmooth, VKMCldCurveOnMesh::kCorner}) {
      VKMCldCurveOnMesh curve;
      curve.SetMesh(input.mesh);
      const double view[3] = {0.3, -0.2, 1};
      const int step = std::max(1, input.Count() / 4);
      for (int i = 0; i < input.Count(); i += step) {
        curve.AddPoint(input.points[i].ToArray().data(), view);
      }
      for (int i = 2; i < curve.GetNbPoints(); ++i) curve.SetContinuity(i, continuity);
      curve.Run();
      double* xyz = nullptr;
      const int count = curve.GetPointsOnCubic(1, curve.GetNbPoints(), &xyz);
      for (int k = 0; k < 3 * count; ++k) EXPECT_TRUE(std::isfinite(xyz[k]));
      std::free(xyz);

      if (curve.GetNbPoints() > 1) curve.SetEvent(VKMCldCurveOnMesh::kPointChanged, 2);
      curve.Run();

      VKMTopData data(MakeRef<VKMSoftwareConfiguration>());
      const std::unique_ptr<VKMCldTopCurve> oper(
          VKMCldTopCreateCurve(&curve, input.factory, &data));
      if (!oper) continue;
      if (oper->BuildCurve(false) != 0) continue;
      const VKMBody* wire = oper->GetResult();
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
      VKMCldGeoCurveOnSupportOper::ReleaseOperator(support);
    }
  });
}

}  // namespace
}  // namespace vkm::test
