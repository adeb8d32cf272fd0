// The detectors that flood a mesh across its edges.

#include "toolbox/defects/Zones.h"

#include <algorithm>
#include <vector>

#include "VKMCldMeshCleanerOpr.h"
#include "toolbox/defects/UsableTriangles.h"
#include "toolbox/mesh/TriangleFlood.h"

namespace {

/// Grows regions of usable triangles, breadth first. A triangle joins at most one region.
class Flood {
public:
  // Triangle numbers start at 1, so the marks get one slot more than there are triangles and can
  // be indexed by number directly.
  Flood(const VKMCldPolygon& mesh, bool onlyActive)
      : _mesh(mesh), _usable(mesh, onlyActive), _isTaken(mesh.GetTriangleCount() + 1) {}

  bool IsFree(int triangle) const { return _usable.Contains(triangle) && !_isTaken[triangle]; }

  /// The seed and the free triangles that `accepts` lets in; nothing when the seed is not free. The
  /// list is valid until the next call.
  template <class Accepts>
  const std::vector<int>& Grow(int seed, const Accepts& accepts) {
    _region.clear();
    if (!IsFree(seed)) return _region;
    // The seed has to be marked before the flood starts, or a neighbour would find it free and
    // take it in a second time.
    _isTaken[seed] = true;
    _region = vkm::FloodTriangles(_mesh, seed, [&](int triangle) {
      // `accepts` is asked about free triangles only, which lets `GetOrientedZones` collect seeds
      // inside it. A refused triangle stays unmarked, so a later region can still claim it.
      if (!IsFree(triangle) || !accepts(triangle)) return false;
      // Marking at the moment of acceptance makes a triangle that is reached again over another
      // edge count as taken.
      _isTaken[triangle] = true;
      return true;
    });
    return _region;
  }

private:
  const VKMCldPolygon& _mesh;
  vkm::UsableTriangles _usable;
  std::vector<bool> _isTaken;
  std::vector<int> _region;
};

constexpr auto kAnyTriangle = [](int) { return true; };

// Adds to what `out` already holds and returns the size of this region alone. A seed that is not
// usable adds nothing and gives 0.
template <class Accepts>
int AppendRegion(const VKMCldPolygon& mesh, int seed, bool onlyActive, const Accepts& accepts,
                 VKMHWBBuckets<int>& out) {
  Flood flood(mesh, onlyActive);
  const std::vector<int>& region = flood.Grow(seed, accepts);
  for (const int triangle : region) out.Add(triangle);
  return static_cast<int>(region.size());
}

// The region must not be empty, because its front is read. The key packs two values: component 3
// gives 6 without the flag and 7 with it, so half the key is the component and the lowest bit is
// the flag.
VKMCldMeshCleanerOpr::Zone ZoneOf(const std::vector<int>& region, int component, bool flag) {
  return {.Key = 2 * component + flag,
          .NbTriangles = static_cast<int>(region.size()),
          .FirstTriangle = region.front()};
}

}  // namespace

std::vector<std::vector<int>> vkm::TrianglesOfZones(const VKMCldPolygon& mesh, bool onlyActive) {
  Flood flood(mesh, onlyActive);
  std::vector<std::vector<int>> zones;
  for (int seed = 1; seed <= mesh.GetTriangleCount(); ++seed) {
    // Seeds are tried in rising order, so the zones come sorted by their lowest triangle. The
    // region is copied here, which is needed because the next `Grow` clears it.
    if (flood.IsFree(seed)) zones.push_back(flood.Grow(seed, kAnyTriangle));
  }
  return zones;
}

int VKMCldMeshCleanerOpr::GetConnectedTriangles(VKMCldPolygon* mesh, int seed,
                                                VKMHWBBucketsOfInt& out, unsigned char onlyActive) {
  return mesh ? AppendRegion(*mesh, seed, onlyActive, kAnyTriangle, out) : 0;
}

int VKMCldMeshCleanerOpr::GetConnectedTriangles(VKMCldPolygon* mesh, int seed, double cosLimit,
                                                VKMHWBBucketsOfInt& out, unsigned char onlyActive) {
  if (!mesh) return 0;
  const VKMMathVector axis = mesh->GetTriangleNormal(seed);
  // Normals are compared with the seed's and not with the neighbour's, so a gently curving surface
  // cannot lead the region ever further away. A limit of 0.9 keeps triangles within about 26
  // degrees of the seed; a limit of 1 leaves the seed alone.
  const auto isInCone = [&](int triangle) {
    // Rounding can lift the cosine of equal normals above 1.
    return std::min(Dot(axis, mesh->GetTriangleNormal(triangle)), 1.0) > cosLimit;
  };
  return AppendRegion(*mesh, seed, onlyActive, isInCone, out);
}

int VKMCldMeshCleanerOpr::GetOrientedTriangles(VKMCldPolygon* mesh, int seed,
                                               VKMHWBBucketsOfInt& out, unsigned char onlyActive) {
  if (!mesh) return 0;
  const bool flag = mesh->GetOrientationFlag(seed);
  const auto hasFlag = [&](int triangle) { return mesh->GetOrientationFlag(triangle) == flag; };
  return AppendRegion(*mesh, seed, onlyActive, hasFlag, out);
}

int VKMCldMeshCleanerOpr::GetConnectedZones(VKMCldPolygon* mesh, VKMHWBBucketsOfZones& out,
                                            unsigned char onlyActive) {
  if (!mesh) return 0;
  int component = 0;
  for (const std::vector<int>& region : vkm::TrianglesOfZones(*mesh, onlyActive)) {
    out.Add(ZoneOf(region, ++component, false));
  }
  return component;
}

// Splits each component into zones of equal orientation flag. In a strip 1-2-3 with flags 0, 1, 0,
// triangle 1 turns down 2, and 2 then turns down 3. That gives three zones with keys 2, 3 and 2,
// so zones of one component can share a key.
int VKMCldMeshCleanerOpr::GetOrientedZones(VKMCldPolygon* mesh, VKMHWBBucketsOfZones& out,
                                           unsigned char onlyActive) {
  if (!mesh) return 0;
  const int countBefore = out.NbItems();
  Flood flood(*mesh, onlyActive);
  int component = 0;
  for (int first = 1; first <= mesh->GetTriangleCount(); ++first) {
    if (!flood.IsFree(first)) continue;
    ++component;
    // What a zone turns down at its border seeds the next zones of the same component.
    std::vector<int> seeds{first};
    // The loop goes by index and copies the seed, because `hasFlag` appends to `seeds` while a
    // zone grows and may move its storage.
    for (std::size_t next = 0; next < seeds.size(); ++next) {
      const int seed = seeds[next];
      // Several neighbours can turn down the same triangle, and an earlier zone from this list may
      // have absorbed it since.
      if (!flood.IsFree(seed)) continue;
      const bool flag = mesh->GetOrientationFlag(seed);
      const auto hasFlag = [&](int triangle) {
        if (mesh->GetOrientationFlag(triangle) == flag) return true;
        seeds.push_back(triangle);
        return false;
      };
      out.Add(ZoneOf(flood.Grow(seed, hasFlag), component, flag));
    }
  }
  return out.NbItems() - countBefore;
}
