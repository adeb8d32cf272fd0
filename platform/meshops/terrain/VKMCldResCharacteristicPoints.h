#pragma once

#include <array>
#include <vector>

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

/// Finds the peaks, troughs and saddles of a terrain whose height is z.
///
/// The *ring* of a vertex is the heights at which the horizontal circle of the ring radius crosses
/// the mesh's edges. A vertex whose ring leaves the mesh is not classified, and a difference of
/// height counts only from slope value times radius up.
/// - A peak has its whole ring lower and no higher vertex inside it; of equally high vertices the
///   first is taken. A trough is the reverse.
/// - A saddle has four or more changes of sign round its ring, and no other such vertex with a more
///   level normal within the radius.
class VKM_EXPORT VKMCldResCharacteristicPoints {
public:
  /// The terrain. Numbers count from 1, and the counts are the highest numbers.
  class T_Mesh {
  public:
    virtual int GetPointCount() const = 0;
    virtual VKMMathPoint GetPoint(int point) const = 0;
    virtual bool IsPointUsable(int point) const = 0;
    virtual int GetTriangleCount() const = 0;
    /// Zeros for a removed triangle. One with a corner that is not usable takes no part.
    virtual std::array<int, 3> GetTriangleCorners(int triangle) const = 0;
    virtual ~T_Mesh() = default;
  };

  /// The mesh is not owned and must outlive the runs. Drops the last results.
  void LoadMesh(const T_Mesh* mesh);
  /// A radius that is not positive, as at first, stands for 1.5 mean edge lengths.
  void SetRingRadius(double radius) { _ringRadius = radius; }
  void SetSlopeValue(double slope) { _slope = slope; }

  /// False without a mesh.
  bool Run();

  /// Each answers the count, and a new array of rising vertex numbers or of three coordinates for
  /// each. Free it with `delete[]`; it is null when the count is 0.
  int GetPeaks(int*& numbers) const { return _peaks.Get(numbers); }
  int GetPeaks(double*& xyz) const { return _peaks.Get(xyz); }
  int GetTroughs(int*& numbers) const { return _troughs.Get(numbers); }
  int GetTroughs(double*& xyz) const { return _troughs.Get(xyz); }
  int GetSaddles(int*& numbers) const { return _saddles.Get(numbers); }
  int GetSaddles(double*& xyz) const { return _saddles.Get(xyz); }

private:
  class Found {
  public:
    void Add(int number, const VKMMathPoint& point);
    int Get(int*& numbers) const;
    int Get(double*& xyz) const;

  private:
    std::vector<int> _numbers;
    std::vector<double> _xyz;
  };

  const T_Mesh* _mesh = nullptr;
  double _ringRadius = 0.0;
  double _slope = 0.0;
  Found _peaks;
  Found _troughs;
  Found _saddles;
};
