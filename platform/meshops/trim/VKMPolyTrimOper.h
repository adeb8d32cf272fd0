#pragma once

#include <utility>
#include <vector>

#include "platform/math/VKMMathSetOfPoints.h"
#include "platform/math/VKMTolerance.h"
#include "platform/poly/VKMPolyMCurve.h"

/// Sets of triangles of one mesh, counted from 1.
class VKM_EXPORT VKMPolyAttributeDomains : public VKMPolyRefCounted {
public:
  explicit VKMPolyAttributeDomains(std::vector<std::vector<int>> domains)
      : _domains(std::move(domains)) {}

  int GetNbDomains() const { return static_cast<int>(_domains.size()); }
  /// In increasing order; empty for an unknown domain.
  VKMRawCollint GetTrianglesFromDomain(int domain) const;

private:
  std::vector<std::vector<int>> _domains;
};

/// Cuts a mesh along polylines, in place, and finds the pieces that the cuts separate.
///
/// Each point moves to its nearest point of the mesh, and onto a vertex, an edge or a cut within
/// the resolution. Neighbouring points are joined along the section by the plane that holds their
/// mean normal, round any hole in the way; between separate parts of the mesh the cut runs up to
/// their borders. A closed polyline is cut from its lowest point in x, then y and z, so that its
/// pieces do not depend on where it starts. Polylines that cross get a common vertex. A split
/// triangle's number goes to one of its parts, and a cut along edges changes nothing. No vertex is
/// doubled.
///
/// The pieces take two colours that change at each cut, and are listed by colours in turn, the more
/// numerous first. On a tie the first is that on the left of the first polyline, seen from the side
/// of the normals. Within a colour they go by their lowest triangle.
///
/// The calls that answer an `int` answer 0 when done, and else 1 with nothing changed.
class VKM_EXPORT VKMPolyTrimOper {
public:
  /// Holds a reference on the mesh. A null tolerance stands for the default one.
  VKMPolyTrimOper(VKMIPolyMesh* mesh, const VKMTolerance* tolerance);

  /// A closed polyline repeats its first point. Points that are not finite are refused.
  int AddTrimPoints(const VKMMathSetOfPoints& points) { return AddTrimPoints(&points, 1); }
  int AddTrimPoints(const VKMMathSetOfPoints* sets, int count);
  /// Refuses a curve of another mesh.
  int AddTrimPolyCurve(const VKMPolyMCurve& curve);

  /// Keeps points apart that are closer to each other than the resolution.
  void DisableInputCurvesCleaning() { _cleansCurves = false; }
  /// Lets a cut cross a non-manifold edge, which otherwise fails the run.
  void SetNoManifoldCheck() { _checksManifold = false; }
  /// These three have no effect.
  void SetExtractComponents(bool) {}
  void SetExtractCurvesIntersections() {}
  void SetEnableLocalBisectionRefinement(bool) {}

  /// Fails for a mesh that is null, empty or not finite, and without a polyline. A polyline that
  /// separates nothing is no failure.
  int Run();

  /// The pieces as triangle numbers; every valid triangle is in one. Null unless a run succeeded.
  VKMRef<VKMPolyAttributeDomains> GetAllDomains() const { return _domains; }
  /// The same pieces as new meshes, from 0. The array and the meshes are the operator's, and stay
  /// the same until the next run. Ask before editing the mesh.
  void GetComponents(int& count, VKMIPolyMesh**& meshes);
  /// The colour of a piece, counted from 0 like the components: 0 for the colour that is listed
  /// first, 1 for the other. The colours run out unevenly when one side has more pieces, so only
  /// this tells the side of a piece. -1 for an unknown piece or without a successful run.
  int GetComponentSide(int component) const;

private:
  /// Has either points or vertices of the mesh.
  struct Polyline {
    std::vector<VKMMathPoint> points;
    std::vector<int> vertices;
  };

  VKMRef<VKMIPolyMesh> _mesh;
  double _resolution;
  bool _cleansCurves = true;
  bool _checksManifold = true;
  std::vector<Polyline> _polylines;
  VKMRef<VKMPolyAttributeDomains> _domains;
  std::vector<int> _sides;
  std::vector<VKMRef<VKMIPolyMesh>> _components;
  std::vector<VKMIPolyMesh*> _componentArray;
};
