/*
 * Keeps an integer mark for each point position, counted from 1, and carries the marks along when
 * points are edited, duplicated, streamed or transferred. DuplicateAttributes copies by position,
 * so the marks fit only if both objects number their points alike. TransferMarks matches by place
 * instead: it puts the target's points in a spatial partition and looks up each marked source
 * point there.
 */
#include "VKMCldSurveyPntAttr.h"

#include <limits>
#include <utility>

#include "VKMCldTolerance.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldPixellisation.h"
#include "platform/cloud/VKMCldPolygon.h"
#include "toolbox/attributes/CellBinders.h"
#include "toolbox/attributes/StreamedList.h"

VKM_DEFINE_ATTRIBUTE(VKMCldSurveyPntAttr, VKMCldPointAttributes);
VKM_DEFINE_BINDER(VKMCldSurveyPntAttrId);

namespace {

constexpr int kTransferredMark = 1;

VKMCldSurveyPntAttr& AttachMarks(VKMIHWBObject& object) {
  auto* const marks = new VKMCldSurveyPntAttr;
  object.PutAttribute(marks);
  return *marks;
}

// A new attribute gets a zero for each point, so that its count agrees with the cell's; existing
// marks come back as they are.
VKMCldSurveyPntAttr& MarksOrZeros(VKMCldUniCell& cell) {
  if (auto* marks = cell.GetAttribute<VKMCldSurveyPntAttr>()) return *marks;
  VKMCldSurveyPntAttr& marks = AttachMarks(cell);
  for (int position = 1; position <= cell.GetPointCount(); ++position) marks.AddAttribute();
  return marks;
}

void TransferMarks(VKMCldPolygon& target, std::vector<VKMCldUniCell*> sources) {
  // Dropping the cells without marks lets the loop below use the attribute without a null test.
  std::erase_if(sources, [](const VKMCldUniCell* cell) {
    return !cell->GetAttribute<VKMCldSurveyPntAttr>();
  });
  // Leaving here, before MarksOrZeros, keeps a target from gaining a table of zeros when there is
  // nothing to transfer.
  if (sources.empty() || target.IsGone()) return;

  VKMCldSurveyPntAttr& targetMarks = MarksOrZeros(target);
  // The first marked source sets the tolerance for the whole transfer.
  const double tolerance = VKMCldTolerance::TolG0(sources.front()->GetTolerance());
  // Translates an index in the partition, counted from 0, into a position, which relies on
  // GetPositions and GetPoints listing the points in the same order. With positions {1, 3}, index
  // 1 means position 3.
  const std::vector<int> targetPositions = target.GetPositions();
  VKMCldPixellisation partition(tolerance);
  partition.AddTableOfPointsInPartition(target.GetPoints());

  for (const VKMCldUniCell* source : sources) {
    const auto* const marks = source->GetAttribute<VKMCldSurveyPntAttr>();
    for (const int position : source->GetPositions()) {
      int mark = 0;
      if (!marks->GetAttribute(position, mark) || mark == 0) continue;
      const auto index = partition.ExistePointInPartition(source->GetPointAt(position), tolerance);
      if (!index) continue;
      const int match = targetPositions[*index];
      // A nonzero mark arrives as 1 whatever its value: a source mark of 5 becomes 1.
      targetMarks.SetAttribute(match, kTransferredMark);
      // When several marked points match the same target point, the byte and colour of the last
      // one that has them remain.
      if (const auto byte = source->GetByteAt(position)) target.SetByteAt(match, byte);
      if (const auto color = source->GetColorAt(position)) target.SetColorAt(match, color);
    }
  }
}

}  // namespace

VKMHWBAttribute* VKMCldSurveyPntAttr::DuplicateAttributes(VKMIHWBObject* source,
                                                          VKMIHWBObject* target) {
  if (!source || !target || source == target || target->IsGone()) return nullptr;
  const auto* const original = source->GetAttribute<VKMCldSurveyPntAttr>();
  if (!original) return nullptr;
  auto* copy = target->GetAttribute<VKMCldSurveyPntAttr>();
  if (!copy) copy = &AttachMarks(*target);

  const int count = original->_values.NbItems();
  // Sizing comes first, so that an existing copy with more entries than the original loses the
  // surplus.
  copy->SetNbAttributes(count);
  for (int position = 1; position <= count; ++position) {
    if (const int* value = original->_values.Find(position)) copy->SetAttribute(position, *value);
  }
  return copy;
}

VKMHWBAttribute* VKMCldSurveyPntAttr::ReportClonableAttributes(VKMCloneManager*,
                                                               VKMIHWBObject* source,
                                                               VKMIHWBObject* target) {
  return DuplicateAttributes(source, target);
}

void VKMCldSurveyPntAttr::TransferSurveyPointsAttributes(VKMCldPolygon* target,
                                                         VKMCldPolygon* source) {
  if (target && source) TransferMarks(*target, {source});
}

void VKMCldSurveyPntAttr::TransferSurveyPointsAttributes(VKMCldPolygon* target,
                                                         VKMCldBody* source) {
  if (target && source) TransferMarks(*target, source->GetUniCells());
}

bool VKMCldSurveyPntAttr::GetAttribute(int position, int& value) const {
  return _values.Get(position, value);
}

// Only the lower bound is tested here; RemoveAttribute and MoveAttribute first check with Holds
// that the position exists.
bool VKMCldSurveyPntAttr::SetAttribute(int position, int value) {
  if (position < 1) return false;
  _values.Set(position, value);
  return true;
}

bool VKMCldSurveyPntAttr::GetNbAttributes(int& count) const {
  count = _values.NbItems();
  return true;
}

VKMCldPointAttributes* VKMCldSurveyPntAttr::CreateOfSameType() const {
  return new VKMCldSurveyPntAttr;
}

bool VKMCldSurveyPntAttr::AddAttribute() {
  if (_values.NbItems() == std::numeric_limits<int>::max()) return false;
  _values.Add(0);
  return true;
}

// Zeroes the entry instead of taking it out, so later marks keep their positions: removing 2 from
// {1, 1, 5} gives {1, 0, 5}.
bool VKMCldSurveyPntAttr::RemoveAttribute(int position) {
  return Holds(position) && SetAttribute(position, 0);
}

// The mark is copied, so it also stays at the position it came from.
bool VKMCldSurveyPntAttr::MoveAttribute(int from, int to) {
  return Holds(to) && CopyAttribute(this, from, to);
}

bool VKMCldSurveyPntAttr::SwapAttributes(int first, int second) {
  if (!Holds(first) || !Holds(second)) return false;
  std::swap(_values[first], _values[second]);
  return true;
}

bool VKMCldSurveyPntAttr::SetNbAttributes(int count) {
  if (count < 0) return false;
  _values.SetNbItems(count);
  return true;
}

// A null source, or one of another attribute type, fails the cast and gives false.
bool VKMCldSurveyPntAttr::CopyAttribute(const VKMCldPointAttributes* source, int sourcePosition,
                                        int position) {
  const auto* const marks = dynamic_cast<const VKMCldSurveyPntAttr*>(source);
  return marks && marks->Holds(sourcePosition) &&
         SetAttribute(position, marks->_values[sourcePosition]);
}

void VKMCldSurveyPntAttr::Stream(VKMHWBStream& stream) const {
  stream.WriteUShort(_version);
  stream.WriteLong(_values.NbItems());
  // The table counts from 1, hence the shift of the index.
  for (int index = 0; index < _values.NbItems(); ++index) stream.WriteLong(_values[index + 1]);
}

void VKMCldSurveyPntAttr::UnStream(VKMHWBStream& stream) {
  _version = stream.ReadUShort();
  for (const std::uint32_t bits : vkm::ReadCountedList(stream)) {
    // The list is read as unsigned, and the cast restores the sign: a mark of -1 is read as
    // 4294967295 and becomes -1 again.
    _values.Add(static_cast<std::int32_t>(bits));
  }
}
