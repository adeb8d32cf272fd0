#include "platform/meshops/cgal/AdvancingFront.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/StandardErrorToMessages.h"
#include "tests/support/CapturedOutput.h"
#include "tests/support/MeshShapes.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

std::vector<std::array<double, 3>> Coordinates(const std::vector<VKMMathPoint>& points) {
  std::vector<std::array<double, 3>> coordinates;
  for (const VKMMathPoint& point : Moved(points)) coordinates.push_back(point.ToArray());
  return coordinates;
}

/// Point sets that strain the front: ties, a crossing, strays, two nested shells and a needle.
std::vector<std::vector<std::array<double, 3>>> AwkwardPointSets() {
  std::vector<VKMMathPoint> lattice, crossing, noisy, nested, needle;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 5; ++j) {
      for (int k = 0; k < 5; ++k) lattice.emplace_back(i, j, k);
      crossing.emplace_back(i - 2, j - 2, 0.5 * (i - 2));
      crossing.emplace_back(i - 2.25, j - 2.25, -0.5 * (i - 2.25));
    }
  }
  for (const VKMMathPoint& point : SphereMesh(10, 24, 12).points) {
    const double bump = std::sin(3 * point.x) * std::cos(2 * point.y) * std::sin(point.z);
    noisy.push_back(point + 0.15 * bump * (point - VKMMathPoint()));
    nested.push_back(point);
    nested.push_back(VKMMathPoint() + 0.9 * (point - VKMMathPoint()));
  }
  noisy.emplace_back(40, 0, 0);
  noisy.emplace_back(0, -35, 2);
  for (int step = 0; step < 60; ++step) {
    const double turn = 2.1 * step;
    needle.emplace_back(1e-3 * std::cos(turn), 1e-3 * std::sin(turn), 0.2 * step);
  }
  return {Coordinates(lattice), Coordinates(crossing), Coordinates(noisy), Coordinates(nested),
          Coordinates(needle)};
}

// The front writes to `std::cerr` when it finds itself inconsistent. Reconstructions on two threads
// write nothing there, while the program's own lines, from a third thread, arrive whole.
TEST(AdvancingFront, LeavesTheErrorStreamToTheProgram) {
  const auto pointSets = AwkwardPointSets();
  CapturedErrorStream error;
  // A guard held on a thread of its own keeps the filter in place throughout, so that the
  // program's writes never race the swap of the stream's buffer, which no guard can make safe.
  std::promise<void> held, released;
  std::thread keeper([&] {
    const StandardErrorToMessages guard("keeper");
    held.set_value();
    released.get_future().wait();
  });
  held.get_future().wait();

  std::atomic<int> running = 2;
  const auto reconstructAll = [&] {
    for (const auto& points : pointSets) ReconstructByAdvancingFront(points);
    --running;
  };
  std::thread first(reconstructAll), second(reconstructAll);
  // The program writes all the while the reconstructions run.
  std::string ownLines;
  for (int line = 0; running > 0 || line == 0; ++line) {
    std::cerr << "program " << line << '\n';
    ownLines += "program " + std::to_string(line) + "\n";
  }
  first.join();
  second.join();
  released.set_value();
  keeper.join();
  EXPECT_EQ(error.Text(), ownLines);
  EXPECT_EQ(std::cerr.rdbuf(), error.Buffer());
}

}  // namespace
}  // namespace vkm::test
