#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/math/VKMMathPoint2D.h"
#include "platform/poly/IndexedMesh.h"

class VKMIPolyMesh;
class VKMMathTransformation;

// Meshes as plain arrays, and measures of them that owe nothing to the code under test.
//
// Every shape is consistently wound, outwards or towards +z, unless it says otherwise, and shares
// its vertices. Round shapes turn about the z axis, with `segments` points on each circle, the
// first of them towards +x. `vkm::MakePolyMesh` (platform/poly/VKMPolyMeshImpl.h) makes a
// polyhedral mesh of any of them.
namespace vkm::test {

/// `surface(u, v)` over the unit square, in `columns` x `rows` cells of two triangles each. Point
/// (column, row) has the index row * (columns + 1) + column.
IndexedMesh ParametricMesh(int columns, int rows,
                           const std::function<VKMMathPoint(double, double)>& surface);
/// z = height(x, y) over [0, width] x [0, depth], indexed like `ParametricMesh`.
IndexedMesh HeightFieldMesh(int columns, int rows, double width, double depth,
                            const std::function<double(double, double)>& height);
/// Square cells in the plane z = 0, from the origin, indexed like `ParametricMesh`.
IndexedMesh GridMesh(int columns, int rows, double step = 1.0);

/// A profile of (radius, z) points, turned about z. A radius of 0 gives a single point. Where the
/// profile rises, the normals point away from the axis.
IndexedMesh RevolvedMesh(const std::vector<VKMMathPoint2D>& profile, int segments,
                         bool isProfileClosed = false);
/// About the origin, in `bands` bands of latitude.
IndexedMesh SphereMesh(double radius, int segments = 32, int bands = 16);
/// About the origin, in 20 * 4^subdivisions nearly equal triangles.
IndexedMesh IcosphereMesh(double radius, int subdivisions = 3);
/// The part of a sphere about the origin within `polarAngle` radians of +z.
IndexedMesh SphereCapMesh(double radius, double polarAngle, int segments = 32, int bands = 8);
/// Open at both ends, from z = 0 to `height`.
IndexedMesh TubeMesh(double radius, double height, int segments = 32, int bands = 8);
/// A tube closed by two discs.
IndexedMesh CylinderMesh(double radius, double height, int segments = 32, int bands = 8,
                         int capRings = 1);
/// The side of a cone or frustum from z = 0 to `height`; with `capRings` above 0, a closed solid.
IndexedMesh ConeMesh(double baseRadius, double topRadius, double height, int segments = 32,
                     int bands = 8, int capRings = 0);
IndexedMesh TorusMesh(double majorRadius, double minorRadius, int segments = 32,
                      int minorSegments = 16);
/// In the plane z = 0.
IndexedMesh DiscMesh(double radius, int segments = 32, int rings = 4);
IndexedMesh AnnulusMesh(double innerRadius, double outerRadius, int segments = 32, int rings = 4);

/// Each side has `divisions` x `divisions` cells.
IndexedMesh BoxMesh(const VKMMathPoint& low, const VKMMathPoint& high, int divisions = 1);
/// The origin and the points at `size` along the three axes.
IndexedMesh TetrahedronMesh(double size = 1.0);
/// A one-sided band with a single border, which no winding makes consistent.
IndexedMesh MoebiusMesh(double radius, double width, int segments = 32);

IndexedMesh Moved(IndexedMesh mesh, const VKMMathTransformation& motion);
IndexedMesh Moved(IndexedMesh mesh, const VKMMathVector& shift);
IndexedMesh TurnedOver(IndexedMesh mesh);
/// Both in one pair of arrays, merging nothing.
IndexedMesh Joined(IndexedMesh first, const IndexedMesh& second);
/// Without the triangles whose centroid `isDropped`, and without unused points.
IndexedMesh Without(const IndexedMesh& mesh,
                    const std::function<bool(const VKMMathPoint&)>& isDropped);
/// Points with equal coordinates become one.
IndexedMesh Welded(const IndexedMesh& mesh);
/// Each triangle gets three points of its own.
IndexedMesh Unwelded(const IndexedMesh& mesh);
/// The valid vertices and triangles.
IndexedMesh ArraysOf(const VKMIPolyMesh& mesh);

double Area(const IndexedMesh& mesh);
/// Of a closed mesh; negative when it is wound inwards.
double Volume(const IndexedMesh& mesh);
/// The edges with exactly one triangle, and with three or more.
int FreeEdgeCount(const IndexedMesh& mesh);
int NonManifoldEdgeCount(const IndexedMesh& mesh);
/// Used points - edges + triangles: 2 for a sphere, 1 for a disc, 0 for a tube or a torus.
int EulerNumber(const IndexedMesh& mesh);
/// No edge is run twice in the same direction.
bool IsConsistentlyWound(const IndexedMesh& mesh);
/// The distance to the nearest triangle, by trying them all.
double DistanceToMesh(const IndexedMesh& mesh, const VKMMathPoint& point);
/// The nearest point of the mesh, by brute force: where a pick lands once projected on it.
VKMMathPoint NearestOnMesh(const IndexedMesh& mesh, const VKMMathPoint& point);
/// How far along the unit `direction` from `origin`, past `skipped`, the ray first meets a
/// triangle, by trying them all; none when it meets none.
std::optional<double> FirstHitAlong(const IndexedMesh& mesh, const VKMMathPoint& origin,
                                    const VKMMathVector& direction, double skipped = 0);

}  // namespace vkm::test
