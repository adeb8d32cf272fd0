#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/VKMList.h"
#include "platform/cloud/VKMCldSetOfPoints.h"
#include "platform/math/VKMMathBox.h"

class VKMCldCell;
class VKMCldPolygon;
class VKMCldScan;
class VKMCldUniCell;

namespace vkm {

class CellList;

/// How an edit changes the points that a cell lists. The default is a mere reordering.
struct ListingChange {
  int number = 0;
  int listed = 0;  ///< Positions gained or lost by that point number.
  int active = 0;  ///< Active ones among them.
  bool isWholesale = false;
};

}  // namespace vkm

using VKMListPtrVKMCldCell = VKMListPtr<VKMCldCell>;

/// What an entity can be asked to load. These are hints: no query depends on them.
enum class VKMCldData { Neighbours, Normals, Projection, ReverseIndex, VertexAccess };

/// A cloud body or a cell: something that lists points of a point set.
///
/// There are two numberings, both from 1 with 0 for none. A **point number** names a point of the
/// point set, and calls that take one end in `ByNumber`. A **position** is a place in one uni-cell,
/// such as a vertex of a mesh, and calls that take one end in `At`.
///
/// A query out of range or on something removed answers false, zeros or an empty list, and a write
/// there is ignored; nothing raises. An edit is seen at once everywhere, so there is no call to
/// update or finish an entity. Const calls fill caches: use a point set from one thread at a time.
class VKM_EXPORT VKMCldGenEntity : public VKMGeometry {
  VKM_DECLARE_GEOMETRY(VKMCldGenEntity, VKMGeometry, 0xd000002)

  /// Null only once the entity has been freed.
  VKMCldSetOfPoints* GetPointSet() const { return _pointSet; }

  // Cells

  /// The cells that pass the type test, in insertion order and each once. The search descends into
  /// a multi-cell that fails the test, so `VKMCldCell::kType` gives the top level. A uni-cell lists
  /// itself, except a mesh without triangles; a multi-cell lists its members.
  VKMListPtrVKMCldCell GetCells(VKMGeometricType type) const;
  /// The same, typed: `body->GetCellsOf<VKMCldVectors>()`.
  template <class Cell>
  std::vector<Cell*> GetCellsOf() const {
    std::vector<Cell*> cells;
    for (VKMCldCell* cell : GetCells(Cell::kType)) cells.push_back(static_cast<Cell*>(cell));
    return cells;
  }
  std::vector<VKMCldUniCell*> GetUniCells() const;
  /// Sub-polygons are among them.
  std::vector<VKMCldPolygon*> GetMeshes() const;
  std::vector<VKMCldScan*> GetScans() const;

  // The points that the entity lists

  /// For a uni-cell the highest position, holes included. For a body or a multi-cell the number of
  /// different points that its cells list, which is no bound for point numbers.
  virtual int GetPointCount() const = 0;
  virtual int GetActivePointCount() const = 0;

  /// A uni-cell gives one for each position that is no hole. A body or a multi-cell gives each
  /// point once, in cell and position order.
  virtual std::vector<int> GetPointNumbers() const = 0;
  virtual std::vector<int> GetActivePointNumbers() const = 0;
  virtual std::vector<int> GetInactivePointNumbers() const = 0;
  /// In step with `GetPointNumbers` and `GetActivePointNumbers`.
  std::vector<VKMMathPoint> GetPoints() const { return GetPointsByNumber(GetPointNumbers()); }
  std::vector<VKMMathPoint> GetActivePoints() const {
    return GetPointsByNumber(GetActivePointNumbers());
  }

  /// Both take constant time. A point is active in a body when it is in one of its cells.
  virtual bool IsListedByNumber(int number) const = 0;
  virtual bool IsActiveByNumber(int number) const = 0;

  /// Empty when there is no such point. Constant time between edits.
  VKMMathBox GetBoundingBox() const override;
  VKMMathBox GetActiveBoundingBox() const;

  // Any point of the point set, listed or not

  VKMMathPoint GetPointByNumber(int number) const {
    return _pointSet ? _pointSet->GetPoint(number) : VKMMathPoint();
  }
  void SetPointByNumber(int number, const VKMMathPoint& point);
  std::vector<VKMMathPoint> GetPointsByNumber(std::span<const int> numbers) const;
  /// Three floats or doubles for each number.
  template <std::floating_point Real>
  std::vector<Real> GetCoordinatesByNumber(std::span<const int> numbers) const {
    std::vector<Real> xyz(3 * numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      GetPointByNumber(numbers[i]).CopyTo(&xyz[3 * i]);
    }
    return xyz;
  }

  /// The point set keeps statuses and links, so all entities on it see the same.
  int GetStatusByNumber(int number) const { return _pointSet ? _pointSet->GetStatus(number) : 0; }
  void SetStatusByNumber(int number, int status);
  int GetLinkByNumber(int number) const { return _pointSet ? _pointSet->GetLink(number) : 0; }
  void SetLinkByNumber(int number, int link);
  /// Both cover the points that the entity lists.
  void ResetStatuses(int status = 0);
  void ResetLinks();

  // Hints: the two calls only set what `IsLoaded` answers, and need not balance.

  void Load(VKMCldData data) { _loaded |= Bit(data); }
  void Unload(VKMCldData data) { _loaded &= ~Bit(data); }
  bool IsLoaded(VKMCldData data) const { return (_loaded & Bit(data)) != 0; }

protected:
  /// Tells the states of the entity's points apart, for caches.
  struct Revision {
    std::uint64_t edits = 0;
    std::uint64_t moves = 0;
    friend bool operator==(const Revision&, const Revision&) = default;
  };

  explicit VKMCldGenEntity(VKMCldSetOfPoints& pointSet);
  void FreeContents() override;

  Revision GetRevision() const { return {_edits, _pointSet ? _pointSet->GetMoveCount() : 0}; }
  /// Every edit of the listed points ends here.
  virtual void Changed(const vkm::ListingChange& change);
  void ReplacePointSet(VKMCldSetOfPoints& pointSet);

private:
  friend class vkm::CellList;

  struct CachedBox {
    VKMMathBox box;
    std::optional<Revision> revision;
  };

  static unsigned Bit(VKMCldData data) { return 1U << static_cast<int>(data); }
  /// Appends what `GetCells` lists, repeats included.
  virtual void CollectCells(VKMGeometricType type, VKMListPtrVKMCldCell& cells) const = 0;
  const VKMMathBox& GetBox(CachedBox& cache, bool activeOnly) const;

  VKMCldSetOfPoints* _pointSet;
  std::uint64_t _edits = 0;
  unsigned _loaded = 0;
  mutable CachedBox _box;
  mutable CachedBox _activeBox;
};
