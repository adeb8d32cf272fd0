// From a scan to faces: a noisy scan of a free-form surface gets crossing curves drawn on it, the
// curves become a network of nodes, edges and loops, and each loop gets a fitted face that follows
// the scan and meets its neighbours in position and tangency. The faces, tessellated, are written
// to reconstructed.obj in the working directory.
//
//     reconstruct_surface
//
// The shape is known, so the program also tells how far the faces lie from it.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "VKMBvqSurfaceNetworkAlgo.h"
#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "VKMCldTopTessellateOper.h"
#include "platform/base/VKMString.h"
#include "platform/cloud/CloudModel.h"
#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/poly/VKMPolyFileOBJ.h"
#include "platform/topology/Builders.h"
#include "platform/topology/VKMBody.h"
#include "platform/topology/VKMFace.h"
#include "platform/topology/VKMVertex.h"
#include "platform/topology/VKMWire.h"
#include "platform/topology/journal/VKMHWBJournalList.h"

namespace {

// The scanned shape: a square of side 100, and a margin of scan around it.
constexpr double kSide = 100;
constexpr double kMargin = 10;
constexpr double kNoise = 0.05;  // standard deviation of the scan's heights
constexpr unsigned kSeed = 2026;

// The curves run along x and along y at these places, and a little past the square so that they
// cross; the network drops the loose ends.
constexpr double kCurvesAt[] = {0, 50, 100};
constexpr double kOverhang = 5;
constexpr int kCurveSamples = 110;

// The settings of every fit: the point tolerance (the noise is 0.05), the curve and angular
// tolerances, and the distance from the boundary within which points are left out.
constexpr double kPointTolerance = 0.1;
constexpr double kCurveTolerance = 0.01;
constexpr double kAngleTolerance = 0.5;
constexpr double kProximity = 2;

constexpr double kTessellationSag = 0.01;
constexpr double kTessellationStep = 2;
constexpr int kSeamSamples = 20;

double Height(double x, double y) { return 8 * std::sin(x / 25) * std::cos(y / 30); }

VKMMathPoint OnShape(double x, double y) { return {x, y, Height(x, y)}; }

/// The distance from a point to the shape, by Gauss-Newton steps towards the nearest point.
double DistanceFromShape(const VKMMathPoint& point) {
  double x = point.x;
  double y = point.y;
  for (int step = 0; step < 8; ++step) {
    const VKMMathVector r = OnShape(x, y) - point;
    const double dx = 8.0 / 25 * std::cos(x / 25) * std::cos(y / 30);
    const double dy = -8.0 / 30 * std::sin(x / 25) * std::sin(y / 30);
    // The normal equations of the two tangents (1, 0, dx) and (0, 1, dy).
    const double a = 1 + dx * dx, b = dx * dy, c = 1 + dy * dy;
    const double gx = r.x + dx * r.z, gy = r.y + dy * r.z;
    const double determinant = a * c - b * b;
    x -= (c * gx - b * gy) / determinant;
    y -= (a * gy - b * gx) / determinant;
  }
  return OnShape(x, y).DistanceTo(point);
}

/// The scan: a grid of step 1 over the square and its margin, with Gaussian noise on the heights.
VKMCldPolygon* MakeScan(VKMGeoFactory* factory) {
  std::mt19937 random(kSeed);
  std::normal_distribution<double> noise(0, kNoise);
  const int count = static_cast<int>(kSide + 2 * kMargin) + 1;
  vkm::IndexedMesh arrays;
  for (int j = 0; j < count; ++j) {
    for (int i = 0; i < count; ++i) {
      const double x = i - kMargin;
      const double y = j - kMargin;
      arrays.points.emplace_back(x, y, Height(x, y) + noise(random));
    }
  }
  for (int j = 0; j + 1 < count; ++j) {
    for (int i = 0; i + 1 < count; ++i) {
      const int corner = j * count + i;
      arrays.triangles.push_back({corner, corner + 1, corner + count + 1});
      arrays.triangles.push_back({corner, corner + count + 1, corner + count});
    }
  }
  VKMCldPolygon* scan = factory->CreateCldPolygon(factory->CreateCldSetOfPointsD());
  scan->AddArrays(arrays);
  return scan;
}

/// A curve drawn on the shape: the cubic spline through points of it, with a uniform parameter.
VKMEdge* DrawCurve(VKMGeoFactory* factory, double x0, double y0, double x1, double y1) {
  std::vector<VKMMathPoint> points;
  for (int k = 0; k <= kCurveSamples; ++k) {
    const double t = static_cast<double>(k) / kCurveSamples;
    points.push_back(OnShape(std::lerp(x0, x1, t), std::lerp(y0, y1, t)));
  }
  // Poles b of the uniform cubic through the points, with b[i-1] + 4 b[i] + b[i+1] = 6 p[i] and
  // the end poles at the end points, solved by forward elimination and back substitution.
  const int n = kCurveSamples;
  std::vector<VKMMathVector> poles(n + 1);
  std::vector<double> factor(n + 1);
  poles[0] = points[0].AsVector();
  poles[n] = points[n].AsVector();
  std::vector<VKMMathVector> right(n + 1);
  for (int i = 1; i < n; ++i) right[i] = 6 * points[i].AsVector();
  right[1] -= poles[0];
  right[n - 1] -= poles[n];
  double pivot = 4;
  poles[1] = right[1] / pivot;
  for (int i = 2; i < n; ++i) {
    factor[i] = 1 / pivot;
    pivot = 4 - factor[i];
    poles[i] = (right[i] - poles[i - 1]) / pivot;
  }
  for (int i = n - 2; i >= 1; --i) poles[i] -= factor[i + 1] * poles[i + 1];

  // Clamped ends: two more poles, a third of the way in.
  std::vector<VKMMathPoint> clamped;
  clamped.emplace_back(poles[0]);
  clamped.emplace_back(poles[0] + (poles[1] - poles[0]) / 3);
  for (int i = 1; i < n; ++i) clamped.emplace_back(poles[i]);
  clamped.emplace_back(poles[n] + (poles[n - 1] - poles[n]) / 3);
  clamped.emplace_back(poles[n]);
  const VKMKnotVector knots(3, false, n, VKMCrvLimits(0, n));
  VKMNurbsCurve* curve = factory->CreateNurbsCurve(knots, clamped);
  return vkm::BuildEdge(*curve, curve->GetLimits());
}

VKMListPtrVKMEdge DrawCurves(VKMGeoFactory* factory) {
  VKMListPtrVKMEdge curves;
  for (const double at : kCurvesAt) {
    curves.Append(DrawCurve(factory, at, -kOverhang, at, kSide + kOverhang));
    curves.Append(DrawCurve(factory, -kOverhang, at, kSide + kOverhang, at));
  }
  return curves;
}

/// The loops of the network that the curves make on the scan, without its outer border.
struct Network {
  std::unique_ptr<VKMBvqTopCurveNetworkAlgoOper> oper;
  std::vector<VKMWire*> loops;
};

Network FindNetwork(VKMGeoFactory* factory, VKMTopData& data, const VKMListPtrVKMEdge& curves,
                    VKMCldPolygon* scan) {
  VKMListPtrVKMCell supports;
  supports.Resize(curves.Size());
  VKMRawCollint codes;
  codes.Resize(curves.Size());
  Network network{std::unique_ptr<VKMBvqTopCurveNetworkAlgoOper>(
                      VKMCreateBvqTopCurveNetworkAlgoOper(factory, &data, curves, supports, codes)),
                  {}};
  VKMBvqTopCurveNetworkAlgoOper& oper = *network.oper;
  oper.SetPolygon(scan);
  oper.SetToleranceG0(0.5);
  oper.SetAngleG1Max(5);
  if (FAILED(oper.Run())) {
    std::cerr << "reconstruct_surface: no curve network, status " << oper.GetErrType() << '\n';
    return network;
  }
  VKMListPtrVKMEdge edges;
  VKMListPtrVKMFace faces;
  VKMListPtrVKMWire wires;
  if (!oper.GetBody(edges, faces, wires)) return network;

  // The border of an open patch is a loop too: the one with the most edges.
  int border = 0;
  for (int loop = 1; loop <= wires.Size(); ++loop) {
    if (!border || wires[loop]->GetNbEdges() > wires[border]->GetNbEdges()) border = loop;
  }
  oper.SetDeleteLoop({border});
  oper.GetBody(edges, faces, wires);
  for (VKMWire* wire : wires) {
    if (wire) network.loops.push_back(wire);
  }
  return network;
}

struct Seam {
  double gap = 0;
  double angle = 0;  // degrees
};

/// How the faces on both sides of an edge meet along it.
Seam SeamAlong(const VKMEdge& edge, const VKMFace& first, const VKMFace& second) {
  Seam seam;
  for (int k = 1; k < kSeamSamples; ++k) {
    const VKMMathPoint point =
        edge.EvalPoint(edge.GetLimits().At(static_cast<double>(k) / kSeamSamples));
    const VKMSurfaceFoot near = VKMNearestOnSurface(point, *first.GetSurface());
    const VKMSurfaceFoot far = VKMNearestOnSurface(near.point, *second.GetSurface());
    seam.gap = std::max(seam.gap, near.point.DistanceTo(far.point));
    const double angle = near.normal.AngleTo(far.normal);
    seam.angle = std::max(seam.angle, std::min(angle, 180 - angle));
  }
  return seam;
}

/// Hands the loops to the surface network, which numbers their edges and nodes. Each node takes
/// the normal that the curve network found on the scan there.
bool LoadLoops(VKMBvqSurfaceNetworkAlgo& surfaces, const Network& network,
               VKMListPtrVKMCell& edges) {
  for (const VKMWire* wire : network.loops) {
    VKMListPtrVKMCell cells;
    VKMRawCollint orientations;
    for (const auto& [edge, orientation] : wire->GetEdges()) {
      cells.Append(edge);
      orientations.Append(orientation > 0 ? 1 : -1);
    }
    surfaces.AddMesh(cells, orientations);
  }
  VKMListPtrVKMVertex nodes;
  if (surfaces.DecodeTopo(edges, nodes) != 0) return false;
  std::cout << "network: " << network.loops.size() << " loops, " << edges.Size() << " edges, "
            << nodes.Size() << " nodes\n";

  VKMRawColldouble normals;
  for (const VKMVertex* node : nodes) {
    VKMMathVector best;
    double nearest = VKMMathInfinite;
    for (int k = 1; k <= network.oper->GetNbNodes(); ++k) {
      VKMMathPoint position;
      VKMMathVector normal;
      network.oper->GetInfoNoeud(k, position, normal);
      if (position.DistanceTo(node->GetPosition()) < nearest) {
        nearest = position.DistanceTo(node->GetPosition());
        best = normal;
      }
    }
    for (int axis = 0; axis < 3; ++axis) normals.Append(best[axis]);
  }
  surfaces.SetNodeNormal(normals);
  VKMListPtrVKMCell noFaces;
  noFaces.Resize(edges.Size(), nullptr);
  VKMRawCollint codes;
  codes.Resize(edges.Size(), 0);
  surfaces.SetConstraint(noFaces, codes, codes);
  if (surfaces.ValidCurveNetwork() != 0) return false;

  // The network proposes tangency where the faces on both sides are to meet smoothly.
  VKMListPtrVKMMathVector edgeNormals;
  surfaces.GetConstraint(codes, edgeNormals);
  std::cout << "tangent edges: " << std::ranges::count(codes, 1) << '\n';
  return true;
}

struct Faces {
  std::map<int, VKMFace*> byLoop;
  VKMListPtrVKMBody bodies;
};

/// Fits the loops in the order that the network proposes, each against the faces before it.
Faces FitLoops(VKMBvqSurfaceNetworkAlgo& surfaces, const Network& network) {
  surfaces.SetParameters(kPointTolerance, kCurveTolerance, kAngleTolerance, kProximity, 1, 0, 6, 64,
                         6, 8, 1, 0);
  VKMRawCollint order;
  surfaces.GetBestOrder({}, order);
  Faces faces;
  float* distances = nullptr;
  float* points = nullptr;
  float* projections = nullptr;
  for (const int loop : order) {
    VKMBody* body = nullptr;
    VKMFace* face = nullptr;
    double largest = 0, mean = 0, deviation = 0;
    int count = 0;
    const int status = surfaces.BuildMesh(loop, body, face, largest, mean, deviation, count,
                                          distances, points, projections);
    std::cout << "loop " << loop << ": " << network.loops[loop - 1]->GetNbEdges() << " edges, ";
    if (status != 0) {
      std::cout << "not fitted, status " << status << '\n';
      continue;
    }
    std::cout << "points within " << largest << " (mean " << mean << ")\n";
    faces.byLoop[loop] = face;
    faces.bodies.Append(body);
  }
  // Each call frees the arrays of the one before.
  for (float* array : {distances, points, projections}) std::free(array);
  return faces;
}

/// The worst of the seams along the edges that two fitted loops share.
Seam WorstSeam(VKMBvqSurfaceNetworkAlgo& surfaces, const VKMListPtrVKMCell& edges,
               const Faces& faces) {
  std::map<int, std::vector<int>> loopsOfEdge;
  for (const auto& [loop, face] : faces.byLoop) {
    VKMListPtrVKMEdge loopEdges;
    VKMListPtrVKMFace loopFaces;
    VKMListPtrVKMCurve ribbons;
    VKMRawCollint flags, numbers;
    surfaces.GetInfoLoopToFill(loop, loopEdges, loopFaces, ribbons, flags, numbers);
    for (const int number : numbers) loopsOfEdge[number].push_back(loop);
  }
  Seam worst;
  for (const auto& [number, loops] : loopsOfEdge) {
    if (loops.size() != 2) continue;
    const Seam seam = SeamAlong(*static_cast<const VKMEdge*>(edges[number]),
                                *faces.byLoop.at(loops[0]), *faces.byLoop.at(loops[1]));
    worst.gap = std::max(worst.gap, seam.gap);
    worst.angle = std::max(worst.angle, seam.angle);
  }
  return worst;
}

/// All faces as one mesh.
const VKMCldPolygon* Tessellate(VKMGeoFactory* factory, VKMTopData& data,
                                const VKMListPtrVKMBody& bodies) {
  VKMCldTopTessellateOper tessellator(factory, &data);
  tessellator.SetParameters(kTessellationSag, kTessellationStep, true);
  const VKMCldBody* tessellation = tessellator.Tessellate(bodies);
  return tessellation ? dynamic_cast<const VKMCldPolygon*>(tessellation->GetCell(1)) : nullptr;
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::cerr << "usage: reconstruct_surface\n";
    return EXIT_FAILURE;
  }
  std::cout << std::setprecision(3);
  // Everything is made in a factory, and goes with it at the end of the scope.
  const vkm::ScopedFactory factory;
  VKMHWBJournalList journal;
  VKMTopData data(vkm::MakeRef<VKMSoftwareConfiguration>(), &journal);

  VKMCldPolygon* scan = MakeScan(factory);
  std::cout << "scan points: " << scan->GetPointCount() << '\n';
  const VKMListPtrVKMEdge curves = DrawCurves(factory);
  std::cout << "curves: " << curves.Size() << '\n';
  const Network network = FindNetwork(factory, data, curves, scan);
  if (network.loops.empty()) return EXIT_FAILURE;

  VKMBvqSurfaceNetworkAlgo surfaces(factory);
  surfaces.SetPolygon(scan);
  VKMListPtrVKMCell edges;
  if (!LoadLoops(surfaces, network, edges)) {
    std::cerr << "reconstruct_surface: the loops do not make a network\n";
    return EXIT_FAILURE;
  }
  const Faces faces = FitLoops(surfaces, network);
  if (faces.byLoop.empty()) return EXIT_FAILURE;
  const Seam worst = WorstSeam(surfaces, edges, faces);

  const VKMCldPolygon* mesh = Tessellate(factory, data, faces.bodies);
  if (!mesh) {
    std::cerr << "reconstruct_surface: the faces cannot be tessellated\n";
    return EXIT_FAILURE;
  }
  double farthest = 0;
  for (const VKMMathPoint& point : mesh->GetArrays().points) {
    farthest = std::max(farthest, DistanceFromShape(point));
  }
  std::cout << "largest distance of the faces from the true shape: " << farthest << '\n';
  std::cout << "largest gap between neighbours: " << worst.gap << '\n';
  std::cout << "largest angle between neighbours: " << worst.angle << " degrees\n";

  const char* path = "reconstructed.obj";
  if (FAILED(VKMPolyFileOBJ::Write(path, *mesh->GetPolyMesh()))) {
    std::cerr << "reconstruct_surface: cannot write '" << path << "'\n";
    return EXIT_FAILURE;
  }
  std::cout << "tessellated faces: " << path << '\n';
  return EXIT_SUCCESS;
}
