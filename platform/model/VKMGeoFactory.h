#pragma once

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

#include "platform/math/VKMTolerance.h"
#include "platform/model/VKMGeometry.h"

// What the creation calls of platform/cloud name.
class VKMCldBody;
class VKMCldCloud;
class VKMCldGrid;
class VKMCldPolygon;
class VKMCldScan;
class VKMCldSetOfGrids;
class VKMCldSetOfPointsD;
class VKMCldSetOfPointsF;
class VKMCldSetOfScans;
class VKMCldSubPolygon;
class VKMCldVectors;

// What the creation calls of platform/geometry name.
class VKMCartesianPoint;
class VKMCircle;
class VKMCone;
class VKMCrvLimits;
class VKMCrvParam;
class VKMCurve;
class VKMCylinder;
class VKMEdgeCurve;
class VKMEllipse;
class VKMKnotVector;
class VKMLine;
class VKMMacroPoint;
class VKMMathPlane;
class VKMNurbsCurve;
class VKMNurbsSurface;
class VKMPCircle;
class VKMPCurve;
class VKMPLine;
class VKMPlane;
class VKMPointOnCurve;
class VKMPointOnEdgeCurve;
class VKMSphere;
class VKMSurParam;
class VKMSurface;
class VKMTorus;
namespace vkm {
struct ConicCurve;
struct LinearCurve;
class NurbsCurveData;
class NurbsSurfaceData;
}  // namespace vkm

// What the creation calls of platform/topology name.
class VKMBody;

class VKMGeoFactoryProtected;

/// Order of magnitude of a model. Every category has the default tolerance.
enum class VKMHWBScaleCategory { Small, Standard, Large };

/// Creates, owns and removes the objects of one model. Use it from one thread at a time.
///
/// What a creation call returns belongs to the factory: the caller holds no reference.
class VKM_EXPORT VKMGeoFactory : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMGeoFactory, VKMBaseUnknown)

  VKMGeoFactory(const VKMGeoFactory&) = delete;
  VKMGeoFactory& operator=(const VKMGeoFactory&) = delete;

  const VKMTolerance& GetTolerance() const { return _tolerance; }
  /// The smallest distance that the model distinguishes.
  double GetResolution() const { return _tolerance.GetResolution(); }

  /// Takes over an object fresh from `new`, with its creator's reference, and gives it its tag.
  template <class Object>
  Object* Adopt(Object* object) {
    AdoptObject(object);
    return object;
  }

  /// Gives the object up; see `VKMIHWBObject`. Null, a second removal, an object of another
  /// factory, and any removal once the factory is closed are ignored.
  void Remove(VKMIHWBObject* object, VKMRemoval mode = VKMRemoval::Alone);

  /// Null for an unknown tag or an object that has gone.
  VKMIHWBObject* FindObjectFromTag(std::uint32_t tag) const;
  /// The objects that have not gone, in order of creation.
  std::vector<VKMIHWBObject*> GetObjects() const;
  bool IsClosed() const { return _closed; }

  // Creation calls defined in platform/cloud.

  VKMCldSetOfPointsF* CreateCldSetOfPointsF();
  VKMCldSetOfPointsD* CreateCldSetOfPointsD();
  /// An empty body or cell that shares the point set of `on`, a cloud entity or a point set, or has
  /// a new one of floats for null. A cell made on a body is not added to it. Null when `on` is
  /// anything else, has gone or is of another factory.
  VKMCldBody* CreateCldBody(const VKMGeometry* on = nullptr);
  VKMCldCloud* CreateCldCloud(const VKMGeometry* on = nullptr);
  VKMCldScan* CreateCldScan(const VKMGeometry* on = nullptr);
  VKMCldGrid* CreateCldGrid(const VKMGeometry* on = nullptr);
  VKMCldPolygon* CreateCldPolygon(const VKMGeometry* on = nullptr);
  VKMCldVectors* CreateCldVectors(const VKMGeometry* on = nullptr);
  VKMCldSetOfScans* CreateCldSetOfScans(const VKMGeometry* on = nullptr);
  VKMCldSetOfGrids* CreateCldSetOfGrids(const VKMGeometry* on = nullptr);
  /// Null without a parent.
  VKMCldSubPolygon* CreateCldSubPolygon(VKMCldPolygon* parent);

  // Creation calls defined in platform/geometry. They answer null for a null input, and raise a
  // `VKMError` for values that describe no shape.

  VKMCartesianPoint* CreateCartesianPoint(const VKMMathPoint& position);
  VKMPointOnCurve* CreatePointOnCurve(VKMCurve* curve, const VKMCrvParam& param);
  VKMPointOnEdgeCurve* CreatePointOnEdgeCurve(VKMEdgeCurve* curve, const VKMCrvParam& param);
  VKMMacroPoint* CreateMacroPoint();

  /// Limited to the two points, with the parameter 0 at the first.
  VKMLine* CreateLine(const VKMMathPoint& start, const VKMMathPoint& end);
  /// Spans the model size each way.
  VKMLine* CreateLine(const VKMMathPoint& origin, const VKMMathVector& direction);
  /// About the origin of `support`. An arc across angle 0 has a negative start or an end past 2 pi.
  VKMCircle* CreateCircle(double radius, const VKMMathPlane& support, double startAngle = 0,
                          double endAngle = VKM2PI);
  VKMEllipse* CreateEllipse(double majorRadius, double minorRadius, const VKMMathPlane& support,
                            double startAngle = 0, double endAngle = VKM2PI);
  VKMNurbsCurve* CreateNurbsCurve(const vkm::NurbsCurveData& shape);
  /// Without weights the curve is not rational.
  VKMNurbsCurve* CreateNurbsCurve(const VKMKnotVector& knots, std::span<const VKMMathPoint> poles,
                                  std::span<const double> weights = {});
  /// A p-curve of the general kind, from its trace in the parameter plane (x is u, y is v).
  VKMPCurve* CreatePCurve(
      VKMSurface* surface,
      const std::variant<vkm::LinearCurve, vkm::ConicCurve, vkm::NurbsCurveData>& trace,
      const VKMCrvLimits& limits);
  /// The same with a straight trace, which is at `start` and `end` at the two limits.
  VKMPCurve* CreatePCurve(VKMSurface* surface, const VKMSurParam& start, const VKMSurParam& end,
                          const VKMCrvLimits& limits);
  VKMPLine* CreatePLine(VKMPlane* plane, const VKMSurParam& start, const VKMSurParam& end);
  VKMPCircle* CreatePCircle(VKMPlane* plane, double radius, const VKMSurParam& center,
                            double startAngle = 0, double endAngle = VKM2PI);
  /// An edge curve of one curve, or of several that share their parameter.
  VKMEdgeCurve* CreateSimCurve(VKMCurve* curve);
  VKMEdgeCurve* CreateSimCurve(std::span<VKMCurve* const> curves);

  /// `vkm::AnalyticSurface` tells what the frames and parameters of these five mean.
  VKMPlane* CreatePlane(const VKMMathPlane& plane);
  VKMCylinder* CreateCylinder(const VKMMathPlane& frame, double radius);
  VKMCone* CreateCone(const VKMMathPlane& frame, double radius, double halfAngle);
  VKMSphere* CreateSphere(const VKMMathPlane& frame, double radius);
  VKMTorus* CreateTorus(const VKMMathPlane& frame, double majorRadius, double minorRadius);
  VKMNurbsSurface* CreateNurbsSurface(const vkm::NurbsSurfaceData& shape);

  // Creation calls defined in platform/topology.

  /// An empty body, whatever the arguments.
  VKMBody* CreateBody(int mode = 1, const char* name = "Unknown", int = 0, int = 0);

protected:
  explicit VKMGeoFactory(const VKMTolerance& tolerance) : _tolerance(tolerance) {}
  ~VKMGeoFactory() override;

private:
  friend VKM_EXPORT void VKMCloseHWBContainer(VKMGeoFactory* factory);

  void AdoptObject(VKMIHWBObject* object);
  void OnLastRelease() const override;
  void Close();
  void DestroyAttributes();

  VKMTolerance _tolerance;
  std::vector<VKMIHWBObject*> _objects;  // by tag
  std::uint32_t _lastTag = 0;
  bool _closed = false;
};

/// The face of a factory that operators work with. Every factory has it.
class VKM_EXPORT VKMGeoFactoryProtected final : public VKMGeoFactory {
public:
  VKM_DECLARE_CLASS(VKMGeoFactoryProtected, VKMGeoFactory)

  /// The same object, without a new reference; null for null.
  static VKMGeoFactoryProtected* GetFactoryProtectedInterface(VKMGeoFactory* factory) {
    return static_cast<VKMGeoFactoryProtected*>(factory);
  }

private:
  friend VKM_EXPORT VKMGeoFactory* VKMCreateHWBContainer(const VKMTolerance& tolerance);

  explicit VKMGeoFactoryProtected(const VKMTolerance& tolerance) : VKMGeoFactory(tolerance) {}
  ~VKMGeoFactoryProtected() override;
};

using VKMGeoFactory_var = VKMRef<VKMGeoFactory>;

/// A new, empty factory with one reference, which `VKMCloseHWBContainer` gives back.
VKM_EXPORT VKMGeoFactory* VKMCreateHWBContainer(
    VKMHWBScaleCategory category = VKMHWBScaleCategory::Standard);
VKM_EXPORT VKMGeoFactory* VKMCreateHWBContainer(const VKMTolerance& tolerance);

/// Destroys all attributes, then all objects, and releases the creator's reference.
///
/// The empty factory lives on while others hold references. An object on which a reference is still
/// held leaves a shell, without a factory, that is good only for `Release`. Null, or a factory that
/// is closed already, is ignored.
VKM_EXPORT void VKMCloseHWBContainer(VKMGeoFactory* factory);
