/*
 * Keeps the state that the shape models share: the selection, the center and axis of the equation,
 * and the two growth constraints. A point's status lives in the body, so selecting, freeing and
 * marking write through to it. Candidates go through SelectIdx, where IsValide checks the status,
 * the equation and the active constraints before Add takes the point. The setters store a value
 * first and then call a hook, in which a shape can update what it derives from that value.
 * Positions in the collections count from 1.
 */
#include "VKMCldPrimitive.h"

#include <algorithm>

#include "platform/cloud/VKMCldBody.h"

namespace {

// The values carry meaning in their lowest bit: IsActive tests it, so 1 and 3 can still be
// selected while 0 and 2 cannot. Renumbering the states would break that test.
enum PointState : int { kNotActive = 0, kFree = 1, kSelected = 2, kMarked = 3 };

}  // namespace

// Only the body's address is kept, so the body must outlive its use here. The sample buffer fits
// the larger of the two modes; with no normals required it stays empty, which makes BeginConsensus
// refuse to run.
VKMCldPrimitive::VKMCldPrimitive(VKMCldBody& body, int normalsRequired, int pointsRequired)
    : _normalsRequired(normalsRequired), _pointsRequired(pointsRequired) {
  Bind(body);
  if (normalsRequired >= 1) _sample.resize(std::max(normalsRequired, pointsRequired));
}

VKMCldPrimitive::~VKMCldPrimitive() = default;

void VKMCldPrimitive::Bind(VKMCldBody& body) {
  _body = &body;
  const VKMMathBox box = body.GetBoundingBox();
  box.GetLow().CopyTo(_cloudMinimum);
  box.GetHigh().CopyTo(_cloudMaximum);
  // The longest side of the box: sides of 3, 8 and 5 give 8. LineIntersection uses it as the limit
  // in both directions along each line.
  _cloudLength = std::ranges::max(box.GetDiagonal().ToArray());
}

// Overwrites the statuses of the body's active and inactive points, including any selected or
// marked state.
bool VKMCldPrimitive::Init(VKMCldBody& body) {
  Bind(body);
  SetStates(VKMRawCollint(body.GetActivePointNumbers()), kFree);
  SetStates(VKMRawCollint(body.GetInactivePointNumbers()), kNotActive);
  return true;
}

void VKMCldPrimitive::SetStates(const VKMRawCollint& numbers, int state) {
  for (const int number : numbers) _body->SetStatusByNumber(number, state);
}

void VKMCldPrimitive::Add(int number) {
  _selection.Append(number);
  _body->SetStatusByNumber(number, kSelected);
}

void VKMCldPrimitive::Add(const VKMRawCollint& numbers) {
  _selection.Append(numbers);
  SetStates(numbers, kSelected);
}

void VKMCldPrimitive::ClearSelection(VKMCollec::MemoryHandling handling) {
  // The statuses are freed first, because the list is the record of which points to free.
  SetStates(_selection, kFree);
  VKMCollec::Empty(_selection, handling);
}

// The points stay in the list but can no longer be selected. A later ClearSelection would set them
// free again.
void VKMCldPrimitive::DesactiveSelection() { SetStates(_selection, kNotActive); }

void VKMCldPrimitive::Clear(VKMCollec::MemoryHandling handling) {
  ClearSelection(handling);
  ClearNormal(handling);
  ClearDebug(handling);
}

void VKMCldPrimitive::ClearNormal(VKMCollec::MemoryHandling handling) {
  _orientedPoints.clear();
  if (handling == VKMCollec::ReleaseAllocation) _orientedPoints.shrink_to_fit();
  VKMCollec::Empty(_equationPoints, handling);
}

void VKMCldPrimitive::ClearDebug(VKMCollec::MemoryHandling handling) {
  VKMCollec::Empty(_debugLines, handling);
  VKMCollec::Empty(_debugColors, handling);
}

// Moves inactive numbers behind the kept ones and cuts them off, so the order may change. If only
// 7 is inactive in 7, 8, 9, the result is 9, 8.
void VKMCldPrimitive::ClearNotActive(VKMRawCollint& numbers) const {
  int last = numbers.Size();
  for (int position = 1; position <= last;) {
    if (_body->GetStatusByNumber(numbers[position]) == kNotActive) {
      // The position does not advance here, since the number swapped in has not been tested yet.
      numbers.Swap(position, last--);
    } else {
      ++position;
    }
  }
  numbers.Resize(last);
}

void VKMCldPrimitive::Mark(int number, VKMCldBody& body) {
  body.SetStatusByNumber(number, kMarked);
}

// Asks for exactly the free state, so a marked point is not marked twice, although IsActive still
// accepts it.
bool VKMCldPrimitive::IsActiveToMark(int number, VKMCldBody& body) {
  return body.GetStatusByNumber(number) == kFree;
}

bool VKMCldPrimitive::IsActive(int number) const {
  return (_body->GetStatusByNumber(number) & 1) != 0;
}

void VKMCldPrimitive::CtrToIdx(int number, VKMMathVector& offset) const {
  offset = _body->GetPointByNumber(number) - _center;
}

bool VKMCldPrimitive::Accepts(const VKMMathVector& offset) const {
  return RespectEquation(offset) && (!_northSouth.isActive || RespectNSCstr(offset)) &&
         (!_eastWest.isActive || RespectEWCstr(offset));
}

bool VKMCldPrimitive::IsValide(int number) const {
  // Most points that a growth offers are taken already, and need no coordinates.
  if (!IsActive(number)) return false;
  VKMMathVector offset;
  CtrToIdx(number, offset);
  return Accepts(offset);
}

// Unlike the other overload, this fills the offset even when the point is refused.
bool VKMCldPrimitive::IsValide(int number, VKMMathVector& offset) const {
  CtrToIdx(number, offset);
  return IsActive(number) && Accepts(offset);
}

// Adds to the caller's count without resetting it.
void VKMCldPrimitive::CountValidIdx(const VKMRawCollint& numbers, int& count) const {
  for (const int number : numbers) count += IsValide(number);
}

// A number that occurs twice is taken once, because Add changes its status and the second check
// fails. The count is read before the loop, so numbers appended to the same list are not visited.
bool VKMCldPrimitive::SelectIdx(const VKMRawCollint& numbers) {
  const int before = _selection.Size();
  // By position, because the list may be the selection itself.
  for (int position = 1, count = numbers.Size(); position <= count; ++position) {
    if (IsValide(numbers[position])) Add(numbers[position]);
  }
  return _selection.Size() > before;
}

bool VKMCldPrimitive::SelectIdx(const VKMRawCollint& numbers, int& last) {
  const bool hasGrown = SelectIdx(numbers);
  last = hasGrown ? _selection[_selection.Size()] : -1;
  return hasGrown;
}

// The numbers past the old size are the new ones. They are appended to taken, which must be a list
// other than the selection.
bool VKMCldPrimitive::SelectIdx(const VKMRawCollint& numbers, VKMRawCollint& taken) {
  const int before = _selection.Size();
  const bool hasGrown = SelectIdx(numbers);
  for (int position = before + 1; position <= _selection.Size(); ++position) {
    taken.Append(_selection[position]);
  }
  return hasGrown;
}

// Compares projections only, so the direction need not have unit length. On a tie the earlier
// number wins, and an empty list gives -1.
int VKMCldPrimitive::SearchFarthestIdx(const VKMMathVector& direction,
                                       const VKMRawCollint& numbers) const {
  if (numbers.IsEmpty()) return -1;
  return std::ranges::max(numbers, {}, [&](int number) {
    return Dot(direction, _body->GetPointByNumber(number).AsVector());
  });
}

void VKMCldPrimitive::SetCenter(const VKMMathPoint& center) {
  _center = center;
  CenterUpdated();
}

void VKMCldPrimitive::SetAxis(const VKMMathVector& axis) {
  _axis = axis.Normalized();
  _inverseAxis = -_axis;
  // Called last, so that the hook sees both the normalized axis and its inverse.
  AxisUpdated();
}

void VKMCldPrimitive::SetDistError(double error) {
  _distanceError = error;
  DistErrUpdated();
}

void VKMCldPrimitive::SetAngleError(double error) {
  _angleError = error;
  AngErrUpdated();
}

void VKMCldPrimitive::SaveEquation() {
  _savedCenter = _center;
  _savedAxis = _axis;
}

// Goes through the setters rather than assigning the fields, so the hooks rebuild whatever a shape
// derives from the center and axis.
void VKMCldPrimitive::LoadEquation() {
  SetCenter(_savedCenter);
  SetAxis(_savedAxis);
}

bool VKMCldPrimitive::GetDeviationValues(double& first, double& second, double& third,
                                         double& fourth) const {
  first = second = third = fourth = 0;
  return true;
}

// East and west are tangents round the axis, as long as the point's distance from it. Axis (0, 0,
// 1) and offset (5, 0, 2) give (0, 5, 0) for east; a point on the axis gives zero.
void VKMCldPrimitive::ConvertAxialDir(Direction direction, const VKMMathVector& offset,
                                      VKMMathVector& growth) const {
  switch (direction) {
    case North:
      growth = _axis;
      break;
    case South:
      growth = _inverseAxis;
      break;
    case East:
      growth = Cross(_axis, offset);
      break;
    case West:
      growth = Cross(offset, _axis);
      break;
  }
}

bool VKMCldPrimitive::StartNSCstr(const VKMRawCollint& numbers) {
  return SpanConstraint(numbers, &VKMCldPrimitive::ResetNSCstr, &VKMCldPrimitive::InitNSCstr,
                        _northSouth);
}

bool VKMCldPrimitive::StartEWCstr(const VKMRawCollint& numbers) {
  return SpanConstraint(numbers, &VKMCldPrimitive::ResetEWCstr, &VKMCldPrimitive::InitEWCstr,
                        _eastWest);
}

// The first point resets the limits and each later one widens them. Offsets are taken from the
// present center, so the center has to be set beforehand. An empty list leaves the earlier limits
// and switches as they were.
bool VKMCldPrimitive::SpanConstraint(const VKMRawCollint& numbers, ConstraintEdit reset,
                                     ConstraintEdit widen, ConstraintSwitch& state) {
  if (numbers.IsEmpty()) return false;
  for (int position = 1; position <= numbers.Size(); ++position) {
    VKMMathVector offset;
    CtrToIdx(numbers[position], offset);
    (this->*(position == 1 ? reset : widen))(offset);
  }
  state = {.isBuilt = true, .isActive = true};
  return true;
}

// The differences are perpendicular by construction: (1, 2, 3) gives (-1, 2, -1), and the products
// -1 + 4 - 3 sum to 0. They vanish when all components are equal, so (1, 1, 1) takes the other
// branch and gives (1, -1, 0). The result is not normalized.
void VKMCldPrimitive::Orthogonal(const VKMMathVector& vector, VKMMathVector& perpendicular) {
  const VKMMathVector differences(vector.y - vector.z, vector.z - vector.x, vector.x - vector.y);
  perpendicular = differences.IsZero() ? VKMMathVector(vector.x, -vector.y, 0) : differences;
}
