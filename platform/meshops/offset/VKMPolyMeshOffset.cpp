/*
 * Builds the surface at a given distance from a mesh, on both sides of it or on one, and puts it
 * in place of the output's contents. Compute welds the input into a copy, checks the numbers,
 * chooses the side and hands over to Offsetter. That samples an OffsetField, whose zeros are the
 * wanted surface, in voxels near those zeros, and returns the contour. One-sided work needs
 * FaceOutwards before Offset, because the sign of the distance comes from the normals. The input
 * is read in full before the output changes, and a refusal leaves the output as it was.
 */
#include "platform/meshops/offset/VKMPolyMeshOffset.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "platform/math/BoxTree.h"
#include "platform/math/PrincipalAxes.h"
#include "platform/meshops/boolean/MeshOrientation.h"
#include "platform/meshops/internal/MeshExchange.h"
#include "platform/meshops/offset/VKMHWBProgressBar.h"
#include "platform/meshops/offset/internal/BandContour.h"
#include "platform/poly/VKMPolyMeshImpl.h"

namespace vkm {
namespace {

constexpr int kOneVoxelLevel = 4;
constexpr int kComplete = 100;

/// The longest side of the box that holds the finite vertices along their principal axes, which a
/// turn or a move of the mesh leaves as it is.
double LongestOwnSide(const VKMIPolyMesh& input) {
  std::vector<VKMMathPoint> points;
  for (const int vertex : input.GetVertices()) {
    const VKMMathPoint point = input.GetVertexPosition(vertex);
    if (point.IsFinite()) points.push_back(point);
  }
  return SidesAlongPrincipalAxes(points)[0];
}

// Each level halves the voxel, and at level 4 it is as long as the extent. A side of 10 with an
// offset of -1 has an extent of 12, so level 6 gives 12 / 4 = 3.
double VoxelSizeOfLevel(const VKMIPolyMesh& input, double offset, int level) {
  const double extent = LongestOwnSide(input) + 2 * std::abs(offset);
  return extent * std::exp2(kOneVoxelLevel - static_cast<double>(level));
}

// The values are used as factors on the signed distance, so they must stay -1 and 1.
enum Side { kBehind = -1, kBothSides = 0, kInFront = 1 };

/// The distance to a surface, less the offset. With a side, the distance is negative on the other.
class OffsetField final : public BandField {
public:
  OffsetField(const TriangleStore& surface, double offset, Side side)
      : _surface(surface), _tree(surface.Tree()), _offset(offset), _side(side) {}

  // Moving by `reach` changes the distance by no more than that, so a zero can be near only when
  // the distance here is within `reach` of the offset: from 4 to 6 for an offset of 5 and a reach
  // of 1. The side is ignored, which may let through points on the wrong side but loses none on
  // the right one.
  bool MayVanishNear(const VKMMathPoint& point, double reach) const override {
    const auto hit = _tree.Nearest(point, _offset + reach);
    return hit && std::sqrt(hit->squareDistance) >= _offset - reach;
  }

  double Value(const VKMMathPoint& point) const override {
    // Behind the surface at a depth of 3 the signed distance is -3; with kBehind and an offset of
    // 2 the value is 3 - 2 = 1, which is beyond the offset as it would be in front.
    if (_side != kBothSides) return SignedDistance(point) * static_cast<int>(_side) - _offset;
    const auto hit = _tree.Nearest(point);
    return hit ? std::sqrt(hit->squareDistance) - _offset : VKMMathInfinite;
  }

  /// The angle-weighted normal tells the side at edges and vertices too (Baerentzen and Aanaes).
  double SignedDistance(const VKMMathPoint& point) const {
    const auto nearest = _surface.NearestLocation(point);
    if (!nearest) return VKMMathInfinite;
    return std::copysign(nearest->distance, Dot(point - nearest->point, NormalAt(*nearest)));
  }

private:
  VKMMathVector NormalAt(const MeshLocation& location) const {
    const auto [first, second] = location.vertices;
    if (location.kind == MeshLocation::Kind::Vertex) return _surface.VertexNormal(first);
    if (location.kind == MeshLocation::Kind::Edge) return _surface.EdgeNormal(first, second);
    return _surface.TriangleNormal(location.triangle);
  }

  const TriangleStore& _surface;
  const BoxTree& _tree;
  double _offset;
  Side _side;
};

/// Offsets of one surface by one distance, all wound away from it.
class Offsetter {
public:
  // The distance is not negative: the box grows by it to hold the offset surface, and the side
  // carries the direction.
  Offsetter(const IndexedMesh& surface, double distance, double voxelSize, VKMHWBProgressBar* bar)
      : _surface(MakePolyMesh(surface)),
        _box(VKMMathBox(surface.points).Inflated(distance)),
        _distance(distance),
        _voxelSize(voxelSize),
        _bar(bar) {}

  /// Turns the closed pieces to face out of their matter, so that one side is the outside or the
  /// inside however the triangles are wound. False for a surface that has no sides to take.
  bool FaceOutwards() {
    // A surface without triangles passes, so that an empty mesh is not refused as one that cannot
    // be oriented.
    return _surface->GetNbTriangles() == 0 || OrientOutwards(_surface->Store());
  }

  IndexedMesh Offset(Side side) {
    // The unsigned distance needs no orientation, but a thinner slab slips between the samples.
    if (_distance >= _voxelSize) {
      IndexedMesh shell = Contour(kBothSides, 0, kComplete);
      return side == kBothSides ? std::move(shell) : OnSide(std::move(shell), side);
    }
    // This field is negative through the whole of the other side, so it has no thin slab to miss.
    // With a distance of 0.4 and voxels of 1, the slab of the unsigned distance would be just 0.8
    // thick.
    if (side != kBothSides) return Contour(side, 0, kComplete);

    IndexedMesh sheets = Contour(kInFront, 0, kComplete / 2);
    const IndexedMesh back = Contour(kBehind, kComplete / 2, kComplete);
    // The indices of the back sheet start from 0 again. After 100 points in front, its triangle 0,
    // 1, 2 becomes 100, 101, 102.
    const int shift = static_cast<int>(sheets.points.size());
    sheets.points.insert(sheets.points.end(), back.points.begin(), back.points.end());
    for (const auto& [a, b, c] : back.triangles) {
      sheets.triangles.push_back({a + shift, b + shift, c + shift});
    }
    return sheets;
  }

private:
  IndexedMesh Contour(Side side, int fromPercent, int toPercent) {
    const OffsetField field(_surface->Store(), _distance, side);
    return ContourInBand(field, _box, _voxelSize, [&](double fraction) {
      const int percent = static_cast<int>(std::lerp(fromPercent, toPercent, fraction));
      // Values that do not rise are dropped, also between the two sheets, which share `_percent`.
      // Halfway through the second sheet the value is 75. The 100 is held back for Compute, which
      // sends it once the output is written.
      if (!_bar || percent <= _percent || percent >= kComplete) return;
      _percent = percent;
      _bar->SetProgress(percent);
    });
  }

  /// The triangles with most of their corners on that side.
  IndexedMesh OnSide(IndexedMesh shell, Side side) const {
    const OffsetField field(_surface->Store(), _distance, side);
    std::vector<bool> isOnSide;
    for (const VKMMathPoint& point : shell.points) {
      // A distance of 0 counts as behind, so each point has one side.
      isOnSide.push_back((field.SignedDistance(point) > 0) == (side == kInFront));
    }
    std::erase_if(shell.triangles, [&](const TriangleCorners& corners) {
      // Of three corners at least two are on the same side, so a triangle of the shell belongs to
      // exactly one of the two sides, and none is lost or taken twice.
      return std::ranges::count_if(corners, [&](int corner) { return isOnSide[corner]; }) < 2;
    });
    return OnUsedPoints(shell.points, std::move(shell.triangles));
  }

  VKMRef<VKMIPolyMesh> _surface;
  VKMMathBox _box;
  double _distance;
  double _voxelSize;
  VKMHWBProgressBar* _bar;
  int _percent = -1;
};

}  // namespace
}  // namespace vkm

VKMPolyMeshOffset::VKMPolyMeshOffset(const VKMIPolyMesh& input, VKMIPolyMesh& output, double offset,
                                     double voxelSize)
    : _input(input), _output(output), _offset(offset), _voxelSize(voxelSize) {}

HRESULT VKMPolyMeshOffset::GetLevel(int& level) const {
  // One past the finest level stands for a voxel that is too fine, not positive or NaN, and
  // Compute refuses it.
  level = kFinestLevel + 1;
  if (!(_voxelSize > 0)) return S_OK;
  // Finds the coarsest level whose voxels are no larger than the given ones, but not below 0. If
  // the finest level is 15 with voxels of 1, a size of 5 passes 1, 2 and 4 and ends at level 13.
  // Equality has to pass, so that a size made from a level gives that level back.
  for (double size = vkm::VoxelSizeOfLevel(_input, _offset, kFinestLevel);
       level > 0 && size <= _voxelSize; size *= 2) {
    --level;
  }
  return S_OK;
}

HRESULT VKMPolyMeshOffset::GetVoxelSize(double& size) const {
  if (!(_voxelSize > 0) || !std::isfinite(_voxelSize)) return E_FAIL;
  size = _voxelSize;
  return S_OK;
}

HRESULT VKMPolyMeshOffset::Run() {
  try {
    // Refusals come back as codes; running out of memory is the one exception that is turned into
    // a code here, and others go on to the caller.
    _error = Compute();
  } catch (const std::bad_alloc&) {
    _error = VKMFuzError::OutOfMemory;
  }
  return _error == VKMFuzError::NoError ? S_OK : E_FAIL;
}

VKMFuzError::ErrorCode VKMPolyMeshOffset::Compute() {
  using namespace vkm;
  const std::optional<IndexedMesh> surface = WeldedSurface(_input);
  if (!surface || !(std::abs(_offset) < VKMMathInfinite)) return VKMFuzError::InvalidInput;
  int level = 0;
  GetLevel(level);
  // An infinite size ends at level 0 in GetLevel, so it needs a test of its own.
  if (level > kFinestLevel || _voxelSize >= VKMMathInfinite) return VKMFuzError::VoxelSizeRefused;

  Side side = kBothSides;
  // Along the normals, an offset of 3 lies in front and -3 behind; against them it is the other
  // way round.
  if (_isOneSided) side = _isAlongNormals == (_offset >= 0) ? kInFront : kBehind;
  // The welded surface is the offsetter's own copy: turning it leaves the input's winding alone.
  Offsetter offsetter(*surface, std::abs(_offset), _voxelSize, _progressBar);
  if (side != kBothSides && !offsetter.FaceOutwards()) return VKMFuzError::InvalidInput;
  IndexedMesh result = offsetter.Offset(side);
  // The contour is wound away from the surface, which behind it means into the matter. Reversed,
  // it faces the same way as the surface it came from.
  if (side == kBehind) {
    for (TriangleCorners& corners : result.triangles) corners = Reversed(corners);
  }
  ReplaceContents(_output, result);
  if (_progressBar) _progressBar->SetProgress(kComplete);
  return VKMFuzError::NoError;
}

std::unique_ptr<VKMPolyMeshOffset> VKMCreateVKMPolyMeshOffset(VKMSoftwareConfiguration*,
                                                              const VKMTolerance&,
                                                              const VKMIPolyMesh& input,
                                                              VKMIPolyMesh& output, double offset,
                                                              double voxelSize) {
  return std::make_unique<VKMPolyMeshOffset>(input, output, offset, voxelSize);
}

// The type of the last argument selects the overload: 8 is a level, 8.0 a voxel size. The level is
// turned into a size at once, from the input as it is now, so later changes to the mesh do not
// alter that size.
std::unique_ptr<VKMPolyMeshOffset> VKMCreateVKMPolyMeshOffset(VKMSoftwareConfiguration*,
                                                              const VKMTolerance&,
                                                              const VKMIPolyMesh& input,
                                                              VKMIPolyMesh& output, double offset,
                                                              int level) {
  return std::make_unique<VKMPolyMeshOffset>(input, output, offset,
                                             vkm::VoxelSizeOfLevel(input, offset, level));
}
