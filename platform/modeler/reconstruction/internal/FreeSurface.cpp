/*
 * Fits a B-spline surface to the vertices of a mesh. Flattening gives the vertices their
 * parameters, the box around these plus a margin becomes the domain, and ever finer knot grids
 * over it are tried until the largest deviation is small enough. The poles are solved as offsets
 * from the mesh's first point, which is added back afterwards.
 */
#include "platform/modeler/reconstruction/internal/FreeSurface.h"

#include <algorithm>

#include "platform/math/VKMMathBox.h"
#include "platform/meshops/flattening/VKMParamOperator.h"
#include "platform/modeler/splines/core/KnotPlacement.h"
#include "platform/modeler/splines/core/PoleSystem.h"

namespace vkm {
namespace {

constexpr int kDegree = 3;
constexpr int kMostArcs = 48;
/// Past the border, as a part of the longer side.
constexpr double kMargin = 0.08;
/// Enough to hold the margins and holes, where no point does.
constexpr double kFairing = 1e-4;

struct Sample {
  VKMSurParam param;
  VKMMathVector offset;  // from the first point of the mesh
};

std::vector<Sample> Flatten(const IndexedMesh& mesh) {
  std::vector<Sample> samples;
  VKMParamOperator flattening(mesh);
  if (flattening.Run() != VKMParamOperator::kDone) return samples;
  for (int i = 0; i < std::ssize(mesh.points); ++i) {
    double u = 0;
    double v = 0;
    // A vertex without parameters is left out, and so counts neither in the fit nor in the
    // measured deviation.
    if (flattening.GetUVforVertex(i, u, v)) {
      samples.push_back({{u, v}, mesh.points[i] - mesh.points.front()});
    }
  }
  return samples;
}

VKMSurLimits DomainOf(const std::vector<Sample>& samples) {
  VKMMathBox box;
  for (const Sample& sample : samples) box.AddInside({sample.param[0], sample.param[1], 0});
  // A box of 10 by 2 gets 0.8 on all four sides and becomes 11.6 by 3.6.
  const double margin = kMargin * std::max(box.GetDiagonal().x, box.GetDiagonal().y);
  return {VKMSurParam(box.GetLow().x - margin, box.GetLow().y - margin),
          VKMSurParam(box.GetHigh().x + margin, box.GetHigh().y + margin)};
}

std::optional<NurbsSurfaceData> FitWithArcs(const std::vector<Sample>& samples,
                                            const VKMMathPoint& origin, const VKMSurLimits& domain,
                                            double arcLength) {
  const auto knotsOf = [&](int direction) {
    // Rounded to the nearest count: at an arc length of 4, a span of 11.6 gets 3 arcs. The lower
    // bound matters for a narrow direction, whose quotient may round to 0.
    const int arcs = std::max<int>(1, std::lround(domain[direction].GetSpan() / arcLength));
    return ClampedKnots(kDegree, EvenKnots(domain[direction], arcs), kDegree - 1);
  };
  const TensorBasis basis(knotsOf(0), knotsOf(1));
  PoleSystem system(basis);
  for (const Sample& sample : samples) system.Add(basis.Form(sample.param), sample.offset);
  // The weight falls with the square of the arc length, so halving the arcs leaves a quarter of it
  // and finer grids may follow the vertices more closely.
  system.AddBending(basis, kFairing * Square(arcLength));
  std::optional<std::vector<VKMMathPoint>> poles = system.Solve();
  if (!poles) return std::nullopt;
  for (VKMMathPoint& pole : *poles) pole += origin.AsVector();
  return NurbsSurfaceData(basis[0].GetKnotVector(), basis[1].GetKnotVector(), std::move(*poles));
}

/// Along the normal: a slip within the surface is the flattening's, and does no harm.
double Deviation(const NurbsSurfaceData& surface, const std::vector<Sample>& samples,
                 const VKMMathPoint& origin) {
  double largest = 0;
  for (const auto& [param, offset] : samples) {
    const VKMMathVector gap = origin + offset - surface.EvalPoint(param);
    largest = std::max(largest, std::abs(Dot(gap, surface.EvalNormal(param))));
  }
  return largest;
}

double MeanEdgeLength(const IndexedMesh& mesh) {
  double sum = 0;
  // Takes one side per triangle as a sample of the edges. The mesh must have a triangle, or the
  // division below has no meaning.
  for (const auto& [a, b, c] : mesh.triangles) sum += mesh.points[a].DistanceTo(mesh.points[b]);
  return sum / mesh.triangles.size();
}

}  // namespace

std::optional<NurbsSurfaceData> FitFreeSurface(const IndexedMesh& mesh, double aim) {
  constexpr double kRefinement = 1.6;
  const std::vector<Sample> samples = Flatten(mesh);
  if (samples.empty()) return std::nullopt;
  const VKMSurLimits domain = DomainOf(samples);
  const double size = std::max(domain[0].GetSpan(), domain[1].GetSpan());
  const double edgeLength = MeanEdgeLength(mesh);
  // Arcs shorter than an edge would swing between the vertices.
  const double shortestArc = std::max(edgeLength, size / kMostArcs);

  // Starts with a single arc along the longer side. With a size of 16 and a shortest arc of 5, the
  // lengths tried are 16, 10, 6.25 and 5.
  for (double arcLength = size;; arcLength = std::max(shortestArc, arcLength / kRefinement)) {
    auto surface = FitWithArcs(samples, mesh.points.front(), domain, arcLength);
    if (!surface) return std::nullopt;
    const double deviation = Deviation(*surface, samples, mesh.points.front());
    if (deviation <= aim) return surface;
    // The last length is `shortestArc` itself, not a value near it, so the loop ends here. A
    // surface that misses the aim still passes if it strays by no more than an edge.
    if (arcLength <= shortestArc) return deviation <= edgeLength ? surface : std::nullopt;
  }
}

}  // namespace vkm
