#pragma once

#include "platform/base/VKMExport.h"

class VKMGeoFactory;
class VKMGeoFactoryProtected;
class VKMGeometry;
class VKMTolerance;

/// The numbers against which the library compares lengths and angles.
///
/// A null factory or geometry stands for the platform's default tolerance. Reading the resolution
/// or the scale of a tolerance in an error state reports it to `VKMToleranceError` first.
class VKM_EXPORT VKMCldTolerance {
public:
  /// The factory's tolerance, or that of the geometry's factory, and lives as long as the factory.
  /// A geometry without a factory has the default one, which lives as long as the program.
  static const VKMTolerance& GetTolerance(const VKMGeoFactory* factory);
  static const VKMTolerance& GetTolerance(const VKMGeoFactoryProtected* factory);
  static const VKMTolerance& GetTolerance(const VKMGeometry* geometry);

  /// The smallest distance that the model tells apart.
  static double ResolutionG0(const VKMGeoFactory* factory);
  static double ResolutionG0(const VKMGeoFactoryProtected* factory);
  /// Half of `ResolutionG0`.
  static double ResolutionG0Half(const VKMGeoFactory* factory);

  /// The same value as `ResolutionG0`.
  static double TolG0(const VKMGeoFactory* factory);
  static double TolG0(const VKMTolerance& tolerance);

  /// The angular tolerance in degrees.
  static double TolG1Deg(const VKMGeoFactory* factory);

  /// The scale of the tolerance, 1 by default.
  static double Scale(const VKMGeoFactory* factory);
  static double Scale(const VKMGeoFactoryProtected* factory);
  static double Scale(const VKMGeometry* geometry);

  /// Sizes for tessellating a geometry: 1/2000 and 1/50 of the diagonal of its box. In a factory
  /// the sag is at least the resolution and the step at least 10000 times that, however small the
  /// geometry. A null geometry, or a box that is not finite, gives 0.1 and 10.
  static void GetSagAndStep(const VKMGeometry* geometry, double& sag, double& step);
};
