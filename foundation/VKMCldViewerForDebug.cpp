/*
 * Collects points, lines, arcs, numbers and triangles in one bag and shows it in the viewer of the
 * current window. Initialize must come first, since the Add methods do nothing until then. They
 * only fill the bag, which appears on Draw; the methods whose names start with Draw add one item
 * and then show the whole bag. Clear empties the picture but leaves adding enabled, while Delete
 * ends both. The bag and the flag are shared by all callers.
 */
#include "VKMCldViewerForDebug.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/cloud/VKMCldPolygon.h"
#include "platform/host/viewer/VKM3DViewer.h"
#include "platform/host/viewer/VKMFrmLayout.h"
#include "platform/poly/VKMIPolyMesh.h"

namespace {

/// What a kind of primitive changes in the first attribute word.
struct Style {
  std::uint32_t cleared;
  std::uint32_t set;
};

// A style with no bits at all, as for text, leaves the attribute word as it was.
constexpr Style kSegmentStyle{0x3e020, 0x1010};
constexpr Style kMarkerStyle{0x3e030, 0x1000};
constexpr Style kCurveStyle{0x3e000, 0x1000};
constexpr Style kTextStyle{0, 0};

constexpr int kDefaultPaletteIndex = 248;
constexpr int kLastColor = 6;
constexpr int kCopiedStorage = 1;
constexpr int kMarkerSymbol = 5;
constexpr int kTextAnchor = 4;

using Corners = std::array<VKMMathPoint, 3>;

constinit bool initialized = false;
// Created by the first primitive added and owned here. It exists only while the flag above is set,
// because the methods that fill it check that flag and Delete resets both.
constinit std::unique_ptr<VKM3DBagRep> bag;

// Gives null if the layout, the window or the viewer is absent, so callers must check.
VKM3DViewer* CurrentViewer() {
  const VKMFrmLayout* layout = VKMFrmLayout::GetCurrentLayout();
  const VKMFrmWindow* window = layout ? layout->GetCurrentWindow() : nullptr;
  return window ? window->GetViewer() : nullptr;
}

VKMGraphicAttributeSet Attribute(Style style, int color) {
  VKMGraphicAttributeSet attribute;
  // Colors 1 to 6 count down from the default, so 3 gives 245; anything outside that range, such
  // as 0 or 7, gives 248.
  attribute.SetColor(kDefaultPaletteIndex - (color >= 1 && color <= kLastColor ? color : 0));
  // Clears before it sets, so bits named in neither mask survive: under kMarkerStyle a word of
  // 0x2021 becomes 0x1001.
  attribute.first = (attribute.first & ~style.cleared) | style.set;
  return attribute;
}

// Does not look at the initialized flag; each path into it must have checked that before, or a bag
// would appear without Initialize.
void Add(VKMGraphicPrimitive primitive, Style style, int color) {
  if (!bag) bag = VKM3DBagRep::CreateRep();
  bag->AddChild(VKM3DCustomRep::CreateRep(std::move(primitive), Attribute(style, color)));
}

void AddNumber(int number, const VKMMathPoint& position, int color) {
  Add(VKM3DAnnotationTextGP{VKMMathPointf(position),
                            VKMUnicodeString(std::to_string(number)),
                            {kTextAnchor, 0, 0, 0}},
      kTextStyle, color);
}

void AddEdges(const Corners& corners, int color) {
  for (std::size_t i = 0; i < corners.size(); ++i) {
    // The remainder closes the outline: the edge from corner 2 leads back to corner 0.
    VKMCldViewerForDebug::AddLine(corners[i], corners[(i + 1) % corners.size()], color);
  }
}

void AddStoredTriangle(const vkm::TriangleStore& store, int triangle, int color, bool numbered) {
  // An index the store does not accept adds nothing, neither edges nor number.
  if (!store.IsValid(triangle)) return;
  const Corners corners = store.CornerPositions(triangle);
  AddEdges(corners, color);
  // The number shown is the triangle's index, placed at the centroid.
  if (numbered) AddNumber(triangle, Centroid(corners[0], corners[1], corners[2]), color);
}

}  // namespace

void VKMCldViewerForDebug::Initialize() {
  Delete();
  // Set after Delete, which clears the flag. Calling Initialize again therefore drops what was
  // collected and starts afresh.
  initialized = true;
}

void VKMCldViewerForDebug::Delete() {
  // A bag that is destroyed leaves whichever viewers show it.
  bag.reset();
  initialized = false;
}

void VKMCldViewerForDebug::Clear() {
  // Without a current viewer the bag is kept. The flag stays set, so the next primitive starts a
  // new bag.
  if (CurrentViewer()) bag.reset();
}

void VKMCldViewerForDebug::Draw() {
  VKM3DViewer* viewer = CurrentViewer();
  if (!bag || !viewer) return;
  // The viewer receives a reference and the bag stays here, so later primitives join the earlier
  // ones and the next Draw shows them together.
  viewer->AddRep(*bag);
  viewer->Draw();
}

void VKMCldViewerForDebug::AddMarker(const VKMMathPoint& point, int color) {
  if (!initialized) return;
  Add(VKM3DMarkerGP{{VKMMathPointf(point)}, kMarkerSymbol, kCopiedStorage}, kMarkerStyle, color);
}

void VKMCldViewerForDebug::AddMarker(const double* point, int color) {
  if (initialized && point) AddMarker(VKMMathPoint(point), color);
}

void VKMCldViewerForDebug::AddLine(const VKMMathPoint& start, const VKMMathPoint& end, int color) {
  if (!initialized) return;
  Add(VKM3DLineGP{{VKMMathPointf(start), VKMMathPointf(end)}, kCopiedStorage, 0}, kSegmentStyle,
      color);
}

void VKMCldViewerForDebug::AddLine(const double* start, const double* end, int color) {
  if (initialized && start && end) AddLine(VKMMathPoint(start), VKMMathPoint(end), color);
}

// The count is in points of three floats each, so a count of 2 reads six floats. Fewer than one
// point adds nothing. Storage and line type are handed on as given, unlike in AddLine, which fixes
// both.
void VKMCldViewerForDebug::AddPolyLine(const float* points, int count, int color, int storage,
                                       int lineType) {
  if (!initialized || !points || count < 1) return;
  VKM3DLineGP line{{}, storage, lineType};
  for (int i = 0; i < count; ++i, points += 3) line.points.emplace_back(points);
  Add(std::move(line), kCurveStyle, color);
}

void VKMCldViewerForDebug::AddText(int number, const double* position, int color) {
  if (initialized && position) AddNumber(number, VKMMathPoint(position), color);
}

void VKMCldViewerForDebug::AddCircleZ(const double* center, double radius, int color) {
  if (!initialized || !center) return;
  // A full turn from 0 to 2 pi about the z axis, starting in the x direction.
  AddArcCircle(VKMMathPointf(VKMMathPoint(center)), {0, 0, 1}, static_cast<float>(radius),
               {1, 0, 0}, 0, static_cast<float>(VKM2PI), color);
}

void VKMCldViewerForDebug::AddArcCircle(const VKMMathPointf& center, const VKMMathVectorf& normal,
                                        float radius, const VKMMathVectorf& firstDirection,
                                        float startAngle, float endAngle, int color) {
  if (!initialized) return;
  Add(VKM3DArcCircleGP{center, normal, radius, firstDirection, startAngle, endAngle}, kCurveStyle,
      color);
}

void VKMCldViewerForDebug::AddTriangle(const VKMCldPolygon* mesh, int triangle, int color,
                                       bool numbered) {
  // Both mesh types lead to the same kind of triangle store, so the two overloads differ only in
  // how they reach it.
  if (initialized && mesh) AddStoredTriangle(mesh->GetTriangleStore(), triangle, color, numbered);
}

void VKMCldViewerForDebug::AddTriangle(const VKMIPolyMesh* mesh, int triangle, int color,
                                       bool numbered) {
  if (initialized && mesh) AddStoredTriangle(mesh->Store(), triangle, color, numbered);
}

// Loose corners have no triangle index to show, so the last argument is ignored. If one corner is
// null, no edge is added.
void VKMCldViewerForDebug::AddTriangle(const double* a, const double* b, const double* c, int color,
                                       bool /*numbered*/) {
  if (initialized && a && b && c)
    AddEdges({VKMMathPoint(a), VKMMathPoint(b), VKMMathPoint(c)}, color);
}

// Like the other Draw methods with arguments, it shows the bag even if the add was refused: a null
// point adds nothing, but what was collected earlier is still drawn.
void VKMCldViewerForDebug::DrawMarker(const VKMMathPoint& point, int color) {
  AddMarker(point, color);
  Draw();
}

void VKMCldViewerForDebug::DrawMarker(const double* point, int color) {
  AddMarker(point, color);
  Draw();
}

void VKMCldViewerForDebug::DrawLine(const VKMMathPoint& start, const VKMMathPoint& end, int color) {
  AddLine(start, end, color);
  Draw();
}

void VKMCldViewerForDebug::DrawLine(const double* start, const double* end, int color) {
  AddLine(start, end, color);
  Draw();
}

void VKMCldViewerForDebug::DrawTextW(int number, const double* position, int color) {
  AddText(number, position, color);
  Draw();
}

void VKMCldViewerForDebug::DrawTriangle(const VKMCldPolygon* mesh, int triangle, int color,
                                        bool numbered) {
  AddTriangle(mesh, triangle, color, numbered);
  Draw();
}

void VKMCldViewerForDebug::DrawTriangle(const VKMIPolyMesh* mesh, int triangle, int color,
                                        bool numbered) {
  AddTriangle(mesh, triangle, color, numbered);
  Draw();
}

// Passes the flag on for the sake of a uniform signature; no number appears for loose corners.
void VKMCldViewerForDebug::DrawTriangle(const double* a, const double* b, const double* c,
                                        int color, bool numbered) {
  AddTriangle(a, b, c, color, numbered);
  Draw();
}
