/*
 * Builds a trimmed face for a patch of a polyhedral body so that neighbouring patches meet in the
 * same curves and corners. The constructor gives the patches their border edges and a supporting
 * surface, taken from a kept body, a recognised form or a free fit. BuildPatch then chains the
 * border curves into loops and trims the support with them. Corners and curves are stored under
 * the address of their mesh vertex or edge when first needed, so the second patch at an edge
 * reuses what the first one got. Those of kept bodies are stored during construction and therefore
 * take precedence.
 */
#include "platform/modeler/reconstruction/internal/PatchNetwork.h"

#include <algorithm>

#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMSurface.h"
#include "platform/math/Simplex.h"
#include "platform/meshops/recognition/VKMPolyGeometricForm.h"
#include "platform/model/ScopedGeometry.h"
#include "platform/modeler/reconstruction/internal/FreeSurface.h"
#include "platform/modeler/reconstruction/internal/TrimmedFace.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Connectivity.h"
#include "platform/topology/FaceRegion.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"

namespace vkm {
namespace {

using Points = std::vector<VKMMathPoint>;

/// From start to end, which for a closed edge is the start again.
Points PointsAlong(const VKMPolyEdge& edge) {
  Points points = edge.GetCurve()->GetPositions();
  if (edge.GetCurve()->IsClosed()) points.push_back(points.front());
  return points;
}

double DistanceToPolyline(const Points& polyline, const VKMMathPoint& point) {
  double square = VKMMathInfinite;
  for (std::size_t i = 1; i < polyline.size(); ++i) {
    square = std::min(square, SquareDistance(Simplex(polyline[i - 1], polyline[i]), point));
  }
  return std::sqrt(square);
}

// A triangle's centroid, and its area as a vector along the normal that its winding gives. For
// sides (3, 0, 0) and (0, 3, 0) from the first corner, the centroid lies at (1, 1, 0) from it and
// the area is (0, 0, 4.5).
struct Facet {
  VKMMathPoint center;
  VKMMathVector area;
};

std::vector<Facet> FacetsOf(const IndexedMesh& mesh) {
  std::vector<Facet> facets;
  for (const auto& [a, b, c] : mesh.triangles) {
    const VKMMathVector toB = mesh.points[b] - mesh.points[a];
    const VKMMathVector toC = mesh.points[c] - mesh.points[a];
    facets.push_back({mesh.points[a] + (toB + toC) / 3, Cross(toB, toC) / 2});
  }
  return facets;
}

/// An axis whose poles are clear of a spherical patch's border. It leaves both outside a small
/// patch, which then needs no seam, and at least one outside a large one.
VKMMathVector SphereAxisFor(const IndexedMesh& mesh, const VKMMathPoint& center,
                            const std::vector<Points>& borders) {
  constexpr double kSmallPatch = 75 * VKMDegreeToRadian;
  constexpr double kAmpleClearance = 10 * VKMDegreeToRadian;
  constexpr int kTilts = 3;
  constexpr int kHeadings = 8;

  VKMMathVector middle;
  // The mean direction from the sphere's centre to the patch, weighted by area so that a finely
  // meshed part does not pull it aside.
  for (const Facet& facet : FacetsOf(mesh)) middle += facet.area.Norm() * (facet.center - center);
  const auto isNear = [&](const auto& p) { return middle.GetAngleTo(p - center) < kSmallPatch; };
  // The poles of a perpendicular axis are 90 degrees from the middle, so with all vertices within
  // 75 degrees of it they stay at least 15 degrees clear.
  if (borders.empty() || std::ranges::all_of(mesh.points, isNear)) return middle.AnyPerpendicular();

  VKMMathVector opening;  // the largest area that one border sweeps about the centre
  for (const Points& border : borders) {
    VKMMathVector swept;
    for (std::size_t i = 1; i < border.size(); ++i) {
      swept += Cross(border[i - 1] - center, border[i] - center);
    }
    if (swept.Norm() > opening.Norm()) opening = swept;
  }
  const auto clearanceOf = [&](const VKMMathVector& axis) {
    // Capped, so that all axes with ample clearance rank equal. The maximum takes the first of
    // equals, which makes the untilted `opening` win whenever it is clear enough.
    double clearance = kAmpleClearance;
    for (const Points& border : borders) {
      for (const VKMMathPoint& point : border) {
        const double angle = axis.GetAngleTo(point - center);
        clearance = std::min({clearance, angle, VKMPI - angle});
      }
    }
    return clearance;
  };
  std::vector<VKMMathVector> axes{opening};
  // Tilts of 10, 20 and 30 degrees in 8 headings each make 24 further candidates.
  for (int tilt = 1; tilt <= kTilts; ++tilt) {
    const VKMMathVector tilted =
        opening.Rotated(opening.AnyPerpendicular(), tilt * kAmpleClearance);
    for (int i = 0; i < kHeadings; ++i)
      axes.push_back(tilted.Rotated(opening, i * VKM2PI / kHeadings));
  }
  return std::ranges::max(axes, {}, clearanceOf);
}

std::optional<Support> SupportFor(const IndexedMesh& mesh, const std::vector<Points>& borders,
                                  const VKMPolyGeometricForm* form, double freeFormTolerance) {
  constexpr double kPartOfSize = 1e-3;
  // Must come before the free fit, which divides by the number of triangles.
  if (mesh.triangles.empty() || !std::ranges::all_of(mesh.points, &VKMMathPoint::IsFinite)) {
    return std::nullopt;
  }
  if (form && form->IsSurface()) {
    VKMMathPoint center;
    double radius = 0;
    form->GetSphereParameters(center, radius);
    const auto shape = SurfaceOfForm(
        *form, form->IsSphere() ? SphereAxisFor(mesh, center, borders) : VKMMathVector());
    return shape ? std::optional(Support(*shape)) : std::nullopt;
  }
  VKMMathBox box;
  for (const VKMMathPoint& point : mesh.points) box.AddInside(point);
  // The size of the patch can tighten the tolerance but not loosen it: a box with a diagonal of 50
  // allows at most 0.05.
  const auto shape =
      FitFreeSurface(mesh, std::min(freeFormTolerance, kPartOfSize * box.GetDiagonal().Norm()));
  return shape ? std::optional(Support(*shape)) : std::nullopt;
}

/// Joins steps, each from one vertex to another, into cycles that pass no vertex twice.
std::vector<std::vector<int>> SimpleCycles(const std::vector<std::array<const void*, 2>>& steps) {
  std::unordered_map<const void*, std::vector<int>> leaving;
  // Filled from the last step to the first, so that taking from the back hands the steps out in
  // their given order.
  for (int i = std::ssize(steps) - 1; i >= 0; --i) leaving[steps[i][0]].push_back(i);
  std::vector<std::vector<int>> cycles;
  for (const auto& step : steps) {
    std::vector<int> walk;
    std::unordered_map<const void*, std::size_t> placeInWalk;
    for (const void* at = step[0]; !leaving[at].empty();) {
      placeInWalk[at] = walk.size();
      walk.push_back(leaving[at].back());
      leaving[at].pop_back();
      at = steps[walk.back()][1];
      const auto met = placeInWalk.find(at);
      if (met == placeInWalk.end()) continue;
      // On returning to a vertex of the walk, the part since then is cut off as a cycle and the
      // walk goes on from there. For A-B, B-C, C-B, B-A, the middle two steps come out first and
      // then the outer two.
      cycles.emplace_back(walk.begin() + met->second, walk.end());
      walk.resize(met->second);
      for (const int taken : cycles.back()) placeInWalk.erase(steps[taken][0]);
    }
    // The walk stopped at a vertex that no unused step leaves, so these steps cannot be closed.
    // BuildPatch catches this and gives up the one patch.
    if (!walk.empty()) VKMError::Throw(VKMError("The border of a patch is not closed"));
  }
  return cycles;
}

/// Whether a face covers about what its patch does. One on the wrong side of a loop does not.
bool Covers(const VKMFace& face, const std::vector<Facet>& facets) {
  constexpr double kAreaRatio = 2;
  double meshArea = 0;
  for (const Facet& facet : facets) meshArea += facet.area.Norm();
  const double area = face.CalcArea();
  // A mesh area of 10 admits face areas between 5 and 20, both excluded.
  return area < kAreaRatio * meshArea && meshArea < kAreaRatio * area;
}

}  // namespace

// `keptBodies` runs parallel to the faces, counted from 0, with null for a patch that is to be
// built. The patches keep pointers to the edges of `body`, which therefore has to outlive the
// network.
PatchNetwork::PatchNetwork(VKMGeoFactory& factory, const VKMPolyBody& body,
                           const VKMMapOfPtrToPtr& formsByFace,
                           const std::vector<VKMBody*>& keptBodies, double freeFormTolerance)
    : _factory(factory), _patches(body.GetNbFaces()) {
  for (int index = 0; index < body.GetNbFaces(); ++index) {
    const VKMPolyFace* face = body.GetFace(index + 1);
    // Recorded even for a face without a mesh, since AddSupportsOf looks up the faces beside an
    // edge with `at`, which throws for an unknown one.
    _patchOfFace[face] = index;
    if (!face->GetMesh()) continue;
    Patch& patch = _patches[index];
    std::vector<Points> borders;
    for (const VKMPolyEdge* edge : face->GetEdges()) {
      const auto& orbits = edge->GetOrbits();
      // An edge with this face on both sides lies within the patch and does not bound it.
      if (std::ranges::count(orbits, face, &VKMPolyEdge::Orbit::face) != 1) continue;
      const VKMIPolyCurve& line =
          *std::ranges::find(orbits, face, &VKMPolyEdge::Orbit::face)->curve;
      patch.uses.push_back({edge, OrientationOn(*face->GetMesh(), line) == kForward});
      borders.push_back(PointsAlong(*edge));
    }
    if (keptBodies[index]) {
      // Needs the uses gathered above. A kept patch gets no mesh here; its support serves the
      // neighbours that are built against it.
      AdoptEdges(patch, *keptBodies[index]);
      const std::vector<VKMFace*> faces = keptBodies[index]->GetAllFaces();
      if (!faces.empty()) patch.support = Support::Of(faces.front()->GetSurface());
      continue;
    }
    patch.mesh = ToIndexedMesh(face->GetMesh()->Store());
    void* const* form = formsByFace.Find(face);
    patch.support = SupportFor(patch.mesh, borders,
                               form ? static_cast<const VKMPolyGeometricForm*>(*form) : nullptr,
                               freeFormTolerance);
  }
}

void PatchNetwork::AdoptEdges(const Patch& patch, const VKMBody& keptBody) {
  const std::vector<Oriented<VKMFace>> faces = keptBody.GetOrientedFaces();
  if (faces.size() != 1 || patch.uses.empty() || !faces.front().cell->GetSurface()) return;
  std::vector<Points> chains;
  for (const Use& use : patch.uses) chains.push_back(PointsAlong(*use.edge));

  // Each edge goes to the chain nearest to it, and runs the way of the patch's mesh.
  std::vector<std::vector<OrientedEdge>> edgesOfChain(chains.size());
  const FaceRegion region(*faces.front().cell, VKMMathInfinite);
  for (const FaceRegion::Loop& loop : region.GetLoops()) {
    for (const BorderPiece& piece : loop) {
      if (piece.kind != BorderPiece::Kind::Edge) continue;
      // One edge without a plain curve gives up the adoption for the whole patch. Nothing has been
      // stored by then, so PathOf traces these chains itself.
      if (!piece.edge->GetCurve()->GetPlainCurve()) return;
      // The middle tells neighbouring chains apart, whereas an end may lie on both of them.
      const VKMMathPoint middle = piece.edge->EvalMiddle();
      std::vector<double> distances;
      for (const Points& chain : chains) distances.push_back(DistanceToPolyline(chain, middle));
      edgesOfChain[std::ranges::min_element(distances) - distances.begin()].push_back(
          {piece.edge, static_cast<short>(piece.orientation * faces.front().orientation)});
    }
  }

  for (std::size_t i = 0; i < chains.size(); ++i) {
    const auto [chain, isForward] = patch.uses[i];
    const auto runs = GroupEdges(edgesOfChain[i]);
    // Edges that form several runs cannot stand for one chain, and a chain adopted from an earlier
    // kept body keeps that path.
    if (runs.size() != 1 || _paths.contains(chain)) continue;
    BorderPath path;
    for (const auto& [edge, orientation] : runs.front()) {
      path.push_back({*edge->GetCurve()->GetPlainCurve(), edge->GetLimits(),
                      orientation * edge->GetOrientation() < 0});
    }
    // The arcs follow the patch's winding so far, but paths are stored in the mesh edge's own
    // direction, which LoopsOf relies on when it reverses them.
    if (!isForward) path = Reversed(std::move(path));
    if (chain->GetStartVertex() == chain->GetEndVertex()) {
      const auto distanceToStart = [&](const BorderArc& arc) {
        return arc.PointAt(0).DistanceTo(chains[i].front());
      };
      // The edges of a closed chain may begin anywhere on it, so the arc that starts nearest to
      // the chain's first point is brought to the front.
      std::ranges::rotate(path, std::ranges::min_element(path, {}, distanceToStart));
    }
    // The corners are read before the path is moved away, and one that an earlier body has set
    // stays as it is.
    _corners.try_emplace(chain->GetStartVertex(), path.front().PointAt(0));
    _corners.try_emplace(chain->GetEndVertex(), path.back().PointAt(1));
    _paths[chain] = std::move(path);
  }
}

void PatchNetwork::AddSupportsOf(const VKMPolyEdge& edge,
                                 std::vector<const Support*>& supports) const {
  for (const VKMPolyEdge::Orbit& orbit : edge.GetOrbits()) {
    if (!orbit.face) continue;
    const std::optional<Support>& support = _patches[_patchOfFace.at(orbit.face)].support;
    // A support counts once even if it lies on both sides, because TraceBorder takes two entries
    // as two different surfaces. The pointers stay good as long as `_patches` is not resized.
    if (support && std::ranges::count(supports, &*support) == 0) supports.push_back(&*support);
  }
}

const VKMMathPoint& PatchNetwork::CornerAt(const VKMPolyVertex& vertex) {
  if (const auto known = _corners.find(&vertex); known != _corners.end()) return known->second;
  // A corner that moved farther than this could pass the other end of one of its edges.
  constexpr double kReachOfEdge = 0.2;
  const VKMMathPoint position = vertex.GetPosition();
  std::vector<const Support*> supports;
  double reach = VKMMathInfinite;
  for (const VKMPolyEdge* edge : vertex.GetEdges()) {
    AddSupportsOf(*edge, supports);
    double extent = 0;
    for (const VKMMathPoint& point : PointsAlong(*edge)) {
      // The farthest point is used rather than the other end, which for a closed edge would be at
      // distance 0. Edges with extents of 10 and 4 allow a move of 0.8.
      extent = std::max(extent, point.DistanceTo(position));
    }
    reach = std::min(reach, kReachOfEdge * extent);
  }
  return _corners[&vertex] = Snapped(position, supports, reach);
}

const BorderPath& PatchNetwork::PathOf(const VKMPolyEdge& edge) {
  if (const auto known = _paths.find(&edge); known != _paths.end()) return known->second;
  BorderChain chain{PointsAlong(edge), {}, {}};
  AddSupportsOf(edge, chain.supports);
  const VKMPolyVertex& start = *edge.GetStartVertex();
  // A closed edge that is alone at its vertex has no corner to respect, so it gets no ends and the
  // tracer may choose where the ring starts.
  if (&start != edge.GetEndVertex() || start.GetEdges().size() > 1) {
    chain.ends = {CornerAt(start), CornerAt(*edge.GetEndVertex())};
  }
  return _paths[&edge] = TraceBorder(std::move(chain), _factory.GetResolution());
}

std::vector<BorderPath> PatchNetwork::LoopsOf(const Patch& patch) {
  std::vector<std::array<const void*, 2>> steps;
  for (const auto& [edge, isForward] : patch.uses) {
    steps.push_back({edge->GetStartVertex(), edge->GetEndVertex()});
    if (!isForward) std::ranges::reverse(steps.back());
  }
  std::vector<BorderPath> loops;
  for (const std::vector<int>& cycle : SimpleCycles(steps)) {
    BorderPath& loop = loops.emplace_back();
    for (const int step : cycle) {
      const auto [edge, isForward] = patch.uses[step];
      // Both branches yield a temporary, so moving from it leaves the stored path intact for the
      // patch on the other side.
      std::ranges::move(isForward ? PathOf(*edge) : Reversed(PathOf(*edge)),
                        std::back_inserter(loop));
    }
    // Edges without length have empty paths, and a loop made of nothing else is dropped.
    if (loop.empty()) loops.pop_back();
  }
  return loops;
}

VKMBody* PatchNetwork::BuildPatch(int index) {
  constexpr std::size_t kMostInnerPoints = 200;
  const Patch& patch = _patches[index];
  if (!patch.support) return nullptr;

  const std::vector<Facet> facets = FacetsOf(patch.mesh);
  Points innerPoints;
  double agreement = 0;
  // Visits at most 200 facets, evenly spaced: 150 facets are all taken, while 1000 are taken in
  // steps of 6, which makes 167.
  for (std::size_t i = 0; i < facets.size(); i += 1 + facets.size() / kMostInnerPoints) {
    innerPoints.push_back(facets[i].center);
    agreement += Dot(facets[i].area, patch.support->FootOf(facets[i].center).normal);
  }
  // A negative sum means that the support's normal mostly opposes the mesh's winding.
  const short sense = agreement < 0 ? kReversed : kForward;

  try {
    std::vector<BorderPath> loops = LoopsOf(patch);
    // The loops follow the mesh's winding. On a support that faces the other way they are turned
    // to suit its own normal, and the shell takes the face with the reversed sense, so the result
    // still faces as the mesh does.
    if (sense == kReversed) {
      for (BorderPath& loop : loops) loop = Reversed(std::move(loop));
    }
    ScopedGeometry face(&_factory, BuildTrimmedFace(_factory, *patch.support, loops, innerPoints));
    if (!face || !Covers(*face, facets)) return nullptr;
    return BuildShellBody(_factory, {{face.Keep(), sense}});
  } catch (const VKMError&) {
    // One patch that cannot be trimmed does not cost the others.
    return nullptr;
  }
}

}  // namespace vkm
