#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/cloud/VKMCldCell.h"

namespace vkm {

/// The cells of a body or of a multi-cell, and the points that they list between them.
class VKM_EXPORT CellList {
public:
  enum class Points { All, Active, Inactive };

  explicit CellList(VKMCldGenEntity& owner);
  ~CellList();
  CellList(const CellList&) = delete;
  CellList& operator=(const CellList&) = delete;

  const std::vector<VKMCldCell*>& Cells() const { return _cells; }
  bool Add(VKMCldCell* cell);
  bool Remove(VKMCldCell* cell);
  /// Lets go of all cells, for an owner whose uses end anyway.
  void Clear();
  void Collect(VKMGeometricType type, VKMListPtrVKMCldCell& cells) const;
  /// Takes the cells to another point set and out of their other holders.
  void MoveCellsTo(VKMCldSetOfPoints& target, std::unordered_map<int, int>& copies);

  int PointCount() const;
  int ActivePointCount() const;
  bool IsListed(int number) const;
  bool IsActive(int number) const;
  std::vector<int> PointNumbers(Points which) const;

  void CellChanged(const ListingChange& change);

private:
  class Tally;

  const Tally& GetTally() const;
  void MoveCell(VKMCldCell& cell, VKMCldSetOfPoints& target, std::unordered_map<int, int>& copies);
  std::vector<const VKMCldUniCell*> UniCellsWithRepeats() const;

  VKMCldGenEntity& _owner;
  std::vector<VKMCldCell*> _cells;
  mutable std::unique_ptr<Tally> _tally;
};

/// What bodies and multi-cells share: their points are those of their cells, which they use.
template <class Entity>
class VKM_EXPORT CellHolder : public Entity {
public:
  /// The cells held directly.
  int GetCellCount() const { return static_cast<int>(_list.Cells().size()); }
  /// From 1; null out of range.
  VKMCldCell* GetCell(int rank) const {
    return rank >= 1 && rank <= GetCellCount() ? _list.Cells()[rank - 1] : nullptr;
  }
  /// Only detaches the cell, which stays in the factory. False when it is not held directly.
  bool RemoveCell(VKMCldCell* cell) { return _list.Remove(cell); }

  int GetPointCount() const final { return _list.PointCount(); }
  int GetActivePointCount() const final { return _list.ActivePointCount(); }
  std::vector<int> GetPointNumbers() const final {
    return _list.PointNumbers(CellList::Points::All);
  }
  std::vector<int> GetActivePointNumbers() const final {
    return _list.PointNumbers(CellList::Points::Active);
  }
  std::vector<int> GetInactivePointNumbers() const final {
    return _list.PointNumbers(CellList::Points::Inactive);
  }
  bool IsListedByNumber(int number) const final { return _list.IsListed(number); }
  bool IsActiveByNumber(int number) const final { return _list.IsActive(number); }

protected:
  explicit CellHolder(VKMCldSetOfPoints& pointSet) : Entity(pointSet) {}

  void FreeContents() override {
    _list.Clear();
    Entity::FreeContents();
  }

  CellList _list{*this};

private:
  void CollectCells(VKMGeometricType type, VKMListPtrVKMCldCell& cells) const final {
    _list.Collect(type, cells);
  }
};

}  // namespace vkm
