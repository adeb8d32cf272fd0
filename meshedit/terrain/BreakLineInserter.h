#pragma once

#include <array>
#include <optional>
#include <vector>

#include "VKMCldProjectionOper.h"
#include "platform/cloud/VKMCldPolygon.h"

namespace vkm {

/// Cuts the segments of break lines into a mesh, and keeps the projector that is loaded with it in
/// step. No vertex moves before `Finish`, so every segment is seen on the surface as it was.
class BreakLineInserter {
public:
  BreakLineInserter(VKMCldPolygon& mesh, VKMCldProjectionOper& projector);

  /// The next segment does not continue from the last one's end.
  void StartPolyline() { _current = 0; }

  /// Makes a chain of edges follow the segment as seen along `view`; an end within 0.001 of the
  /// mesh is taken where it lies. False when an end misses the mesh or is seen only over another
  /// sheet, or when no more vertices can be recorded.
  bool MakeBreakLine(const VKMMathPoint& start, const VKMMathPoint& end, const VKMMathVector& view);

  /// Moves the chains' vertices onto their lines, but for those whose move would turn a triangle
  /// over: they stay where they were made. A triangle that the moves lay flat along a line has its
  /// longest side flipped, or else its corners stay too.
  void Finish();

  /// Where a point meets the mesh, with the weights of that triangle's corners.
  struct Hit {
    VKMMathPoint point;
    VKMCldProjectionOper::VKMCldPrjProjectionType kind;
    int index;
    int triangle;
    TriangleCorners corners;
    std::array<double, 3> weights;

    /// The vertex, or else the edge, that the point all but lies on.
    std::optional<int> NearVertex() const;
    std::optional<MeshEdge> NearEdge() const;
  };

  /// Along a direction, or to the nearest point without one.
  std::optional<Hit> Project(const VKMMathPoint& point,
                             const std::optional<VKMMathVector>& direction);

private:
  class Walk;

  std::optional<int> PlaceEnd(const VKMMathPoint& point, const VKMMathVector& view);
  bool Record(int vertex, const VKMMathPoint& target);

  void Replace(int triangle, std::initializer_list<TriangleCorners> parts);
  int SplitEdge(const MeshEdge& edge, const VKMMathPoint& point);
  bool FlipEdge(const MeshEdge& edge);

  struct Move {
    int vertex;
    VKMMathPoint target;
  };

  VKMCldPolygon& _mesh;
  VKMCldProjectionOper& _projector;
  bool _isRecordBounded;
  std::vector<Move> _record;
  int _current = 0;  // the vertex at which the last segment ended
};

/// (B - A) x (C - A) for the mesh points at positions a, b and c, not made unit, or zero for a
/// position that holds no point or a product whose square is not positive.
VKM_EXPORT VKMMathVector TriangleNormal(const VKMCldPolygon& mesh, int a, int b, int c);

}  // namespace vkm
