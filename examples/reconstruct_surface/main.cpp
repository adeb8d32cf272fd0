// From a scan to faces: a noisy scan of a free-form surface gets crossing curves drawn on it, the
// curves become a network of nodes, edges and loops, and each loop gets a fitted face that follows
// the scan and meets its neighbours in position and tangency. The faces, tessellated, are written
// to reconstructed.obj in the working directory.
//
//     reconstruct_surface
//     reconstruct_surface MESH.obj [X Z HALF]
//
// Without a file the scan is made here from a known shape, so the program also tells how far the
// faces lie from it. With one, y is up: three sections by planes x = const and three by z = const,
// HALF apart about (X, Z), are cut to the top of the scan there and drawn as curves. Without
// X Z HALF the sections are a tenth of the box's width apart, about the middle of the scan's box
// across y, or about the place nearest it on a grid over the box where all six reach the top of
// the scan and make loops; the program says why when there is none. It tells for each face how far
// the scan's points lie from it and how far it lies from the scan, largest and root mean square
// (over a hole of the scan, the latter grows with the hole), and how it meets its neighbours: the
// largest gap and angle between it and a fitted face that shares one of its edges, at samples
// along those edges, each taken from either face to the other.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "VKMBvqSurfaceNetworkAlgo.h"
#include "VKMBvqTopCurveNetworkAlgoOper.h"
#include "VKMCldPolygonPlanarSectionOper.h"
#include "VKMCldPolygonServices.h"
#include "VKMCldTopTessellateOper.h"
#include "platform/base/VKMError.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/base/VKMString.h"
#include "platform/cloud/CloudModel.h"
#include "platform/geometry/VKMKnotVector.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/math/VKMMathBox.h"
#include "platform/math/VKMMathPlane.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/measure/VKMIPGMDistanceMin.h"
#include "platform/poly/VKMPolyFileOBJ.h"
#include "platform/topology/Builders.h"
#include "platform/topology/FaceRegion.h"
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
// The faces are measured against the scan at the samples of a grid of this many steps across each
// face's parameters.
constexpr int kMeasureSamples = 60;
constexpr int kSeamSamples = 20;

// Sections of a scan run past the outer ones by this share of the step between them, and are drawn
// through this many points.
constexpr double kSectionOverhang = 0.3;
constexpr int kSectionIntervals = 40;
constexpr int kSectionCount = 6;
// The default region is sought on a grid of this many steps across the box in x and in z.
constexpr int kRegionGrid = 6;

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

/// The cubic spline through points, with a uniform parameter.
VKMEdge* SplineThrough(VKMGeoFactory* factory, const std::vector<VKMMathPoint>& points) {
  // Poles b of the uniform cubic through the points, with b[i-1] + 4 b[i] + b[i+1] = 6 p[i] and
  // the end poles at the end points, solved by forward elimination and back substitution.
  const int n = static_cast<int>(points.size()) - 1;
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

/// A curve drawn on the shape.
VKMEdge* DrawCurve(VKMGeoFactory* factory, double x0, double y0, double x1, double y1) {
  std::vector<VKMMathPoint> points;
  for (int k = 0; k <= kCurveSamples; ++k) {
    const double t = static_cast<double>(k) / kCurveSamples;
    points.push_back(OnShape(std::lerp(x0, x1, t), std::lerp(y0, y1, t)));
  }
  return SplineThrough(factory, points);
}

VKMListPtrVKMEdge DrawCurves(VKMGeoFactory* factory) {
  VKMListPtrVKMEdge curves;
  for (const double at : kCurvesAt) {
    curves.Append(DrawCurve(factory, at, -kOverhang, at, kSide + kOverhang));
    curves.Append(DrawCurve(factory, -kOverhang, at, kSide + kOverhang, at));
  }
  return curves;
}

/// The loops of the network that the curves make on the scan, without its outer border, or the
/// status of the network's failure.
struct Network {
  std::unique_ptr<VKMBvqTopCurveNetworkAlgoOper> oper;
  std::vector<VKMWire*> loops;
  int status = 0;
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
    network.status = oper.GetErrType();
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

/// How the faces on both sides of an edge meet along it. Each sample is taken from either face to
/// the other and the worse kept, so that the seam does not depend on which face is named first.
Seam SeamAlong(const VKMEdge& edge, const VKMFace& first, const VKMFace& second) {
  Seam seam;
  const auto across = [&seam](const VKMMathPoint& point, VKMSurface& from, VKMSurface& to) {
    const VKMSurfaceFoot near = VKMNearestOnSurface(point, from);
    const VKMSurfaceFoot far = VKMNearestOnSurface(near.point, to);
    seam.gap = std::max(seam.gap, near.point.DistanceTo(far.point));
    const double angle = near.normal.AngleTo(far.normal);
    seam.angle = std::max(seam.angle, std::min(angle, 180 - angle));
  };
  for (int k = 1; k < kSeamSamples; ++k) {
    const VKMMathPoint point =
        edge.EvalPoint(edge.GetLimits().At(static_cast<double>(k) / kSeamSamples));
    across(point, *first.GetSurface(), *second.GetSurface());
    across(point, *second.GetSurface(), *first.GetSurface());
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

/// How far the scan lies from one face: the largest and root-mean-square distances of its points;
/// and how far the face lies from the scan: those of the points of its tessellation.
struct PointDistances {
  double largest = 0;
  double rms = 0;
  double faceLargest = 0;
  double faceRms = 0;
};

struct Faces {
  int refused = 0;  // loops that got no face
  std::map<int, VKMFace*> byLoop;
  std::map<int, VKMBody*> bodyByLoop;
  std::map<int, PointDistances> distances;
  VKMListPtrVKMBody bodies;
};

/// What a refusal of the surface network means.
std::string StatusText(int status) {
  switch (status) {
    case VKMBvqSurfaceNetworkAlgo::kBoundaryMissed:
      return "the face misses its edges, in position or tangency";
    case VKMBvqPowerFit::kStatusWarning:
      return "the face strays from the scan, or is much larger than it";
    case VKMBvqPowerFit::kOpenContour:
      return "the loop is not closed";
    case VKMBvqPowerFit::kRegionUnknown:
      return "the loop does not part the scan, or nothing tells which side it encloses";
    case VKMBvqPowerFit::kRejected:
      return "the face strays from the scan once a hidden layer is left out";
    default:
      return "the fit failed";
  }
}

/// What a refusal of the curve network means, when it is one of the loop tracing's.
std::string NetworkStatusText(int status) {
  constexpr int kFirstTracingStatus = 100, kLastTracingStatus = 104;
  if (status < kFirstTracingStatus || status > kLastTracingStatus) return "";
  return ": the loops between the sections cannot be traced on the scan there";
}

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
    if (status != 0 || !face) {
      std::cout << "not fitted, status " << status << ": " << StatusText(status) << '\n';
      ++faces.refused;
      continue;
    }
    std::cout << "points within " << largest << " (mean " << mean << ")";
    if (const int missed = surfaces.GetMissedTangentEdges(); missed > 0)
      std::cout << ", " << missed << " tangent edges beyond the G1 tolerance";
    std::cout << '\n';
    faces.byLoop[loop] = face;
    faces.distances[loop] = {largest, std::sqrt(mean * mean + deviation * deviation)};
    faces.bodies.Append(body);
    faces.bodyByLoop[loop] = body;
  }
  // Each call frees the arrays of the one before.
  for (float* array : {distances, points, projections}) std::free(array);
  return faces;
}

/// Fits the faces of the loops on the scan; false, with a message, when the loops make no network.
bool FitNetwork(VKMBvqSurfaceNetworkAlgo& surfaces, VKMCldPolygon* scan, const Network& network,
                VKMListPtrVKMCell& edges, Faces& faces) {
  surfaces.SetPolygon(scan);
  if (!LoadLoops(surfaces, network, edges)) {
    std::cerr << "reconstruct_surface: the loops do not make a network\n";
    return false;
  }
  faces = FitLoops(surfaces, network);
  return true;
}

/// The worst seam of each fitted loop, along the edges that it shares with another fitted loop.
std::map<int, Seam> SeamsByLoop(VKMBvqSurfaceNetworkAlgo& surfaces, const VKMListPtrVKMCell& edges,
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
  std::map<int, Seam> seams;
  for (const auto& [number, loops] : loopsOfEdge) {
    if (loops.size() != 2) continue;
    const Seam seam = SeamAlong(*static_cast<const VKMEdge*>(edges[number]),
                                *faces.byLoop.at(loops[0]), *faces.byLoop.at(loops[1]));
    for (const int loop : loops) {
      seams[loop].gap = std::max(seams[loop].gap, seam.gap);
      seams[loop].angle = std::max(seams[loop].angle, seam.angle);
    }
  }
  return seams;
}

/// The worst of the seams along the edges that two fitted loops share.
Seam WorstSeam(VKMBvqSurfaceNetworkAlgo& surfaces, const VKMListPtrVKMCell& edges,
               const Faces& faces) {
  Seam worst;
  for (const auto& [loop, seam] : SeamsByLoop(surfaces, edges, faces)) {
    worst.gap = std::max(worst.gap, seam.gap);
    worst.angle = std::max(worst.angle, seam.angle);
  }
  return worst;
}

/// Whether every loop got a face; else says on the error stream how many did not. The faces that
/// were fitted are written all the same.
bool AllLoopsFitted(const Faces& faces) {
  if (faces.refused == 0) return true;
  std::cerr << "reconstruct_surface: " << faces.refused << " of "
            << faces.refused + faces.byLoop.size() << " loops got no face\n";
  return false;
}

/// All faces as one mesh.
const VKMCldPolygon* Tessellate(VKMGeoFactory* factory, VKMTopData& data,
                                const VKMListPtrVKMBody& bodies) {
  VKMCldTopTessellateOper tessellator(factory, &data);
  tessellator.SetParameters(kTessellationSag, kTessellationStep, true);
  const VKMCldBody* tessellation = tessellator.Tessellate(bodies);
  return tessellation ? dynamic_cast<const VKMCldPolygon*>(tessellation->GetCell(1)) : nullptr;
}

/// The largest distance to the scan, in double, of the points of a face's border: each stretch of
/// it sampled at even steps of its parameter, both ends included, so alike whichever way it runs.
std::optional<double> LargestOnBorder(const VKMCldPolygon& scan, const VKMSurface& surface,
                                      const vkm::FaceRegion& region) {
  double largest = 0;
  for (const vkm::FaceRegion::Loop& loop : region.GetLoops()) {
    for (const vkm::BorderPiece& piece : loop) {
      if (piece.params.empty()) continue;
      const double start = piece.params.front();
      const double end = piece.params.back();
      for (int k = 0; k <= kMeasureSamples; ++k) {
        const double param = start + (end - start) * k / kMeasureSamples;
        const VKMMathPoint point = surface.EvalPoint(vkm::ToSurParam(piece.Eval(param)));
        const auto location = scan.GetNearestLocation(point);
        if (!location) return std::nullopt;
        largest = std::max(largest, location->distance);
      }
    }
  }
  return largest;
}

/// How far each face lies from the scan: the distances to the scan, in double, of samples on a
/// fine grid of the face's parameters, those inside its loop. A grid, unlike a tessellation, puts
/// its samples alike however little the face moves; they lie at the middles of the grid's cells,
/// none on the border of the parameters, where a loop along that border would keep or drop them
/// by rounding alone, and alike whichever way the parameters run. The root mean square is over
/// those samples, so it weighs the face by area; the largest is also taken over the face's border,
/// which the grid comes no nearer than half a cell, so that a face that leaves the scan at its edge
/// is measured there. False when a face has no region to sample.
bool MeasureFacesFromScan(const VKMCldPolygon& scan, Faces& faces) try {
  for (auto& [loop, distances] : faces.distances) {
    const VKMFace& face = *faces.byLoop.at(loop);
    const VKMSurface* surface = face.GetSurface();
    if (!surface) return false;
    const vkm::FaceRegion region(face);  // raises for a loop that cannot be mapped on its surface
    const VKMSurLimits& box = region.GetParamBox();
    double squares = 0;
    int count = 0;
    for (int i = 0; i < kMeasureSamples; ++i) {
      for (int j = 0; j < kMeasureSamples; ++j) {
        const VKMSurParam at = box.At((i + 0.5) / kMeasureSamples, (j + 0.5) / kMeasureSamples);
        if (!region.Contains(at)) continue;
        const auto location = scan.GetNearestLocation(surface->EvalPoint(at));
        if (!location) return false;
        distances.faceLargest = std::max(distances.faceLargest, location->distance);
        squares += location->distance * location->distance;
        ++count;
      }
    }
    if (count == 0) return false;
    distances.faceRms = std::sqrt(squares / count);
    const std::optional<double> border = LargestOnBorder(scan, *surface, region);
    if (!border) return false;
    distances.faceLargest = std::max(distances.faceLargest, *border);
  }
  return true;
} catch (const VKMError&) {
  return false;
}

/// The region of a scan on which the curves are drawn: about (x, z), on top.
struct Region {
  double x = 0;
  double z = 0;
  double half = 0;  // between neighbouring sections
};

/// The longest run of consecutive points of a polyline that lie in the region's window: within
/// `reach` of its middle across y, and near the top of the scan there.
std::vector<VKMMathPoint> PieceInWindow(const double* xyz, int count, const Region& region,
                                        double reach, double top) {
  const auto inside = [&](int k) {
    const double* p = xyz + 3 * (k % count);
    return std::abs(p[0] - region.x) <= reach && std::abs(p[2] - region.z) <= reach &&
           p[1] >= top - 2 * reach;
  };
  // Twice round, for a closed polyline whose run goes through its first point.
  int bestStart = 0, bestLength = 0;
  for (int start = 0; start < count; ++start) {
    if (!inside(start) || (start > 0 && inside(start - 1))) continue;
    int length = 0;
    while (length < count && inside(start + length)) ++length;
    if (length > bestLength) bestStart = start, bestLength = length;
  }
  if (bestLength == count && count > 0) bestStart = 0;
  std::vector<VKMMathPoint> piece;
  for (int k = 0; k < bestLength; ++k) {
    const double* p = xyz + 3 * ((bestStart + k) % count);
    piece.emplace_back(p[0], p[1], p[2]);
  }
  return piece;
}

/// The points of a polyline at equal steps of its length.
std::vector<VKMMathPoint> Resampled(const std::vector<VKMMathPoint>& points, int intervals) {
  std::vector<double> along{0};
  for (size_t k = 1; k < points.size(); ++k)
    along.push_back(along.back() + points[k].DistanceTo(points[k - 1]));
  std::vector<VKMMathPoint> result;
  size_t segment = 1;
  for (int i = 0; i <= intervals; ++i) {
    const double at = along.back() * i / intervals;
    while (segment + 1 < points.size() && along[segment] < at) ++segment;
    const double length = along[segment] - along[segment - 1];
    const double t = length > 0 ? (at - along[segment - 1]) / length : 0;
    result.push_back(points[segment - 1] + t * (points[segment] - points[segment - 1]));
  }
  return result;
}

/// Three sections by planes x = const and three by z = const, each cut to the top of the scan in
/// the region, a little past the outer sections so that they cross.
VKMListPtrVKMEdge SectionCurves(VKMGeoFactory* factory, VKMCldPolygon* scan, const Region& region) {
  const double reach = region.half * (1 + kSectionOverhang);
  double top = -VKMMathInfinite;
  for (const VKMMathPoint& point : scan->GetArrays().points) {
    if (std::abs(point.x - region.x) <= reach && std::abs(point.z - region.z) <= reach)
      top = std::max(top, point.y);
  }
  VKMCldPolygonPlanarSectionOper section(scan);
  VKMListPtrVKMEdge curves;
  for (const bool acrossX : {true, false}) {
    for (const int step : {-1, 0, 1}) {
      const double at = (acrossX ? region.x : region.z) + step * region.half;
      VKMMathPlane plane = acrossX ? VKMMathPlane(VKMMathPoint(at, 0, 0), VKMMathVector(0, 1, 0),
                                                  VKMMathVector(0, 0, 1))
                                   : VKMMathPlane(VKMMathPoint(0, 0, at), VKMMathVector(1, 0, 0),
                                                  VKMMathVector(0, 1, 0));
      section.Run(&plane);
      section.InitGetResult();
      std::vector<VKMMathPoint> longest;
      int count = 0;
      while (const double* xyz = section.GetResultInDouble(count)) {
        std::vector<VKMMathPoint> piece = PieceInWindow(xyz, count, region, reach, top);
        if (piece.size() > longest.size()) longest = std::move(piece);
      }
      if (longest.size() < 4) continue;
      curves.Append(SplineThrough(factory, Resampled(longest, kSectionIntervals)));
    }
  }
  return curves;
}

/// A region whose sections cross the scan, with the network that they make there; or why there
/// is none.
struct Placement {
  Region region;
  VKMListPtrVKMEdge curves;
  Network network;
  std::string failure;
};

/// The curves and the network of one region.
Placement PlaceAt(VKMGeoFactory* factory, VKMTopData& data, VKMCldPolygon* scan,
                  const Region& region) {
  Placement placement{region, SectionCurves(factory, scan, region), {}, {}};
  if (placement.curves.Size() < kSectionCount) {
    placement.failure = "only " + std::to_string(placement.curves.Size()) + " of the " +
                        std::to_string(kSectionCount) + " sections reach the top of the scan there";
    return placement;
  }
  placement.network = FindNetwork(factory, data, placement.curves, scan);
  if (placement.network.loops.empty()) {
    placement.failure = placement.network.status != 0
                            ? "the sections make no curve network there, status " +
                                  std::to_string(placement.network.status) +
                                  NetworkStatusText(placement.network.status)
                            : std::string("the sections make no loop there");
  }
  return placement;
}

/// The default region: from the middle of the scan's box across y outwards, the first place on a
/// grid over the box where all six sections, a tenth of the box's width apart, reach the top of
/// the scan and make loops. The reason of the middle's failure when no place does.
Placement DefaultPlacement(VKMGeoFactory* factory, VKMTopData& data, VKMCldPolygon* scan) {
  VKMMathBox box;
  for (const VKMMathPoint& point : scan->GetArrays().points) box.AddInside(point);
  const VKMMathPoint low = box.GetLow(), high = box.GetHigh();
  const double half = std::min(high.x - low.x, high.z - low.z) / 10;
  std::vector<Region> candidates;
  for (int i = 1; i < kRegionGrid; ++i) {
    for (int j = 1; j < kRegionGrid; ++j) {
      candidates.push_back({std::lerp(low.x, high.x, double(i) / kRegionGrid),
                            std::lerp(low.z, high.z, double(j) / kRegionGrid), half});
    }
  }
  const VKMMathPoint middle = box.GetCenter();
  const auto offMiddle = [&](const Region& region) {
    return std::hypot(region.x - middle.x, region.z - middle.z);
  };
  std::ranges::stable_sort(candidates, {}, offMiddle);
  candidates.insert(candidates.begin(), Region{middle.x, middle.z, half});
  std::optional<Placement> first;
  for (const Region& region : candidates) {
    Placement placement = PlaceAt(factory, data, scan, region);
    if (placement.failure.empty()) return placement;
    if (!first) first = std::move(placement);
  }
  first->failure += ", and no place of a " + std::to_string(kRegionGrid) + " by " +
                    std::to_string(kRegionGrid) + " grid over the box does better";
  return std::move(*first);
}

/// A copy of a scan in doubles, moved by `shift`. The scan is handed over in a frame about its own
/// centre: the fitted faces and their distances are the same far from the origin, but the angles
/// along their seams are not (on a sphere at 1e6, 0.0399 degrees where 0.0395 at home).
VKMCldPolygon* MovedCopy(VKMGeoFactory* factory, const VKMCldPolygon& scan,
                         const VKMMathVector& shift) {
  vkm::IndexedMesh arrays = scan.GetArrays();
  for (VKMMathPoint& point : arrays.points) point += shift;
  VKMCldPolygon* copy = factory->CreateCldPolygon(factory->CreateCldSetOfPointsD());
  if (!copy->AddArrays(arrays)) return nullptr;
  return copy;
}

std::optional<Region> RegionFromArguments(int argc, char** argv) {
  char* end = nullptr;
  Region region;
  double* values[] = {&region.x, &region.z, &region.half};
  for (int k = 0; k < 3 && k + 2 < argc; ++k) {
    *values[k] = std::strtod(argv[2 + k], &end);
    if (end == argv[2 + k] || *end != '\0' || !std::isfinite(*values[k])) return std::nullopt;
  }
  if (!(region.half > 0)) return std::nullopt;
  return region;
}

/// Curves drawn on a scan read from a file, and the faces in their loops, face by face.
int ReconstructScan(int argc, char** argv) {
  std::cout << std::setprecision(3);
  const vkm::ScopedFactory factory;
  VKMHWBJournalList journal;
  VKMTopData data(vkm::MakeRef<VKMSoftwareConfiguration>(), &journal);
  // The library writes its messages, such as why a file is refused, to a stream of our choice.
  std::ostringstream messages;
  std::ostream* const previous = VKMHWBOutput::Redirect(&messages);
  VKMCldPolygon* file =
      VKMCldPolygonServices::CreatePolygonFromOBJ(factory.GetProtected(), argv[1]);
  VKMHWBOutput::Redirect(previous);
  if (!file) {
    std::cerr << "reconstruct_surface: cannot read '" << argv[1] << "' as an OBJ mesh\n"
              << messages.str();
    return EXIT_FAILURE;
  }
  // Everything below works about the centre of the scan's box, in the file's axes, and the faces
  // are moved back when they are written: the figures are the same wherever the scan lies.
  VKMMathBox box;
  for (const VKMMathPoint& point : file->GetArrays().points) box.AddInside(point);
  const VKMMathVector centre = box.GetCenter().AsVector();
  VKMCldPolygon* scan = MovedCopy(factory, *file, -centre);
  if (!scan) {
    std::cerr << "reconstruct_surface: cannot copy '" << argv[1] << "' about its centre\n";
    return EXIT_FAILURE;
  }
  std::optional<Placement> placement;
  if (argc == 2) {
    placement = DefaultPlacement(factory, data, scan);
  } else if (std::optional<Region> region = RegionFromArguments(argc, argv)) {
    region->x -= centre.x;
    region->z -= centre.z;
    placement = PlaceAt(factory, data, scan, *region);
  } else {
    std::cerr << "reconstruct_surface: X, Z and HALF must be numbers, HALF above 0\n";
    return EXIT_FAILURE;
  }
  std::cout << "scan points: " << scan->GetPointCount() << '\n';
  // The region's place in the file's frame, to the scan's resolution wherever the scan lies.
  std::cout << std::fixed << "region about x = " << placement->region.x + centre.x
            << ", z = " << placement->region.z + centre.z << std::defaultfloat << ", sections "
            << placement->region.half << " apart\n";
  std::cout << "curves: " << placement->curves.Size() << '\n';
  if (!placement->failure.empty()) {
    std::cerr << "reconstruct_surface: " << placement->failure << '\n';
    return EXIT_FAILURE;
  }
  const Network& network = placement->network;

  VKMBvqSurfaceNetworkAlgo surfaces(factory);
  VKMListPtrVKMCell edges;
  Faces faces;
  if (!FitNetwork(surfaces, scan, network, edges, faces)) return EXIT_FAILURE;
  if (!MeasureFacesFromScan(*scan, faces)) {
    std::cerr << "reconstruct_surface: a face cannot be measured against the scan\n";
    return EXIT_FAILURE;
  }
  const std::map<int, Seam> seams = SeamsByLoop(surfaces, edges, faces);
  // Both ways: the scan's points kept for a face from the face, and the face from the scan.
  std::cout << "face   scan to face         face to scan         largest    largest angle\n"
               "       largest    rms       largest    rms       gap        (degrees)\n";
  for (const auto& [loop, distances] : faces.distances) {
    std::cout << std::setw(4) << loop << "   ";
    for (const double value :
         {distances.largest, distances.rms, distances.faceLargest, distances.faceRms}) {
      std::cout << std::left << std::setw(11) << value;
    }
    if (const auto seam = seams.find(loop); seam != seams.end()) {
      std::cout << std::setw(11) << seam->second.gap << seam->second.angle;
    } else {
      std::cout << "no fitted neighbour";
    }
    std::cout << std::right << '\n';
  }
  if (faces.byLoop.empty()) {
    std::cerr << "reconstruct_surface: no loop got a face\n";
    return EXIT_FAILURE;
  }
  const VKMCldPolygon* faceMesh = Tessellate(factory, data, faces.bodies);
  const VKMCldPolygon* mesh = faceMesh ? MovedCopy(factory, *faceMesh, centre) : nullptr;
  const char* path = "reconstructed.obj";
  if (!mesh || FAILED(VKMPolyFileOBJ::Write(path, *mesh->GetPolyMesh()))) {
    std::cerr << "reconstruct_surface: cannot write '" << path << "'\n";
    return EXIT_FAILURE;
  }
  std::cout << "tessellated faces: " << path << '\n';
  return AllLoopsFitted(faces) ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 || argc == 5) return ReconstructScan(argc, argv);
  if (argc > 1) {
    std::cerr << "usage: reconstruct_surface [MESH.obj [X Z HALF]]\n";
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
  if (network.loops.empty()) {
    std::cerr << "reconstruct_surface: no curve network, status " << network.status << '\n';
    return EXIT_FAILURE;
  }

  VKMBvqSurfaceNetworkAlgo surfaces(factory);
  VKMListPtrVKMCell edges;
  Faces faces;
  if (!FitNetwork(surfaces, scan, network, edges, faces)) return EXIT_FAILURE;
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
  return AllLoopsFitted(faces) ? EXIT_SUCCESS : EXIT_FAILURE;
}
