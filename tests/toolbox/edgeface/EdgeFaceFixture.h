/*
 * Gives the edge and face tests a factory, a body and the toolbox, with helpers that build shapes
 * from coordinates in a skew plane, so that expected values can be written in simple numbers.
 */
#pragma once

#include <gtest/gtest.h>

#include "VKMCldEdgeFaceServices.h"
#include "platform/geometry/VKMEdgeCurve.h"
#include "platform/geometry/VKMElementarySurface.h"
#include "platform/geometry/VKMNurbsCurve.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "tests/support/EdgeShapes.h"
#include "tests/support/Near.h"
#include "tests/support/NurbsShapes.h"
#include "tests/support/ScopedFactory.h"

namespace vkm::test {

/// A toolbox, and shapes given in the coordinates of a skew frame.
class EdgeFaceFixture : public testing::Test {
protected:
  VKMMathPoint At(double x, double y, double z = 0) const {
    return frame.EvalPoint(x, y) + z * frame.GetNormal();
  }
  // Subtracting the frame's origin leaves a pure direction.
  VKMMathVector Along(double x, double y, double z = 0) const { return At(x, y, z) - At(0, 0); }

  VKMEdge* Line(const VKMMathPoint& start, const VKMMathPoint& end) const {
    return MakeLineEdge(factory, start, end);
  }
  VKMEdge* Arc(double radius, double angle) const {
    return MakeArcEdge(factory, frame, radius, 0, angle);
  }
  // Tests rely on the inner points having the parameters 1, 2 and 3.
  VKMEdge* Wave() const {
    return MakeSplineEdge(factory, {At(0, 0), At(10, 3, 1), At(20, -1), At(30, 2, -1), At(40, 0)});
  }
  VKMNurbsCurve* Nurbs(const VKMKnotVector& knots, const std::vector<VKMMathPoint>& poles) const {
    return factory->CreateNurbsCurve(knots, poles);
  }
  // A slanting line in the parameters of the cylinder, which is a helix in space.
  VKMPCurve* GeneralPCurve() const {
    return factory->CreatePCurve(factory->CreateCylinder(frame, 5), VKMSurParam(0, 0),
                                 VKMSurParam(1, 1), {0, 1});
  }

  // Has to come before `body`, which is made from it, as members are set up in the order of
  // declaration.
  const ScopedFactory factory;
  const VKMMathPlane frame = SkewFrame();
  VKMBody* const body = factory->CreateBody();
  const VKMCldEdgeFaceServices tools;
};

}  // namespace vkm::test
