#pragma once

#include <array>

#include "platform/math/VKMMathPoint.h"

/// A circle in space, as the circle operators give it. All its values start at zero.
class VKM_EXPORT VKMCldStructCircles {
public:
  VKMCldStructCircles() = default;
  /// The generatrix is a direction in the circle's plane.
  VKMCldStructCircles(double radius, const VKMMathPoint& centre, const VKMMathVector& normal,
                      const VKMMathVector& generatrix);

  /// Both leave the indices as they are.
  void SetCircle(double radius, const VKMMathPoint& centre, const VKMMathVector& normal,
                 const VKMMathVector& generatrix);
  void SetCircle(const VKMCldStructCircles& circle);

  /// From three coordinates; null is ignored.
  void SetCenter(const double* const centre);
  void SetCenter(const VKMMathPoint& centre) { _centre = centre; }
  void SetRayon(double radius) { _radius = radius; }
  void SetIndices(int first, int second, int third) { _indices = {first, second, third}; }

  double GetRayon() const { return _radius; }
  VKMMathPoint GetCenter() const { return _centre; }
  VKMMathVector GetNormale() const { return _normal; }
  VKMMathVector GetGeneratrice() const { return _generatrix; }
  /// The three points that carry the circle, from 0, in the list on which its operator worked.
  int* GetIndices() { return _indices.data(); }
  const int* GetIndices() const { return _indices.data(); }

private:
  double _radius = 0;
  VKMMathPoint _centre;
  VKMMathVector _normal;
  VKMMathVector _generatrix;
  std::array<int, 3> _indices{};
};
