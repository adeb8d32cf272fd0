/*
 * Runs CGAL's Efficient RANSAC over points with normals and answers only which points belong
 * together; the kind and parameters of each shape are dropped. Every point is packed with its
 * index, the search groups the samples under a fixed seed, and the places it reports are turned
 * back into the caller's indices.
 */
#include "platform/meshops/cgal/ShapeConsensus.h"

#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Shape_detection/Efficient_RANSAC.h>
#include <CGAL/property_map.h>

#include <stdexcept>
#include <tuple>

namespace vkm {
namespace {

namespace detection = CGAL::Shape_detection;
using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
// The search reorders its input, so each sample carries its index.
using Sample = std::tuple<Kernel::Point_3, Kernel::Vector_3, int>;
using Traits = detection::Efficient_RANSAC_traits<Kernel, std::vector<Sample>,
                                                  CGAL::Nth_of_tuple_property_map<0, Sample>,
                                                  CGAL::Nth_of_tuple_property_map<1, Sample>>;
using Search = detection::Efficient_RANSAC<Traits>;

constexpr unsigned kSeed = 1;
constexpr double kChanceOfMissing = 0.01;
/// The search has no bound of its own when the points left over give it no valid sample.
constexpr int kMostStepsWithoutShape = 300'000;

/// Seeds the thread's generator, which the search draws from, and puts it back afterwards.
class ScopedSeed {
public:
  ScopedSeed() { CGAL::get_default_random() = CGAL::Random(kSeed); }
  ~ScopedSeed() { CGAL::get_default_random() = _previous; }

private:
  // The initializer copies the generator before the constructor's body reseeds it, so this is the
  // caller's state.
  CGAL::Random _previous = CGAL::get_default_random();
};

std::vector<std::vector<int>> RunSearch(std::vector<Sample>& samples,
                                        const ShapeConsensusOptions& options) {
  // Stands before the search so that its draws come after the seeding; the destructor restores the
  // generator even when the search throws.
  const ScopedSeed seed;
  Search search;
  search.set_input(samples);
  search.add_shape_factory<detection::Plane<Traits>>();
  search.add_shape_factory<detection::Cylinder<Traits>>();
  search.add_shape_factory<detection::Sphere<Traits>>();
  search.add_shape_factory<detection::Cone<Traits>>();
  search.add_shape_factory<detection::Torus<Traits>>();

  Search::Parameters parameters;
  parameters.probability = kChanceOfMissing;
  parameters.min_points = options.leastPointCount;
  parameters.epsilon = options.tolerance;
  parameters.cluster_epsilon = options.gap;
  parameters.normal_threshold = options.leastCosine;
  double lastProgress = 0;
  int idleSteps = 0;
  search.detect(parameters, [&](double progress) {
    // An advance restarts the count, so the limit bounds a stretch without progress and not the
    // whole search. Answering false asks the search to stop.
    if (progress > lastProgress) idleSteps = 0;
    lastProgress = progress;
    return ++idleSteps < kMostStepsWithoutShape;
  });

  std::vector<std::vector<int>> shapes;
  for (const auto& shape : search.shapes()) {
    std::vector<int>& indices = shapes.emplace_back();
    for (const std::size_t place : shape->indices_of_assigned_points()) {
      // If sample 7 was moved to place 0, place 0 must yield 7, which the index in the tuple still
      // tells.
      indices.push_back(std::get<2>(samples[place]));
    }
  }
  return shapes;
}

}  // namespace

std::vector<std::vector<int>> FindShapesByConsensus(std::span<const std::array<double, 3>> points,
                                                    std::span<const std::array<double, 3>> normals,
                                                    const ShapeConsensusOptions& options) {
  if (points.empty()) return {};
  std::vector<Sample> samples;
  // Normals are read at the points' indices, so there must be at least as many.
  for (std::size_t i = 0; i < points.size(); ++i) {
    samples.emplace_back(Kernel::Point_3(points[i][0], points[i][1], points[i][2]),
                         Kernel::Vector_3(normals[i][0], normals[i][1], normals[i][2]),
                         static_cast<int>(i));
  }
  try {
    return RunSearch(samples, options);
  } catch (const std::logic_error&) {
    // CGAL's failed preconditions and assertions arrive as this type and end as no shapes; a
    // failed allocation still reaches the caller.
    return {};
  }
}

}  // namespace vkm
