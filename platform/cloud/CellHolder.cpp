/*
 * Keeps the cells of a body or multi-cell and answers which points they list and which of those
 * are active. `Add` and `Remove` keep two records in step: the list's cells and each cell's
 * holders. Counts come from a `Tally` that is built at the first question, adjusted by single
 * changes and dropped after wholesale ones. `CellChanged` then passes the change on to the owner.
 */
#include "platform/cloud/CellHolder.h"

#include <algorithm>
#include <utility>

#include "platform/cloud/VKMCldUniCell.h"

namespace vkm {

/// How many positions list each point, and how many of them are active.
class CellList::Tally {
public:
  struct Counts {
    int listed = 0;
    int active = 0;
    friend bool operator==(const Counts&, const Counts&) = default;
  };

  Counts Of(int number) const { return _counts.Get(number); }
  /// The number of points that are listed, and that are active.
  Counts Totals() const { return _totals; }

  void Apply(const ListingChange& change) {
    if (change.number == 0) return;
    const Counts before = Of(change.number);
    const Counts after{before.listed + change.listed, before.active + change.active};
    _counts.Set(change.number, after);
    // Totals count points, not positions, so they move only when a count leaves or reaches zero: a
    // point listed at two positions adds 1 once, and takes it away when the second listing goes.
    _totals.listed += (after.listed > 0) - (before.listed > 0);
    _totals.active += (after.active > 0) - (before.active > 0);
  }

private:
  SlotTable<Counts> _counts;
  Counts _totals;
};

CellList::CellList(VKMCldGenEntity& owner) : _owner(owner) {}

CellList::~CellList() = default;

bool CellList::Add(VKMCldCell* cell) {
  VKMCldSetOfPoints* const points = _owner.GetPointSet();
  if (!points || !cell || !cell->GetPointSet() || cell->GetFactory() != _owner.GetFactory()) {
    return false;
  }
  if (std::ranges::count(cell->_holders, this) > 0) return true;

  // First, so that a cell whose removal waits for its old holders does not go when it leaves them.
  _owner.Use(cell);
  if (cell->GetPointSet() != points) {
    VKMCldCell::PointCopies copies;
    MoveCell(*cell, *points, copies);
  }
  _cells.push_back(cell);
  cell->_holders.push_back(this);
  CellChanged({.isWholesale = true});
  return true;
}

bool CellList::Remove(VKMCldCell* cell) {
  if (std::erase(_cells, cell) == 0) return false;
  std::erase(cell->_holders, this);
  CellChanged({.isWholesale = true});
  // Comes last, because the cell may go once it is no longer used.
  _owner.StopUsing(cell);
  return true;
}

void CellList::Clear() {
  for (VKMCldCell* cell : std::exchange(_cells, {})) std::erase(cell->_holders, this);
  CellChanged({.isWholesale = true});
}

void CellList::MoveCell(VKMCldCell& cell, VKMCldSetOfPoints& target,
                        VKMCldCell::PointCopies& copies) {
  // Loops over a copy, since `Remove` erases from `_holders`. This list keeps the cell:
  // `MoveCellsTo` is iterating over `_cells`, which must not change meanwhile.
  for (CellList* holder : std::vector(cell._holders)) {
    if (holder != this) holder->Remove(&cell);
  }
  cell.CopyPointsTo(target, copies);
  cell.ReplacePointSet(target);
}

void CellList::MoveCellsTo(VKMCldSetOfPoints& target, VKMCldCell::PointCopies& copies) {
  for (VKMCldCell* cell : _cells) MoveCell(*cell, target, copies);
}

void CellList::CellChanged(const ListingChange& change) {
  if (change.isWholesale) _tally.reset();
  // Without a tally there is nothing to adjust; the next question counts afresh.
  if (_tally) _tally->Apply(change);
  _owner.Changed(change);
}

void CellList::Collect(VKMGeometricType type, VKMListPtrVKMCldCell& cells) const {
  for (VKMCldCell* cell : _cells) {
    // A matching cell is taken whole and not searched further; any other is asked for the cells
    // inside it.
    if (cell->IsATypeOf(type)) {
      cells.Append(cell);
    } else {
      static_cast<const VKMCldGenEntity*>(cell)->CollectCells(type, cells);
    }
  }
}

/// A cell held both directly and through a set comes twice, as its changes do.
std::vector<const VKMCldUniCell*> CellList::UniCellsWithRepeats() const {
  VKMListPtrVKMCldCell cells;
  Collect(VKMCldUniCell::kType, cells);
  std::vector<const VKMCldUniCell*> uniCells;
  for (const VKMCldCell* cell : cells) uniCells.push_back(static_cast<const VKMCldUniCell*>(cell));
  return uniCells;
}

const CellList::Tally& CellList::GetTally() const {
  if (_tally) return *_tally;
  _tally = std::make_unique<Tally>();
  for (const VKMCldUniCell* cell : UniCellsWithRepeats()) {
    for (int position = 1; position <= cell->GetPointCount(); ++position) {
      // Each position is replayed as a change of one listing, so that later changes add to the
      // same sums.
      _tally->Apply({cell->GetPointNumberAt(position), 1, cell->IsActiveAt(position)});
    }
  }
  return *_tally;
}

int CellList::PointCount() const { return GetTally().Totals().listed; }

int CellList::ActivePointCount() const { return GetTally().Totals().active; }

bool CellList::IsListed(int number) const { return GetTally().Of(number).listed > 0; }

bool CellList::IsActive(int number) const { return GetTally().Of(number).active > 0; }

std::vector<int> CellList::PointNumbers(Points which) const {
  // Also covers an owner without a point set, for which `Add` accepts no cell; the next lines need
  // the set.
  if (_cells.empty()) return {};
  std::vector<int> numbers;
  std::vector<bool> isSeen(_owner.GetPointSet()->GetSize() + 1);
  for (const VKMCldUniCell* cell : UniCellsWithRepeats()) {
    for (const int number : cell->GetPointNumbers()) {
      if (isSeen[number]) continue;
      isSeen[number] = true;
      // Activity is judged over all positions: a point that is inactive in one cell and active in
      // another comes with the active ones, not with the inactive.
      if (which == Points::All || IsActive(number) == (which == Points::Active)) {
        numbers.push_back(number);
      }
    }
  }
  return numbers;
}

}  // namespace vkm
