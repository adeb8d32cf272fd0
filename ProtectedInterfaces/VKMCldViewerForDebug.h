#pragma once

#include "platform/base/VKMExport.h"
#include "platform/math/VKMMathPoint.h"

class VKMCldPolygon;
class VKMIPolyMesh;

/// Lets a developer draw into the 3D viewer of the host's current window while an algorithm runs.
///
/// Nothing happens before `Initialize` or after `Delete`, and nothing is reported: a call that
/// lacks its viewer, its points or its triangle does nothing. The colours 1 to 6 are the palette
/// indices 247 down to 242; any other is 248. Raw points are three consecutive coordinates.
class VKM_EXPORT VKMCldViewerForDebug {
public:
  VKMCldViewerForDebug() = delete;

  /// Starts an empty drawing, in place of the current one.
  static void Initialize();

  /// Takes the drawing out of view and ends it.
  static void Delete();

  /// Takes the drawing out of view and empties it. Does nothing without a current viewer.
  static void Clear();

  /// Shows what has been added, and has the viewer redraw.
  static void Draw();

  static void AddMarker(const VKMMathPoint& point, int color);
  static void AddMarker(const double* point, int color);
  static void AddLine(const VKMMathPoint& start, const VKMMathPoint& end, int color);
  static void AddLine(const double* start, const double* end, int color);

  /// `storage` and `lineType` go to the line primitive as they are.
  static void AddPolyLine(const float* points, int count, int color, int storage, int lineType);

  static void AddText(int number, const double* position, int color);

  /// A full circle parallel to the XY plane.
  static void AddCircleZ(const double* center, double radius, int color);

  /// The angles are in radians.
  static void AddArcCircle(const VKMMathPointf& center, const VKMMathVectorf& normal, float radius,
                           const VKMMathVectorf& firstDirection, float startAngle, float endAngle,
                           int color);

  /// The three edges and, when `numbered`, the number of the triangle at its centroid.
  static void AddTriangle(const VKMCldPolygon* mesh, int triangle, int color, bool numbered);
  static void AddTriangle(const VKMIPolyMesh* mesh, int triangle, int color, bool numbered);

  /// The three edges. There is no number to write, so `numbered` has no effect.
  static void AddTriangle(const double* a, const double* b, const double* c, int color,
                          bool numbered);

  /// Each of these adds, then calls `Draw`.
  static void DrawMarker(const VKMMathPoint& point, int color);
  static void DrawMarker(const double* point, int color);
  static void DrawLine(const VKMMathPoint& start, const VKMMathPoint& end, int color);
  static void DrawLine(const double* start, const double* end, int color);
  static void DrawTextW(int number, const double* position, int color);
  static void DrawTriangle(const VKMCldPolygon* mesh, int triangle, int color, bool numbered);
  static void DrawTriangle(const VKMIPolyMesh* mesh, int triangle, int color, bool numbered);
  static void DrawTriangle(const double* a, const double* b, const double* c, int color,
                           bool numbered);
};
