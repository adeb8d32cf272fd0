#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "benchmarks/support/Targets.h"
#include "platform/poly/VKMPolyFileOBJ.h"
#include "platform/poly/VKMPolyMeshImpl.h"
#include "tests/support/SkewMotion.h"
#include "tests/support/TemporaryDirectory.h"

namespace vkm::bench {
namespace {

/// One face: a disc with a hole off its centre, the hole joined to the outline by a bridge that
/// the face runs along both ways, tilted. It has about twice `cornersPerLoop` corners.
std::string KeyholeFile(int cornersPerLoop) {
  std::ostringstream text;
  text.precision(17);
  int count = 0;
  const auto add = [&](double radius, double centre, int corner) {
    const double angle = 2 * std::numbers::pi * corner / cornersPerLoop;
    const VKMMathPoint point = test::kSkewMotion * VKMMathPoint(centre + radius * std::cos(angle),
                                                                radius * std::sin(angle), 0);
    text << "v " << point.x << " " << point.y << " " << point.z << "\n";
    ++count;
  };
  add(2, 0, 0);
  for (int corner = 0; corner <= cornersPerLoop; ++corner) add(1, 0.3, -corner % cornersPerLoop);
  for (int corner = 0; corner < cornersPerLoop; ++corner) add(2, 0, corner);
  text << "f";
  for (int corner = 1; corner <= count; ++corner) text << " " << corner;
  text << "\n";
  return text.str();
}

void ReadKeyhole(benchmark::State& state) {
  const TemporaryDirectory directory;
  const VKMUnicodeString path(
      directory.Write("keyhole.obj", KeyholeFile(static_cast<int>(state.range(0)) / 2)).c_str());
  for (auto _ : state) {
    const VKMRef<VKMIPolyMesh> mesh = MakePolyMesh();
    if (VKMPolyFileOBJ::Read(path, *mesh) != S_OK) state.SkipWithError("not read");
    state.counters["triangles"] = mesh->GetNbTriangles();
  }
}

// n log n gives about 12 here, n squared 100.
const GrowthTarget kKeyhole("obj/keyhole face, tilted, 10x corners up to 1,000,000", ReadKeyhole,
                            100'000, 1'000'000, 20.0);

}  // namespace
}  // namespace vkm::bench
