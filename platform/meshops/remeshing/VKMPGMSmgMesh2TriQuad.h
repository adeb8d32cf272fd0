#pragma once

#include "platform/meshops/remeshing/RemeshingFaults.h"
#include "platform/poly/VKMIPolyMesh.h"

class VKMSoftwareConfiguration;
class VKMTolerance;

/// Isotropic remeshing into a new triangle mesh whose vertices lie on the input. Each connected
/// piece of the input is remeshed on its own, and its points go back onto that piece alone, so that
/// the walls of a part thinner than an edge, as of a hollow ball, keep to their sides and each
/// piece of the result stands for one piece of the input. A piece whose result would be torn,
/// closed or otherwise differ from it in Euler characteristic or border loops, enclose another
/// volume or keep under half its area (`RemeshingFaults`), as a slit tube under three edges round
/// may, torn or flattened into a strip across it, is remeshed again at half the edge length, and
/// then at a quarter. Borders and sharp edges stay lines of edges, and the corners of those lines
/// stay vertices. An edge of a triangle without area is never sharp, and neither is a line of sharp
/// edges, branches included, shorter than three edge lengths: on a scan that is noise. Nor is a
/// sharp edge closer than a tenth of an edge length to an edge of a border or of a sharp line that
/// bends more, on average along it, or as much and is longer, and runs within 60 degrees of its
/// direction: a triangle joining two such lines would have a corner under about 5.7 degrees. Of
/// lines that run side by side that close, as round the rim of a part thinner than an edge, the one
/// that bends most stays, and the surface beside it is rounded or sharpened at the edge length;
/// lines that meet at a wider angle, as at a corner, all stay.
///
/// Afterwards a triangle with a corner under 5 degrees is flipped, merged or snapped away where the
/// lines allow it and no fold is made, and an edge whose triangles bend by more than 120 degrees is
/// flipped or merged away where that leaves fewer such edges around, by the way that leaves fewest
/// and then the largest smallest corner. A triangle that faces against the input is flipped or
/// merged away where what replaces it faces the input and folds no more. To that end a point of a
/// border or sharp line that runs on within 10 degrees of straight may merge into its neighbour
/// along the line: the line keeps its vertices on the input, but its new edge cuts across that
/// slight bend, whose middle stays within a twentieth of an edge length of the line. Vertices go
/// back onto input triangles that face their way, so that on a part thinner than an edge none lands
/// on the far side. Last, where an edge bends by more than 120 degrees and the input does not turn
/// so within half an edge length, or a triangle faces against the input, edges there are flipped
/// or split at points of the input, border and sharp edges at points of their lines, for up to 8
/// rounds, where that leaves fewer such faults around and adds no corner under 5 degrees; a fault
/// still left is mended by a move of two steps judged as one, or by remeshing its patch once from
/// points of the input, where that leaves fewer faults; since a fold is worse than a sliver, such a
/// move may leave one new corner under 5 degrees, but none under 1 degree, for each fault it
/// undoes. A fault left after that is remeshed at a quarter of the edge length within a ball of an
/// edge length about it, from points of the input, and cleaned up again as above; should one still
/// be left, the sharp lines and corners of its own triangles, but for borders, give way to a second
/// such round, so that three corners of close lines that no triangle can join facing the input, as
/// at a junction of lines on a scan, are no longer held. Before that, a triangle without area loses
/// a side of no length, and a strip of such
/// triangles joining two borders that run along one line, as in a hole of a CAD part cut into
/// patches, goes.
///
/// Known limits, measured on scans, machined and CAD parts and closed blades thinner than an
/// edge, at a hundredth and a three-hundredth of the diagonal: a triangle with a corner under 5
/// degrees stays between borders or sharp lines closer than an edge length, or where they meet at
/// less than 5 degrees: up to 1 triangle in 100 of a scan with many close sharp lines, under 1 in
/// 500 of every other surface measured, none on a blade whose rim turns through sharp lines a few
/// hundredths of an edge apart; under 1 triangle in 1,000 has such a corner and a vertex off the
/// input's borders and sharp lines. Where the input turns by more than 120 degrees within half an
/// edge length, through one edge or through several that each bend less, as round the rim of a part
/// thinner than an edge, the result may fold there as well. Where a sharp line is dropped beside
/// another, the result strays farther from the input than it would along the line. A point of the
/// input lies up to 0.45 of an edge length from the result on every surface measured, 0.4 of one
/// on a statue with many close sharp lines. There, up to 1 triangle in 5,000, with every corner on
/// those lines, faces against the input. Where a border passes one place twice, through two points
/// there, a few triangles beside it may be left without area. `Run` says whether any of these is
/// left. The triangles differ from pose to pose as the remeshing falls, in number by up to 1.3 % on
/// the scans measured, where one pose leaves faults that are then remeshed finer about them and
/// another does not.
class VKM_EXPORT VKMPGMSmgMesh2TriQuad : public VKMPolyRefCounted {
public:
  /// The input, which may be null, must outlive the run and is not changed.
  explicit VKMPGMSmgMesh2TriQuad(const VKMIPolyMesh* input) : _input(input) {}

  /// The last of these two calls sets the edge length: the geometric mean of the two sizes, or the
  /// diagonal of the input's box along its principal axes divided by the density, so that
  /// a part is remeshed alike in any pose. Their other values have no effect.
  void SetSizes(double longest, double shortest, double size = 0.0, bool flag = false);
  void SetDensity(int density, int mode = 0);
  /// No effect.
  void SetOptions(bool, int, bool, int) {}
  void Prepare() {}
  /// An edge is sharp when its normals differ by more, and a sharp line has a corner where it
  /// turns more. A border has a corner where it turns by more than 20 degrees, or by more than this
  /// angle where it is smaller, whatever angle is chosen for sharp edges: at the default of 180,
  /// which makes no edge between triangles sharp, the corners of a plate stay.
  void SetAngle(double degrees) { _sharpAngle = degrees; }

  /// Negative for a mesh that is null, empty, not finite or one-sided, that has an edge of three
  /// triangles or more, and for an edge length that is not positive or would give over a hundred
  /// million triangles. A point where a border passes twice, as where two holes touch, stays one
  /// point of the result. Otherwise each piece of the result, as it is handed back, is checked
  /// against the piece of the input that it stands for by `FindRemeshingFaults`
  /// (platform/meshops/remeshing/RemeshingFaults.h), within an edge length: `S_OK` where none has
  /// a fault, `S_FALSE` (1) where some edge bends by more than 120 degrees where the input does not
  /// turn so within half an edge length, through one edge or several, some triangle faces against
  /// the input or has no area, some piece differs from its own in Euler characteristic or border
  /// loops, some closed piece encloses a volume farther from its own than the bound stated there,
  /// or some piece has under half the area of its own. Either way the result is there, and
  /// `GetFaults` says what was found.
  ///
  /// Each piece of the result faces as its piece of the input once that is wound consistently: a
  /// closed piece out of the matter that it bounds (into a cavity that it walls), an open one, or
  /// a closed one without volume, as the store reads it (see `TriangleStore::OrientationFlag`). The
  /// check above is made in that winding. The remeshing itself follows the input's geometry alone,
  /// so that the stored winding, the order of the faces, the corner that each stores first and the
  /// numbers of the points change nothing of the result but the facing of its open pieces; only
  /// triangles that coincide keep their given order.
  HRESULT Run();
  /// Null unless the last run succeeded.
  VKMRef<VKMIPolyMesh> GetResult() const { return _result; }
  /// What the check of the last successful run found, summed over the pieces; none otherwise.
  const vkm::RemeshingFaults& GetFaults() const { return _faults; }

private:
  const VKMIPolyMesh* _input;
  double _edgeLength = 0.0;
  int _density = 0;
  double _sharpAngle = 180.0;
  VKMRef<VKMIPolyMesh> _result;
  vkm::RemeshingFaults _faults;
};

/// Never null. Only the mesh has an effect.
VKM_EXPORT VKMRef<VKMPGMSmgMesh2TriQuad> VKMPGMSmgCreateMesh2TriQuad(
    VKMSoftwareConfiguration* configuration, const VKMTolerance& tolerance,
    const VKMIPolyMesh* input, int version = -1);
