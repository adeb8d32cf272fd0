#pragma once

#include <array>
#include <vector>

#include "surfacefit/isovalue/ValueField.h"

namespace vkm::isovalue {

/// Shares the triangles of a mesh out between two new meshes: first those along the contours, then,
/// by flooding from these, the rest.
class MeshSplitter {
public:
  enum Side { kFirst, kSecond };

  /// The parts are empty and on the mesh's point set. The field must outlive the splitter.
  MeshSplitter(const ValueField& field, double level, VKMCldPolygon& first, VKMCldPolygon& second);

  VKMCldPolygon& GetPart(Side side) const { return *_parts[side].mesh; }

  /// Places the triangles that lie wholly outside the band in the first part, and those wholly
  /// inside in the second. The other triangles with three values are given up.
  void InitNewPolygonsAdvanced(double low, double high);

  /// A contour starts at the first point of a crossing.
  void BeginContour(const Crossing& crossing);
  /// Takes the contour on to the point on side `exit`, cutting the triangle.
  void Point_Output_Polygon(const Crossing& crossing, int exit);
  /// The contour goes on from its first point, the other way.
  void ReturnToFirstPoint() { _previous = _first; }

  /// Marks the vertices that each part uses so far: they seed its flood and stop the other's.
  void InitializeFlag();
  void ZoneExtension();
  void ExtendZone(Side side, int vertex);

private:
  struct Part {
    VKMCldPolygon* mesh;
    std::vector<int> copies;  ///< The part's vertex for each of the source's, or 0.
    std::vector<bool> isMarked;
  };
  /// A point of a contour, as a vertex of each part.
  using ContourVertex = std::array<int, 2>;

  static Side Other(Side side) { return side == kFirst ? kSecond : kFirst; }
  Side SideOfValue(double value) const { return value < _level ? kFirst : kSecond; }
  bool LiesOn(Side side, int triangle) const;
  bool StopsContours(int triangle) const;

  int CopyVertex(Side side, int vertex);
  void CopyTriangle(Side side, int triangle);
  void InitNewPolygons(int triangle);
  ContourVertex AddContourVertex(const Crossing& crossing, int side);

  const ValueField& _field;
  double _level;
  std::array<Part, 2> _parts;
  std::vector<bool> _isHandled;  // by triangle: placed, or not to be

  VKMMathPoint _firstPoint;
  ContourVertex _first{};
  ContourVertex _previous{};
};

}  // namespace vkm::isovalue
