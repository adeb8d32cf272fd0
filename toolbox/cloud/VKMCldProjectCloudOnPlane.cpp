/*
 * Projects the active points of a cell or body on a plane, in a copy, so that the source keeps its
 * coordinates. SetObjectToProject builds the copy at once and links its point numbers with those
 * of the source in both directions. Run follows the links back and reads the source coordinates,
 * so it can be repeated with another plane without one projection building on the last. The object
 * and the plane may be set in either order, but Run needs both. The source must keep its points
 * and their numbers until the last Run.
 */
#include "VKMCldProjectCloudOnPlane.h"

#include <algorithm>

#include "platform/cloud/CloudModel.h"
#include "platform/model/ScopedGeometry.h"
#include "toolbox/cloud/CellCopy.h"
#include "toolbox/cloud/UniCells.h"

namespace {

/// Gives `owner` each active point once, and links every point with its copy.
void CopyPointSet(VKMCldGenEntity& entity, VKMCldBody& owner) {
  // Links left by an earlier operation would make points look copied already.
  entity.ResetLinks();
  for (const VKMCldUniCell* cell : vkm::UniCellsOf(entity)) {
    for (const int number : cell->GetActivePointNumbers()) {
      // A link above 0 tells that another cell has brought this point, so a point shared by two
      // cells is added once.
      if (entity.GetLinkByNumber(number) > 0) continue;
      const int copy = owner.GetPointSet()->AddPoint(entity.GetPointByNumber(number));
      owner.SetLinkByNumber(copy, number);
      entity.SetLinkByNumber(number, copy);
    }
  }
}

/// The smallest window of rows and columns that holds the active points, of which there is one.
VKMCldGrid* CopyGrid(const VKMCldGrid& source, const VKMCldBody& owner,
                     const vkm::PositionTable& newNumbers) {
  // The row loop below runs from the row of the first active position to that of the last, so it
  // relies on positions that ascend row by row. Columns have no such order and need the scan:
  // active points in columns 3, 7 and 5 give the window 3 to 7, five numbers per row.
  const std::vector<int> active = source.GetActivePositions();
  int firstColumn = source.GetColumnAt(active.front());
  int lastColumn = firstColumn;
  for (const int position : active) {
    firstColumn = std::min(firstColumn, source.GetColumnAt(position));
    lastColumn = std::max(lastColumn, source.GetColumnAt(position));
  }

  VKMCldGrid* const grid = owner.GetFactory()->CreateCldGrid(&owner);
  for (int row = source.GetRowAt(active.front()); row <= source.GetRowAt(active.back()); ++row) {
    std::vector<int> numbers;
    for (int column = firstColumn; column <= lastColumn; ++column) {
      // Positions without an active point hold 0 in the table, so holes keep their place in the
      // window.
      numbers.push_back(newNumbers[source.GetPosition(column, row)]);
    }
    grid->AddRow(numbers);
  }
  return grid;
}

VKMCldUniCell* CopyUniCell(const VKMCldUniCell& cell, const VKMCldBody& owner) {
  if (cell.GetActivePointCount() == 0) return nullptr;
  // A point that another cell shows is copied, but stays out of a cell that hides it.
  vkm::PositionTable newNumbers(cell.GetPointCount() + 1);
  for (const int position : cell.GetActivePositions()) {
    // The links set by CopyPointSet turn a source number into the number in the new point set, so
    // that step has to come first.
    newNumbers[position] = cell.GetLinkByNumber(cell.GetPointNumberAt(position));
  }
  if (const auto* grid = dynamic_cast<const VKMCldGrid*>(&cell)) {
    return CopyGrid(*grid, owner, newNumbers);
  }
  return vkm::CopyListedPoints(cell, owner, newNumbers).cell;
}

VKMCldMultiCell* CopyMultiCell(const VKMCldMultiCell& cell, const VKMCldBody& owner) {
  std::vector<VKMCldUniCell*> members;
  for (const VKMCldUniCell* member : cell.GetUniCells()) {
    if (VKMCldUniCell* copy = CopyUniCell(*member, owner)) members.push_back(copy);
  }
  return vkm::MakeSetLike(cell, owner, members);
}

VKMCldCell* CopyCell(const VKMCldCell& cell, const VKMCldBody& owner) {
  if (const auto* uniCell = dynamic_cast<const VKMCldUniCell*>(&cell)) {
    return CopyUniCell(*uniCell, owner);
  }
  return CopyMultiCell(static_cast<const VKMCldMultiCell&>(cell), owner);
}

// A cell gives a cell of the new body, any other entity gives the body itself. Until Keep is
// called the new body belongs to `owner`, which removes it when nothing was copied.
VKMCldGenEntity* CopyActivePoints(VKMCldGenEntity* entity) {
  VKMGeoFactory* const factory = entity ? entity->GetFactory() : nullptr;
  if (!factory) return nullptr;
  // In double, which holds the projections of points far from the origin.
  vkm::ScopedGeometry owner(factory, factory->CreateCldBody(factory->CreateCldSetOfPointsD()),
                            VKMRemoval::Alone);
  if (!owner) return nullptr;
  CopyPointSet(*entity, *owner);

  if (const auto* cell = dynamic_cast<VKMCldCell*>(entity)) {
    VKMCldCell* const copy = CopyCell(*cell, *owner);
    if (copy) owner.Keep();
    return copy;
  }
  for (const VKMCldCell* cell : entity->GetCells(VKMCldCell::kType)) {
    owner->AddCell(CopyCell(*cell, *owner));
  }
  return owner->GetCellCount() > 0 ? owner.Keep() : nullptr;
}

}  // namespace

VKMCldProjectCloudOnPlane::VKMCldProjectCloudOnPlane() = default;
VKMCldProjectCloudOnPlane::~VKMCldProjectCloudOnPlane() = default;

bool VKMCldProjectCloudOnPlane::SetObjectToProject(VKMCldGenEntity* entity) {
  _entity = entity;
  _copy = CopyActivePoints(entity);
  return _copy != nullptr;
}

bool VKMCldProjectCloudOnPlane::SetPlane(const VKMMathPlane& plane) {
  if (!plane.IsValid()) {
    _plane.reset();
    _axis.reset();
    return false;
  }
  return SetPlane(plane.GetOrigin().ToArray().data(), plane.GetNormal().ToArray().data());
}

// The former plane is dropped before the checks, so a refused call leaves Run without a plane
// rather than with the old one.
bool VKMCldProjectCloudOnPlane::SetPlane(const double origin[3], const double normal[3]) {
  _plane.reset();
  _axis.reset();
  if (!origin || !normal) return false;
  const VKMMathPoint point(origin);
  const VKMMathVector direction(normal);
  if (!point.IsFinite() || !direction.IsFinite() || direction.IsZero()) return false;
  _plane.emplace(point, direction);
  return true;
}

// Takes capital X, Y or Z. 'Y' with 2.5 sets `_axis` to 1 and a plane through (0, 2.5, 0) with
// normal (0, 1, 0).
bool VKMCldProjectCloudOnPlane::SetPlane(char axis, double offset) {
  _plane.reset();
  _axis.reset();
  if (axis < 'X' || axis > 'Z' || !std::isfinite(offset)) return false;
  _axis = axis - 'X';
  const VKMMathVector normal = VKMMathVector::Axis(*_axis);
  _plane.emplace(VKMMathPoint(offset * normal), normal);
  return true;
}

// The loop counts down, so a failure part way leaves the points of higher numbers projected
// already.
bool VKMCldProjectCloudOnPlane::Run() {
  if (!_copy || !_copy->GetPointSet() || !_plane) return false;
  for (int number = _copy->GetPointSet()->GetSize(); number >= 1; --number) {
    const int sourceNumber = _copy->GetLinkByNumber(number);
    if (sourceNumber < 1) return false;
    VKMMathPoint point = _entity->GetPointByNumber(sourceNumber);
    if (_axis) {
      // Set directly, the coordinate is exactly that of the plane, and the other two keep their
      // source values.
      point[*_axis] = _plane->GetOrigin()[*_axis];
    } else {
      point = _plane->Foot(point);
    }
    // Tested in single precision although the copy stores doubles: 1e39 is finite as a double but
    // not as a float, and ends the run.
    if (!VKMMathPointf(point).IsFinite()) return false;
    _copy->SetPointByNumber(number, point);
  }
  return true;
}

// Hands out the copy made by SetObjectToProject, whether or not Run has moved its points.
bool VKMCldProjectCloudOnPlane::GetResult(VKMCldGenEntity*& copy) const {
  copy = _copy;
  return copy != nullptr;
}
