#include "VKMCldBestFitByICP.h"
#include "benchmarks/support/Targets.h"
#include "platform/math/VKMMathLine.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::bench {
namespace {

using namespace vkm::test;

IndexedMesh Landscape(int cells) {
  const auto height = [](double x, double y) { return 8 * std::sin(x / 9) * std::cos(y / 7); };
  return Moved(HeightFieldMesh(cells, cells, 100, 100, height), kSkewMotion);
}

/// Tells the pose of each projection pass, which the callback of the next step still sees.
class RecordingIcp : public VKMCldBestFitByICP {
public:
  std::vector<VKMMathTransformation> Poses() {
    SetProgressTaskUI(this);
    SetFuncIsInterrupted([](void* context, const int& step, const int&) -> unsigned char {
      auto& self = *static_cast<RecordingIcp*>(context);
      if (step > 2) self._poses.push_back(self._transformation);
      return false;
    });
    Run();
    _poses.push_back(_transformation);
    return _poses;
  }

private:
  std::vector<VKMMathTransformation> _poses;
};

struct Scene {
  Scene() {
    icp.LoadTargets(targets);
    icp.LoadMovingPoints(static_cast<int>(scan.size()), xyz.data());
  }

  const ScopedFactory factory;
  const VKMListPtrVKMGeometry targets{MakeMesh(factory, Landscape(187))};
  const std::vector<VKMMathPoint> scan =
      Moved(Landscape(100).points, {0.02, VKMMathLine({}, VKMMathVector(1, 2, 3))});
  const std::vector<float> xyz = Flattened<float>(scan);
  RecordingIcp icp;
};

void Icp(benchmark::State& state) {
  Scene scene;
  for (auto _ : state) scene.icp.Run();
}

void ItsProjections(benchmark::State& state) {
  Scene scene;
  std::vector<VKMMathPoint> points;
  for (const VKMMathTransformation& pose : scene.icp.Poses()) {
    for (const VKMMathPoint& point : scene.scan) points.push_back(pose * point);
  }
  VKMCldProjectionOper projector;
  projector.LoadTargets(scene.targets, false);
  for (auto _ : state) {
    for (VKMMathPoint point : points) {
      projector.Run(point);
      benchmark::DoNotOptimize(projector.GetResult(point, VKMCldProjectionOper::kOnMesh));
    }
  }
}

const RatioTarget kIcp("registration/ICP vs its projections", Icp, ItsProjections, 1.2);

}  // namespace
}  // namespace vkm::bench
