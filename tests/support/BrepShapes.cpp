/*
 * Builds the exact test bodies: block, cylinder, cone, sphere, torus and faces with a hole. Round
 * shapes start from a patch over a whole turn of the surface, whose loop supplies the edges that
 * the end discs then share. The block shares its edges through a map, and the faces with a hole
 * are drawn in the parameter plane, so one routine serves planes and NURBS surfaces alike. Sharing
 * edges rather than making equal ones is what closes the solids.
 */
#include "tests/support/BrepShapes.h"

#include <cmath>
#include <map>

#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsSurface.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/SkewMotion.h"

namespace vkm::test {
namespace {

VKMFace* Fitted(VKMFace* face) {
  FitSurfaceLimits(*face);
  return face;
}

VKMFace* SideOfRevolution(VKMSurface& surface, double length) {
  // The first parameter is the angle and the second the length along the side, so a cone needs its
  // slant here and not its height.
  return Fitted(BuildPatchFace(surface, VKMSurLimits(VKMSurParam(0, 0), {VKM2PI, length})));
}

VKMPCurve* CircleAboutOrigin(VKMSurface& surface, double radius) {
  const ConicCurve circle({0, 0, 0}, {radius, 0, 0}, {0, radius, 0});
  return surface.GetFactory()->CreatePCurve(&surface, circle, {0, VKM2PI});
}

/// The disc inside the four edges of a side's loop that start at rank `first`.
VKMFace* Disc(VKMMathPlane frame, double radius, double height, const VKMFace& side, int first) {
  // The frame was passed by value, so moving it leaves the caller's alone.
  frame.SetOrigin(frame.GetOrigin() + height * frame.GetNormal());
  VKMPlane& plane = *side.GetFactory()->CreatePlane(frame);
  VKMPCurve* rim = CircleAboutOrigin(plane, radius);
  std::vector<LoopEdge> loop;
  for (int rank = first; rank < first + 4; ++rank) {
    short orientation = 0;
    VKMEdge* edge = side.GetLoop(1)->GetEdge(rank, &orientation);
    // The side's loop runs along the bottom with its edges and along the top against them. Putting
    // reversed edges in front turns the order of the top ones round, ranks 6, 7, 8, 9 becoming 9,
    // 8, 7, 6, so both discs get a loop of forward edges that fits the one rim curve.
    loop.insert(orientation > 0 ? loop.end() : loop.begin(), {edge, kForward, rim});
  }
  return Fitted(BuildFace(plane, {loop}));
}

VKMBody* SolidOfOneFace(VKMSurface& surface) {
  // This works only for a surface that closes on itself over its full limits, such as a sphere or
  // a torus, as no other face shuts the shell.
  return BuildSolidBody(*surface.GetFactory(), {{BuildPatchFace(surface, surface.GetLimits())}});
}

VKMBody* SquareWithHole(VKMSurface& surface, double side, double holeRadius) {
  VKMGeoFactory& factory = *surface.GetFactory();
  const double half = side / 2;
  const VKMSurParam corners[] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  VKMVertex* vertices[4];
  for (VKMVertex*& vertex : vertices) vertex = BuildVertex(factory);
  std::vector<LoopEdge> outer;
  for (int i = 0; i < 4; ++i) {
    const int next = (i + 1) % 4;
    // The limits run from 0 to the side length, so the parameter is the distance along the side in
    // the parameter plane.
    VKMPCurve* curve = factory.CreatePCurve(&surface, corners[i], corners[next], {0, side});
    outer.push_back({BuildEdge(*curve, curve->GetLimits(), vertices[i], vertices[next])});
  }

  std::vector<LoopEdge> hole;
  for (VKMEdge* edge : BuildQuarterEdges(*CircleAboutOrigin(surface, holeRadius))) {
    // Reversing the edges and their order makes the hole run opposite to the outer loop, which
    // leaves its inside out of the face. The radius has to be below half the side for the loops
    // not to meet.
    hole.insert(hole.begin(), {edge, kReversed});
  }
  return BuildShellBody(factory, {{Fitted(BuildFace(surface, {outer, hole}))}});
}

}  // namespace

VKMBody* MakeBrepBlock(VKMGeoFactory* factory, const VKMMathPlane& frame, double length,
                       double width, double height) {
  // Bit k of a corner's number tells whether it lies at the far end of span k.
  const VKMMathVector spans[] = {length * frame.GetFirstDirection(),
                                 width * frame.GetSecondDirection(), height * frame.GetNormal()};
  VKMVertex* corners[8];
  for (int corner = 0; corner < 8; ++corner) {
    VKMMathPoint position = frame.GetOrigin();
    // Corner 5 is binary 101, so it takes the spans 0 and 2 and lies at the far end of length and
    // height.
    for (int axis = 0; axis < 3; ++axis) position += (corner >> axis & 1) * spans[axis];
    corners[corner] = BuildVertex(*factory, position);
  }
  std::map<std::pair<int, int>, VKMEdge*> edges;
  const auto edgeBetween = [&](int from, int to) {
    const auto [low, high] = std::minmax(from, to);
    // The key is ordered, so the two faces at an edge find the same one whichever way they walk
    // it. It is built from the lower corner to the higher, which decides the sense.
    VKMEdge*& edge = edges[{low, high}];
    if (!edge) edge = BuildStraightEdge(*corners[low], *corners[high]);
    return LoopEdge{edge, from < to ? kForward : kReversed};
  };

  std::vector<Oriented<VKMFace>> faces;
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    for (const int first : {0, 1 << axis}) {
      // The ring turns from u to v, so the plane's normal points along the axis. For axis 2 and
      // first 4 it is 4, 5, 7, 6, on the far side, where that is outwards. On the near side, with
      // first 0, it points into the block, and the face is added reversed.
      const int ring[] = {first, first | 1 << u, first | 1 << u | 1 << v, first | 1 << v};
      std::vector<LoopEdge> loop;
      for (int i = 0; i < 4; ++i) loop.push_back(edgeBetween(ring[i], ring[(i + 1) % 4]));
      VKMPlane* plane = factory->CreatePlane({corners[first]->GetPosition(), spans[u], spans[v]});
      faces.push_back({Fitted(BuildFace(*plane, {loop})), first == 0 ? kReversed : kForward});
    }
  }
  return BuildSolidBody(*factory, faces);
}

VKMBody* MakeBrepCylinder(VKMGeoFactory* factory, const VKMMathPlane& frame, double radius,
                          double height) {
  // The side's loop: four edges along the bottom, the seam, four along the top, the seam again.
  VKMFace* side = SideOfRevolution(*factory->CreateCylinder(frame, radius), height);
  // The bottom disc's normal points up into the solid, hence reversed. Its rim is ranks 1 to 4 of
  // the side's loop, and the top's is 6 to 9, after the seam at 5.
  return BuildSolidBody(*factory, {{side},
                                   {Disc(frame, radius, 0, *side, 1), kReversed},
                                   {Disc(frame, radius, height, *side, 6)}});
}

VKMBody* MakeBrepCone(VKMGeoFactory* factory, const VKMMathPlane& frame, double radius,
                      double height) {
  // The negative angle makes the cone narrow with height. Radius 3 and height 4 give a slant of 5,
  // at which the side ends in the apex, so a bottom disc alone closes it.
  VKMFace* side = SideOfRevolution(*factory->CreateCone(frame, radius, -std::atan2(radius, height)),
                                   std::hypot(radius, height));
  return BuildSolidBody(*factory, {{side}, {Disc(frame, radius, 0, *side, 1), kReversed}});
}

VKMBody* MakeBrepSphere(VKMGeoFactory* factory, const VKMMathPlane& frame, double radius) {
  return SolidOfOneFace(*factory->CreateSphere(frame, radius));
}

VKMBody* MakeBrepNurbsPatch(VKMGeoFactory* factory, const NurbsSurfaceData& surface) {
  VKMSurface& nurbs = *factory->CreateNurbsSurface(surface);
  return BuildShellBody(*factory, {{BuildPatchFace(nurbs, nurbs.GetLimits())}});
}

VKMBody* MakeBrepTorus(VKMGeoFactory* factory, const VKMMathPlane& frame, double majorRadius,
                       double minorRadius) {
  return SolidOfOneFace(*factory->CreateTorus(frame, majorRadius, minorRadius));
}

VKMBody* MakeBrepFaceWithHole(VKMGeoFactory* factory, const VKMMathPlane& frame, double side,
                              double holeRadius) {
  return SquareWithHole(*factory->CreatePlane(frame), side, holeRadius);
}

VKMBody* MakeBrepNurbsFaceWithHole(VKMGeoFactory* factory, const VKMMathPlane& frame, double side,
                                   double holeRadius, double twist) {
  // Poles on the saddle at the knot averages reproduce it, since it is linear in each parameter.
  const VKMKnotVector knots(3, false, 2, {-side / 2, side / 2});
  std::vector<VKMMathPoint> poles;
  for (int i = 1; i <= knots.GetNumberOfControlPoints(); ++i) {
    for (int j = 1; j <= knots.GetNumberOfControlPoints(); ++j) {
      const double x = knots.ParameterAssociatedToVertexRank(i);
      const double y = knots.ParameterAssociatedToVertexRank(j);
      // The parameters equal the coordinates in the frame, so a hole drawn as a circle in the
      // parameter plane is a true circle when seen along the normal.
      poles.push_back(frame.EvalPoint(x, y) + twist * x * y * frame.GetNormal());
    }
  }
  return SquareWithHole(*factory->CreateNurbsSurface(NurbsSurfaceData(knots, knots, poles)), side,
                        holeRadius);
}

}  // namespace vkm::test
