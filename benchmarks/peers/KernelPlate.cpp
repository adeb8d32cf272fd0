/*
 * Fits a plate surface to sides and loose points with Open CASCADE and samples it. Each side
 * becomes an interpolating spline and then a curve constraint, each loose point a point
 * constraint. The solved plate is approximated by a B-spline surface, and the grid is taken from
 * that approximation, not from the plate itself.
 */
#include "benchmarks/peers/KernelPlate.h"

#include <GeomAPI_Interpolate.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomPlate_BuildPlateSurface.hxx>
#include <GeomPlate_MakeApprox.hxx>
#include <GeomPlate_Surface.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <cmath>

namespace vkm::bench {

PlatePoints KernelPlate(std::span<const PlatePoints> sides, const PlatePoints& points,
                        double curveTolerance, double pointTolerance) {
  // The defaults of the kernel's own filling operator.
  constexpr int kEnergyOrder = 3, kPointsOnCurve = 15, kIterations = 2;
  constexpr int kMaxDegree = 8, kMaxSegments = 9;
  constexpr int kGridSteps = 40;

  GeomPlate_BuildPlateSurface builder(kEnergyOrder, kPointsOnCurve, kIterations);
  for (const PlatePoints& side : sides) {
    // The array counts from 1, hence the rank raised before each use.
    Handle(TColgp_HArray1OfPnt) through = new TColgp_HArray1OfPnt(1, static_cast<int>(side.size()));
    int rank = 0;
    for (const auto& [x, y, z] : side) through->SetValue(++rank, gp_Pnt(x, y, z));
    GeomAPI_Interpolate spline(through, false, Precision::Confusion());
    spline.Perform();
    const Handle(Adaptor3d_Curve) curve = new GeomAdaptor_Curve(spline.Curve());
    // Order 0 asks the surface to pass through the curve and sets no condition on its tangents.
    builder.Add(Handle(GeomPlate_CurveConstraint)(
        new GeomPlate_CurveConstraint(curve, 0, kPointsOnCurve, curveTolerance)));
  }
  for (const auto& [x, y, z] : points)
    builder.Add(Handle(GeomPlate_PointConstraint)(
        new GeomPlate_PointConstraint(gp_Pnt(x, y, z), 0, pointTolerance)));
  builder.Perform();
  const auto surface = GeomPlate_MakeApprox(builder.Surface(), curveTolerance, kMaxSegments,
                                            kMaxDegree, pointTolerance, 0)
                           .Surface();

  double lowU = 0, highU = 0, lowV = 0, highV = 0;
  surface->Bounds(lowU, highU, lowV, highV);
  PlatePoints grid;
  // Both ends are included, so there are 41 * 41 = 1,681 points. They are stored with j running
  // fastest: i = 1, j = 0 is at index 41.
  for (int i = 0; i <= kGridSteps; ++i) {
    for (int j = 0; j <= kGridSteps; ++j) {
      const gp_Pnt point = surface->Value(std::lerp(lowU, highU, double(i) / kGridSteps),
                                          std::lerp(lowV, highV, double(j) / kGridSteps));
      grid.push_back({point.X(), point.Y(), point.Z()});
    }
  }
  return grid;
}

}  // namespace vkm::bench
