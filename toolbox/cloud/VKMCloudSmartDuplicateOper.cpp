/*
 * Duplicates a cloud body, keeping the points whose status equals a criterium. Run creates the new
 * body and passes the source cells through DuplicateUniCell, directly or as members of a set. A
 * table indexed by position first tells which points stay; the copying step returns a second table
 * with their new positions, by which the survey marks find their points. With kShareWholeCells, a
 * cell that loses no point goes into the result itself, so both bodies then hold the same cell.
 */
#include "VKMCloudSmartDuplicateOper.h"

#include <algorithm>

#include "VKMCldSegmentAttr.h"
#include "VKMCldSurveyPntAttr.h"
#include "VKMCldTopServices.h"
#include "platform/cloud/CloudModel.h"
#include "platform/cloud/VKMCldCellAttributes.h"
#include "toolbox/cloud/CellCopy.h"

namespace {

// Entry p holds the number of the point at position p, or 0 when that point is dropped. Positions
// start at 1, so entry 0 stays 0. With criterium 0, three points of statuses 0, 2 and 0 leave
// entries 1 and 3 filled.
vkm::PositionTable KeptNumbers(const VKMCldUniCell& cell, unsigned int criterium) {
  vkm::PositionTable numbers(cell.GetPointCount() + 1);
  for (const int position : cell.GetPositions()) {
    const int number = cell.GetPointNumberAt(position);
    const auto status = static_cast<unsigned int>(cell.GetStatusByNumber(number));
    if (status == criterium) numbers[position] = number;
  }
  return numbers;
}

// Points are dropped from a full copy in place, so a kept point has the same position in both
// grids and maps to itself.
vkm::CellCopy DuplicateGrid(const VKMCldGrid& source, const vkm::PositionTable& keptNumbers) {
  VKMCldGrid* const grid = source.GetFactory()->CreateCldGrid(&source);
  grid->CopyFrom(source);
  vkm::CellCopy copy{grid, vkm::PositionTable(keptNumbers.size())};
  for (const int position : source.GetPositions()) {
    if (keptNumbers[position] != 0) {
      copy.newPositions[position] = position;
    } else {
      grid->RemovePointAt(position);
    }
  }
  return copy;
}

/// Dropped points renumber the copy, so each mark follows its point to the new position.
void CarrySurveyMarks(const VKMCldUniCell& source, const vkm::CellCopy& copy) {
  const auto* const marks = source.GetAttribute<VKMCldSurveyPntAttr>();
  if (!marks) return;
  VKMCldPointAttributes* const carried = marks->CreateOfSameType();
  copy.cell->PutAttribute(carried);
  carried->SetNbAttributes(copy.cell->GetPointCount());
  for (int position = 1; position <= source.GetPointCount(); ++position) {
    const int newPosition = copy.newPositions[position];
    if (newPosition != 0) carried->CopyAttribute(marks, position, newPosition);
  }
}

void CarryCellAttributes(VKMCldCell& source, VKMCldCell& copy) {
  VKMCldCellAttributes::DuplicateCellAttributes(&source, &copy);
  VKMCldSegmentAttr::DuplicateSegmentAttr(&source, &copy);
}

}  // namespace

VKMCloudSmartDuplicateOper::VKMCloudSmartDuplicateOper(const VKMCldBody* body,
                                                       unsigned int criterium)
    : _factory(VKMCldTopServices::GetHWBContainer(body)), _body(body), _criterium(criterium) {}

VKMCloudSmartDuplicateOper::~VKMCloudSmartDuplicateOper() = default;

unsigned char VKMCloudSmartDuplicateOper::Run() {
  _result = _factory ? _factory->CreateCldBody(_body) : nullptr;
  if (!_result) return false;
  for (VKMCldCell* cell : _body->GetCells(VKMCldCell::kType)) {
    auto* const uniCell = dynamic_cast<VKMCldUniCell*>(cell);
    _result->AddCell(uniCell ? DuplicateUniCell(*uniCell)
                             : DuplicateMultiCell(static_cast<VKMCldMultiCell&>(*cell)));
  }
  return true;
}

VKMCldCell* VKMCloudSmartDuplicateOper::DuplicateUniCell(VKMCldUniCell& cell) const {
  const vkm::PositionTable keptNumbers = KeptNumbers(cell, _criterium);
  const auto keptCount = std::ranges::count_if(keptNumbers, [](int number) { return number != 0; });
  // Tested before the empty case: a cell without points keeps 0 of 0, so kShareWholeCells shares
  // it, while kCopyAllCells goes on to drop it.
  if (keptCount == cell.GetPointCount() && _type == kShareWholeCells) return &cell;
  if (keptCount == 0) return nullptr;

  const auto* const grid = dynamic_cast<VKMCldGrid*>(&cell);
  const vkm::CellCopy copy =
      grid ? DuplicateGrid(*grid, keptNumbers) : vkm::CopyListedPoints(cell, *_body, keptNumbers);
  if (!copy.cell) return nullptr;
  // The cast back relies on the copying step giving a scan for a scan.
  if (const auto* scan = dynamic_cast<VKMCldScan*>(&cell)) {
    static_cast<VKMCldScan*>(copy.cell)->SetPlane(scan->GetPlane());
  }
  CarryCellAttributes(cell, *copy.cell);
  CarrySurveyMarks(cell, copy);
  return copy.cell;
}

// A set is rebuilt only when a member was copied or dropped; otherwise the set itself is returned.
// A rebuilt set may mix new members with ones shared with the source.
VKMCldCell* VKMCloudSmartDuplicateOper::DuplicateMultiCell(VKMCldMultiCell& cell) const {
  std::vector<VKMCldUniCell*> members;
  bool isChanged = false;
  for (VKMCldUniCell* member : cell.GetUniCells()) {
    VKMCldCell* const duplicate = DuplicateUniCell(*member);
    if (duplicate) members.push_back(static_cast<VKMCldUniCell*>(duplicate));
    // A dropped member is null here, which differs from `member` and so counts as a change too.
    isChanged = isChanged || duplicate != member;
  }
  if (!isChanged) return &cell;

  VKMCldMultiCell* const copy = vkm::MakeSetLike(cell, *_body, members);
  if (!copy) return nullptr;
  CarryCellAttributes(cell, *copy);
  VKMCldSurveyPntAttr::DuplicateAttributes(&cell, copy);
  return copy;
}
