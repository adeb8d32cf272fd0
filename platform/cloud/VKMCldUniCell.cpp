/*
 * Keeps a cell's list of point numbers in step with its side tables, point attributes, two
 * counters and a lazily built index from number to position. Appending, inserting, removing,
 * swapping and compacting change the number list, bring the tables and attributes to the same
 * positions and then report through Changed. The index is either updated in place or dropped, and
 * the next lookup rebuilds it from the numbers. Holes stay in the list as 0 until they are
 * compacted away, so code that walks positions has to test validity.
 */
#include "platform/cloud/VKMCldUniCell.h"

#include <algorithm>
#include <utility>

#include "platform/cloud/VKMCldPointAttributes.h"
#include "platform/cloud/internal/PositionIndex.h"

namespace {

// Holes are skipped before the predicate runs, so a test for "not active" selects switched-off
// points and never a hole.
template <class Predicate>
std::vector<int> PositionsWhere(const VKMCldUniCell& cell, const Predicate& isTaken) {
  std::vector<int> positions;
  for (int position = 1; position <= cell.GetPointCount(); ++position) {
    if (cell.IsValidAt(position) && isTaken(position)) positions.push_back(position);
  }
  return positions;
}

// Overwrites its own copy of the positions, which keeps their order and repeats a number that is
// listed twice.
std::vector<int> ToPointNumbers(const VKMCldUniCell& cell, std::vector<int> positions) {
  for (int& entry : positions) entry = cell.GetPointNumberAt(entry);
  return positions;
}

template <class Real>
void AddCoordinates(VKMCldUniCell& cell, std::span<const Real> xyz) {
  // Stops after the last complete triple: seven values give two points and the seventh is ignored.
  // Adding 2 to the index, instead of subtracting from the unsigned size, keeps an empty span from
  // wrapping around.
  for (std::size_t i = 0; i + 2 < xyz.size(); i += 3) cell.AddPoint(VKMMathPoint(&xyz[i]));
}

}  // namespace

VKMCldUniCell::VKMCldUniCell(VKMCldSetOfPoints& pointSet) : VKMCldCell(pointSet) {}

// Defined here because the unique pointer needs the full PositionIndex type to delete it, and the
// header only declares that class.
VKMCldUniCell::~VKMCldUniCell() = default;

void VKMCldUniCell::FreeContents() {
  ClearPositions();
  VKMCldCell::FreeContents();
}

// A table with data per position has to be visited here, or inserting, removing, swapping and
// compacting would leave its data at the old positions.
template <class Visitor>
void VKMCldUniCell::ForEachTable(const Visitor& visit) {
  visit(_toggledFlags);
  visit(_colors);
  visit(_bytes);
  visit(_texts);
  visit(_records);
}

std::vector<VKMCldPointAttributes*> VKMCldUniCell::GetPointAttributes() const {
  std::vector<VKMCldPointAttributes*> found;
  for (VKMHWBAttribute* attribute : GetAttributes()) {
    if (auto* values = dynamic_cast<VKMCldPointAttributes*>(attribute)) found.push_back(values);
  }
  return found;
}

void VKMCldUniCell::CollectCells(VKMGeometricType type, VKMListPtrVKMCldCell& cells) const {
  if (IsATypeOf(type) && GetPointSet()) cells.Append(const_cast<VKMCldUniCell*>(this));
}

VKMMathPoint VKMCldUniCell::GetPointWithoutNumber(int) const { return {}; }

// Builds the index on the first lookup after it was dropped. An edit of _numbers must update or
// reset it, or lookups answer outdated positions.
const vkm::PositionIndex& VKMCldUniCell::GetPositionIndex() const {
  if (!_positionIndex) _positionIndex = std::make_unique<vkm::PositionIndex>(_numbers);
  return *_positionIndex;
}

int VKMCldUniCell::GetPositionByNumber(int number) const {
  return GetPositionIndex().First(number);
}

// A number may be listed several times, and one active position is enough. An unlisted number
// gives position 0, which is never valid, and has no repeats.
bool VKMCldUniCell::IsActiveByNumber(int number) const {
  const auto isActive = [this](int position) { return IsActiveAt(position); };
  return isActive(GetPositionByNumber(number)) ||
         std::ranges::any_of(GetPositionIndex().Repeats(number), isActive);
}

std::vector<int> VKMCldUniCell::GetPositions() const {
  return PositionsWhere(*this, [](int) { return true; });
}

std::vector<int> VKMCldUniCell::GetActivePositions() const {
  return PositionsWhere(*this, [this](int position) { return IsActiveAt(position); });
}

std::vector<int> VKMCldUniCell::GetPointNumbers() const {
  return ToPointNumbers(*this, GetPositions());
}

std::vector<int> VKMCldUniCell::GetActivePointNumbers() const {
  return ToPointNumbers(*this, GetActivePositions());
}

std::vector<int> VKMCldUniCell::GetInactivePointNumbers() const {
  const auto isInactive = [this](int position) { return !IsActiveAt(position); };
  return ToPointNumbers(*this, PositionsWhere(*this, isInactive));
}

int VKMCldUniCell::AddPoint(const VKMMathPoint& point) {
  return GetPointSet() ? AppendPosition(GetPointSet()->AddPoint(point)) : 0;
}

int VKMCldUniCell::AddPointByNumber(int number) {
  return GetPointSet() && GetPointSet()->Contains(number) ? AppendPosition(number) : 0;
}

void VKMCldUniCell::AddPoints(std::span<const VKMMathPoint> points) {
  for (const VKMMathPoint& point : points) AddPoint(point);
}

void VKMCldUniCell::AddPoints(std::span<const double> xyz) { AddCoordinates(*this, xyz); }

void VKMCldUniCell::AddPoints(std::span<const float> xyz) { AddCoordinates(*this, xyz); }

// The flag table stores differences from the initial flags, so a new valid position is active
// without a write, and the active count can rise at once.
int VKMCldUniCell::InsertPosition(int position, int number) {
  _numbers.insert(_numbers.begin() + (position - 1), number);
  const int last = GetPointCount();
  // An insertion before the end moves later positions, which outdates the index. An append moves
  // nothing, so an existing index just takes one more entry.
  if (position < last) {
    ForEachTable([&](auto& table) { table.Insert(position); });
    _positionIndex.reset();
  } else if (_positionIndex) {
    _positionIndex->Append(number, position);
  }
  for (VKMCldPointAttributes* values : GetPointAttributes()) {
    values->AddAttribute();
    // Runs from the end so that no value is overwritten before it has moved. Inserting at 3 into
    // five positions makes last 6 and moves 5 to 6, 4 to 5 and 3 to 4; position 3 then loses its
    // old value.
    for (int to = last; to > position; --to) values->MoveAttribute(to - 1, to);
    if (position < last) values->RemoveAttribute(position);
  }
  if (number != 0) {
    ++_validCount;
    ++_activeCount;
  }
  Changed({.number = number, .listed = 1, .active = 1});
  return position;
}

// A hole in the source is appended as a hole. Records and point attributes are not copied.
int VKMCldUniCell::AppendPositionOf(const VKMCldUniCell& source, int sourcePosition) {
  int number = source.GetPointNumberAt(sourcePosition);
  if (number != 0 && source.GetPointSet() != GetPointSet()) {
    number = GetPointSet()->AddPoint(source.GetPointByNumber(number));
  }
  const int position = AppendPosition(number);
  CopyDataAt(position, source, sourcePosition);
  return position;
}

bool VKMCldUniCell::RemovePointAt(int position) {
  if (!IsValidAt(position)) return false;
  // Read before the number becomes 0, since a hole never counts as active.
  const int wasActive = IsActiveAt(position);
  const int number = std::exchange(_numbers[position - 1], 0);
  --_validCount;
  _activeCount -= wasActive;
  if (_positionIndex) _positionIndex->Remove(number, position);
  // The chain is deleted here because the pass over all tables below would only drop the pointer
  // to it.
  VKMCldAttribute::DeleteChain(_records.Take(position));
  ForEachTable([&](auto& table) { table.Take(position); });
  for (VKMCldPointAttributes* values : GetPointAttributes()) values->RemoveAttribute(position);
  Changed({.number = number, .listed = -1, .active = -wasActive});
  return true;
}

// Holes may be swapped too. The counters stay right because the same entries remain, merely in
// other places.
bool VKMCldUniCell::SwapPositions(int first, int second) {
  if (std::min(first, second) < 1 || std::max(first, second) > GetPointCount()) return false;
  if (first == second) return true;
  std::swap(_numbers[first - 1], _numbers[second - 1]);
  ForEachTable([&](auto& table) { table.Swap(first, second); });
  _positionIndex.reset();
  for (VKMCldPointAttributes* values : GetPointAttributes()) values->SwapAttributes(first, second);
  Changed({});
  return true;
}

void VKMCldUniCell::Compact() {
  // One entry more than there are positions, so that a position indexes the map directly: the
  // numbers 7, 0, 9 give 0, 1, 0, 2.
  std::vector<int> newPositions(GetPointCount() + 1);
  int kept = 0;
  for (int position = 1; position <= GetPointCount(); ++position) {
    if (SurvivesCompaction(position)) newPositions[position] = ++kept;
  }
  if (kept < GetPointCount()) Renumber(newPositions);
  // Called even when no position was dropped, then with an identity map, so an override still gets
  // its turn. The cell itself already has the new numbering.
  PositionsRenumbered(newPositions);
}

// Goes up through the old positions. A new position is never higher than its old one, so a move
// cannot overwrite an entry that is still to be read. The counters are left alone, which is right
// as long as the map drops no valid position.
void VKMCldUniCell::Renumber(std::span<const int> newPositions) {
  const std::vector<VKMCldPointAttributes*> attributes = GetPointAttributes();
  int kept = 0;
  for (int old = 1; old <= GetPointCount(); ++old) {
    if (newPositions[old] == 0) continue;
    kept = newPositions[old];
    if (kept == old) continue;
    _numbers[kept - 1] = _numbers[old - 1];
    for (VKMCldPointAttributes* values : attributes) values->MoveAttribute(old, kept);
  }
  _numbers.resize(kept);
  for (VKMCldPointAttributes* values : attributes) values->SetNbAttributes(kept);
  ForEachTable([&](auto& table) { table.Renumber(newPositions); });
  _positionIndex.reset();
  Changed({});
}

void VKMCldUniCell::PositionsRenumbered(std::span<const int>) {}

void VKMCldUniCell::ClearPositions() {
  // The chains must go while the table still holds their heads, because the next step forgets the
  // pointers.
  for (VKMCldAttribute* head : _records.Stored()) VKMCldAttribute::DeleteChain(head);
  ForEachTable([](auto& table) { table = {}; });
  _numbers = std::vector<int>();
  _validCount = _activeCount = 0;
  _positionIndex.reset();
  for (VKMCldPointAttributes* values : GetPointAttributes()) values->SetNbAttributes(0);
  Changed({.isWholesale = true});
}

// The map leads from old numbers to new ones, with 0 for a point not copied yet. A point listed
// twice, or already copied through the same map, thus gets a single copy. Holes and counters stay
// as they are, but the index is keyed by number and has to be dropped.
void VKMCldUniCell::CopyPointsTo(VKMCldSetOfPoints& target, PointCopies& copies) {
  for (int& number : _numbers) {
    if (number == 0) continue;
    int& copy = copies[number];
    if (copy == 0) {
      copy = target.AddPoint(GetPointByNumber(number));
      target.SetStatus(copy, GetStatusByNumber(number));
    }
    number = copy;
  }
  _positionIndex.reset();
}

// Only a real change passes the first test, so the XOR flips exactly one bit and the active count
// moves by exactly one. Switching off a new position turns the stored 0 into 1, which reads back
// as 1 ^ 1 = 0.
void VKMCldUniCell::SetFlagAt(int position, VKMCldPointFlag flag, bool isSet) {
  if (!IsValidAt(position) || HasFlagAt(position, flag) == isSet) return;
  _toggledFlags.Set(position, _toggledFlags.Get(position) ^ Bit(flag));
  if (flag != VKMCldPointFlag::Active) return;
  const int gain = isSet ? 1 : -1;
  _activeCount += gain;
  Changed({.number = GetPointNumberAt(position), .active = gain});
}

void VKMCldUniCell::SetColorAt(int position, const std::optional<VKMCldColor>& color) {
  if (IsValidAt(position)) _colors.Set(position, color);
}

int VKMCldUniCell::GetColoredPointCount() const {
  const auto isColored = [](const auto& color) { return color.has_value(); };
  return static_cast<int>(std::ranges::count_if(_colors.Stored(), isColored));
}

void VKMCldUniCell::SetByteAt(int position, std::optional<std::uint8_t> value) {
  if (IsValidAt(position)) _bytes.Set(position, value);
}

void VKMCldUniCell::SetTextAt(int position, std::string text) {
  if (IsValidAt(position)) _texts.Set(position, std::move(text));
}

// Goes through the setters, so the active count follows the copied flag and a target that is a
// hole takes nothing.
void VKMCldUniCell::CopyDataAt(int position, const VKMCldUniCell& source, int sourcePosition) {
  using enum VKMCldPointFlag;
  for (const VKMCldPointFlag flag : {Active, Second, Third}) {
    SetFlagAt(position, flag, source.HasFlagAt(sourcePosition, flag));
  }
  SetColorAt(position, source.GetColorAt(sourcePosition));
  SetByteAt(position, source.GetByteAt(sourcePosition));
  SetTextAt(position, source.GetTextAt(sourcePosition));
}

// The n-th source position fills position n of the new attribute, so the caller has to list them
// in the order of this cell's positions. An attribute that creates no copy of its type is skipped.
void VKMCldUniCell::CopyPointAttributes(const VKMCldUniCell& source,
                                        std::span<const int> sourcePositions) {
  for (const VKMCldPointAttributes* values : source.GetPointAttributes()) {
    VKMCldPointAttributes* const copy = values->CreateOfSameType();
    if (!copy) continue;
    PutAttribute(copy);
    int position = 0;
    for (const int sourcePosition : sourcePositions) {
      copy->AddAttribute();
      copy->CopyAttribute(values, sourcePosition, ++position);
    }
  }
}

bool VKMCldUniCell::SetRecordAt(int position, VKMCldAttribute* head) {
  if (!IsValidAt(position)) return false;
  _records.Set(position, head);
  return true;
}
