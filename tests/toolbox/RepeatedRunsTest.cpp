#include <gtest/gtest.h>

#include <functional>

#include "VKMCldPolygonServices.h"
#include "VKMCldProjectionOper.h"
#include "VKMCldTopBooleanOper.h"
#include "VKMCldTopDistAnalysisOper.h"
#include "tests/support/AllocatedBytes.h"
#include "tests/support/CloudShapes.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/ScopedFactory.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

/// What the process has allocated more after the call than before it.
long long Growth(const std::function<void()>& call) {
  const long long before = AllocatedBytes();
  call();
  return AllocatedBytes() - before;
}

/// Objects that have gone keep a small shell until their factory closes. Whatever keeps a mesh
/// alive, or its triangles, costs more than this fraction of a copy of it at every run.
constexpr double kShellShare = 0.5;

TEST(RepeatedRuns, KeepNoMeshOnceTheResultsAreRemoved) {
  const ScopedFactory factory;
  const IndexedMesh sphere = Moved(IcosphereMesh(10, 3), kSkewMotion);
  const IndexedMesh other = Moved(sphere, VKMMathVector(4, 1, 0));
  VKMCldBody* first = MakeMeshBody(factory, sphere);
  VKMCldBody* second = MakeMeshBody(factory, other);
  VKMCldPolygon* target = VKMCldPolygonServices::GetFirstPolygon(first);
  VKMCldBody* sources = MakeCloudBody(factory, other.points);
  VKMCldPolygon* copy = nullptr;
  const long long meshBytes = Growth([&] { copy = MakeMesh(factory, sphere); });
  factory->Remove(copy, VKMRemoval::WithDependencies);

  const struct {
    const char* name;
    int runs;
    std::function<void()> run;
  } cases[] = {
      {"projection", 200,
       [&] {
         VKMCldProjectionOper projector;
         projector.LoadTargets({target}, false);
         projector.Run(other.points[0]);
       }},
      {"distance analysis", 200,
       [&] {
         VKMCldTopDistAnalysisOper analysis;
         analysis.SetListSources({sources});
         analysis.SetListTargets({first});
         analysis.Compute();
         VKMCldDistAnalysisRes statistics;
         factory->Remove(analysis.GetResult(statistics), VKMRemoval::WithDependencies);
       }},
      {"boolean", 10,
       [&] {
         factory->Remove(VKMCldTopBooleanOper().RunNew(first, second, 1, 1),
                         VKMRemoval::WithDependencies);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();  // fills the caches that last
    const int objects = CountObjects(factory);
    const long long growth = Growth([&] {
      for (int run = 0; run < c.runs; ++run) c.run();
    });
    EXPECT_EQ(CountObjects(factory), objects);
    EXPECT_LT(growth, kShellShare * meshBytes * c.runs) << meshBytes << " bytes for one mesh";
  }
}

}  // namespace
}  // namespace vkm::test
