#pragma once

#include <span>
#include <vector>

#include "platform/model/VKMGeoFactory.h"
#include "platform/poly/VKMIPolyMesh.h"

/// Builds a patch for one hole of a mesh: a separate mesh that continues the surface around it.
///
/// The input mesh is never changed, and **merging is the caller's business**. Vertices 1 to n of
/// the patch are those of the loop, in its order; the others are new. The patch is wound to agree
/// with the mesh's triangles at most of its rim, in the order that the mesh's store orients them;
/// where the stored winding is mixed, compare an edge before merging, as in
///
///     // loop[1] -> loop[2] runs along the mesh's triangle there, and 1 -> 2 along the patch's;
///     // of a stretch of a border, take a pair of neighbours that an edge of the mesh joins.
///     const bool turnOver = RunsAlong(mesh, loop[1], loop[2]) == RunsAlong(*patch, 1, 2);
///     VKMRawCollint inMesh = loop;  // patch vertex -> mesh vertex
///     for (int v = loop.Size() + 1; v <= patch->GetNbVertices(); ++v)
///       inMesh.Append(mesh.AddVertex(patch->GetVertexPosition(v)));
///     for (const int t : patch->GetTriangles()) {
///       auto [a, b, c] = patch->GetTriangleVertices(t);
///       if (turnOver) std::swap(b, c);
///       mesh.AddTriangle(inMesh[a], inMesh[b], inMesh[c]);
///     }
///
/// **No patch folds.** Between any two neighbouring triangles of a patch, and between the patch and
/// the mesh at each edge of the loop, the normals part by at most `kFoldLimitDegrees`. The fill
/// tries the curved patch, then the flat one (warning `kFlatCap` when curving was asked for), then
/// the triangulation of the loop's own vertices whose largest fold is the least (warning
/// `kLeastFoldCap`); it refuses the loop with `kFoldedCap` when even that passes the limit. That
/// triangulation is exact for loops of up to 120 vertices (about n^4 / 24 steps), searched by a
/// bounded programme up to 1,000 (about n^3 / 6 steps and 36 n^2 bytes), and not tried beyond:
/// such loops answer the code of the patch that failed. A zone's outer border, whose rim's normals
/// part from that of the area that the loop encloses by more than the limit on average, is refused
/// at once with `kOuterBorder`.
///
/// The patch is a function of the hole: a closed loop gives the same triangles whichever vertex
/// it starts from and whichever way it runs, however the mesh is wound, numbered, moved or
/// scaled; only the numbers of vertices 1 to n follow the caller's loop. The start is the rim
/// vertex farthest from the loop's centre and, among level ones such as those of a round hole, the
/// one where the mesh lies flattest on the loop's plane. Where neither can choose, as on a flat
/// round rim or a symmetric hole in a symmetric surface, the lowest vertex number does, so a
/// renumbered mesh may get the patch turned or mirrored, by its symmetry, with other inner points.
/// A stretch of a border, a loop with one pair of neighbours that no edge of the mesh joins, ends
/// where it is open, whichever vertex the caller's list starts from and whichever way it runs; it
/// is as free of the pose and the winding. Its bridge is built from the end whose edges, read
/// inwards, are the shorter, or from the caller's first end where they read alike, and from the
/// other end where the hole that the first bridge closes does not fill.
///
/// A patch never gives the mesh a non-manifold edge or a duplicated triangle: the fill checks it
/// before it answers, and refuses such a loop with `kReusesMesh`. A partial fill is so checked
/// against the first ring in which its inner fill runs. Loops that pass one position twice are
/// refused like any loop that flattens badly; `VKMPolyGetHolesOper` splits them, and merging the
/// mesh's coincident points first (`VKMCloudMeshMergeOper`) lets the patches close the mesh.
///
/// A loop that is only a stretch of a longer border is first closed by a bridge between its ends.
/// The patch then reaches up to the bridge and does not include it. On a curved surface the bridge
/// bulges about three times as high as the surface would.
///
/// Copies share the patch, each with its own reference.
class VKM_EXPORT VKMPolyMesh_FillHole {
public:
  /// The answers of `GetError`, beside 9997004 to 9997010 for a contour that cannot be refined.
  enum Error {
    kNoError = 0,
    kNoNormal = 234567,  ///< A warning: a vertex of the loop has no normal.
    kPartitionFailed = 1000001,
    kNoMesh = 1000002,
    kNoFirstRing = 2000001,    ///< The loop names a vertex that the mesh does not have.
    kNoFlattening = 2000002,   ///< Also for a loop vertex whose position is not finite.
    kNoContourMesh = 2000004,  ///< Also for a loop of fewer than three vertices.
    kNoLift = 2000005,
    /// A warning: the curved patch folded, so the patch is on flat triangles.
    kFlatCap = 2000006,
    /// A warning: the curved and flat patches folded, or could not be made, so the patch is the
    /// triangulation of the loop's vertices that folds least, its long edges split and, when
    /// curving is on and that does not fold, its new points hung from the loop as a membrane.
    kLeastFoldCap = 2000007,
    /// The patch would give the mesh a non-manifold edge or a duplicated triangle: a loop edge
    /// has two triangles or more, or the patch holds a triangle that the mesh already has, as
    /// round a lone triangle. A patch edge between two loop vertices that the mesh already has is
    /// flipped or, where it cannot be, split at its middle, which adds an interior point.
    kReusesMesh = 2000008,
    /// Every triangulation of the loop folds past `kFoldLimitDegrees`.
    kFoldedCap = 2000009,
    /// The loop is a zone's outer border, or a pocket of a scan whose rim is folded back over the
    /// area that the loop encloses: a patch would lie back on the zone.
    kOuterBorder = 2000010,
    kVertexNotFound = 13421342,  ///< A warning: a point of the patch rim left its loop vertex.
  };

  /// The largest angle, in degrees, between the normals of neighbouring triangles of a patch, or
  /// of a patch triangle and the mesh's triangle at an edge of the loop.
  static constexpr double kFoldLimitDegrees = 150.0;

  /// Takes no reference on the mesh, which must outlive the fills.
  explicit VKMPolyMesh_FillHole(VKMIPolyMesh* mesh,
                                VKMHWBScaleCategory scale = VKMHWBScaleCategory::Standard)
      : _mesh(mesh), _scale(scale) {}
  /// Holds a reference on the mesh, so that a handle given for the call, as
  /// `VKMPolyMesh_FillHole fill(cloudMesh->GetPolyMesh())`, lives as long as the fill.
  explicit VKMPolyMesh_FillHole(VKMRef<VKMIPolyMesh> mesh,
                                VKMHWBScaleCategory scale = VKMHWBScaleCategory::Standard)
      : _heldMesh(std::move(mesh)), _mesh(_heldMesh.Get()), _scale(scale) {}
  VKMPolyMesh_FillHole(const VKMPolyMesh_FillHole&) = default;
  VKMPolyMesh_FillHole& operator=(const VKMPolyMesh_FillHole&) = default;
  virtual ~VKMPolyMesh_FillHole();

  /// 1 keeps the patch on flat triangles between the loop's vertices; 0, as at first, curves it.
  void SetNonPNT(unsigned char flat) { _settings.curving = flat != 1; }
  /// 1 leaves the patch without interior points; 0, as at first, inserts them.
  void SetNoPtsInsertion(int none) { _settings.insertion = none != 1; }
  /// `step` is the interior edge length: 0 or less for the loop's mean edge length, and never less
  /// than a quarter of that. A patch holds at most about 100,000 interior points, so that a long
  /// loop costs seconds and some hundred megabytes: a larger hole is meshed at a longer step. An
  /// `option` whose low byte is not 0 inserts no point.
  void SetPtsInsertionParameters(int option, double step);
  /// Has no effect on the patch.
  void SetTension_PWF(int tension) {
    _settings.tension = tension == 2 || tension == 3 ? tension : 1;
  }

  /// `loop` holds the vertex numbers round the hole, in either direction, and may end by repeating
  /// the first. Drops the last patch, and answers S_OK or E_FAIL.
  HRESULT FillHole(VKMRawCollint loop);
  /// The last failure or warning. It is never reset, so it may be non-zero after S_OK. A partial
  /// fill that fails leaves it as it is.
  int GetError() const { return _error; }

  /// The patch, or null. No reference is taken: take one to keep it beyond the next `FillHole`,
  /// `FinTraitementTrou` or the operator.
  void GetMesh2D_Refine(VKMIPolyMesh*& patch) const { patch = _patch; }

  /// For each interior point: three coordinates before curving, three after it, and its vertex
  /// number in the patch. A partial fill leaves them empty.
  void GetPnt_RT_AvCor(VKMRawColldouble& positions) const { positions = _flatPositions; }
  void GetPnt_RT_ApCor(VKMRawColldouble& positions) const { positions = _liftedPositions; }
  void GetPnt_RT_IdVtx(VKMRawCollint& vertices) const { vertices = _liftedVertices; }
  /// (u, v) for each vertex of the loop, from the last flattening.
  void GetPtsContour2D(VKMRawColldouble& parameters) const { parameters = _boundaryParameters; }
  /// Always gives two empty lists.
  void GetVertices_Hole(VKMRawColldouble& first, VKMRawColldouble& second) const;

  /// Drops the patch and its interior points. The settings, the error and the contour stay.
  void FinTraitementTrou();

private:
  struct Settings {
    bool curving = true;
    bool insertion = true;
    int insertionOption = 0;
    double step = 0.0;
    int tension = 1;
  };
  struct Boundary;

  HRESULT Fail(int error);
  Boundary PreTraitementProj(const VKMRawCollint& loop);
  void GatherLoopNormals(const VKMRawCollint& loop, Boundary& boundary);
  std::vector<int> CanonicalOrder(const VKMRawCollint& loop) const;
  std::vector<VKMMathVector> RimNormals(const VKMRawCollint& loop) const;
  static bool IsOuterBorder(std::span<const VKMMathPoint> points,
                            std::span<const VKMMathVector> rimNormals);
  void InCallerOrder(const std::vector<int>& order);
  void WindLikeTheMesh(const VKMRawCollint& loop);
  HRESULT FillWithinTheLimit(const VKMIPolyMesh& ring, const VKMRawCollint& loop,
                             const Boundary& boundary, std::span<const VKMMathVector> rimNormals,
                             bool isHole);
  HRESULT FillInTwoPasses(const VKMIPolyMesh& ring, const VKMRawCollint& loop, Boundary boundary);
  double WorstFoldDegrees(const VKMRawCollint& loop, bool isLifted) const;
  bool AvoidsMeshEdges(const VKMRawCollint& loop);
  HRESULT RunPass(const VKMIPolyMesh& support, const Boundary& boundary, double targetStep);
  HRESULT PartialFillHole(VKMIPolyMesh& ring, const VKMRawCollint& border,
                          const VKMRawCollint& chain);

  VKMRef<VKMIPolyMesh> _heldMesh;  // null when the caller keeps the mesh alive
  VKMIPolyMesh* _mesh;
  VKMHWBScaleCategory _scale;
  Settings _settings;
  int _error = kNoError;
  VKMRef<VKMIPolyMesh> _patch;
  VKMRawColldouble _flatPositions;
  VKMRawColldouble _liftedPositions;
  VKMRawCollint _liftedVertices;
  VKMRawColldouble _boundaryParameters;
};
