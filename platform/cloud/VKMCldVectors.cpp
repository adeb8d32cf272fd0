/*
 * Stores a vector entry for each position, on top of a cell whose positions may carry a point
 * number or, with number 0, coordinates kept here. Entries for a bound source cell are found again
 * through a map from source position to own position.
 */
#include "platform/cloud/VKMCldVectors.h"

void VKMCldVectors::SetEntryAt(int position, const Entry& entry) {
  if (HasEntryAt(position)) _entries.Set(position, entry);
}

// Starts from the stored entry so that its second vector and reference survive.
int VKMCldVectors::WriteVector(int position, const VKMMathVectorf& vector, bool flag) {
  Entry entry = GetEntryAt(position);
  entry.vector = vector;
  entry.flag = flag;
  SetEntryAt(position, entry);
  return position;
}

int VKMCldVectors::AddVector(const VKMMathPoint& point, const VKMMathVectorf& vector, bool flag) {
  if (!GetPointSet()) return 0;
  const int position = AppendPosition(0);
  // Must precede the write: with number 0, the own point is what makes the position accept an
  // entry.
  _ownPoints.Set(position, point);
  return WriteVector(position, vector, flag);
}

void VKMCldVectors::BindTo(const VKMCldUniCell* source) {
  // The keys are positions of the former source and mean nothing in another one. Binding the same
  // source again keeps the map.
  if (source != _source) _positionsBySource = {};
  _source = source;
}

int VKMCldVectors::AddVectorByNumber(int number, const VKMMathVectorf& vector, bool flag) {
  const VKMCldSetOfPoints* points = _source ? _source->GetPointSet() : GetPointSet();
  if (!points || !points->Contains(number)) return 0;
  const int position =
      points == GetPointSet() ? AddPointByNumber(number) : AddPoint(points->GetPoint(number));
  return WriteVector(position, vector, flag);
}

int VKMCldVectors::SetVectorOfSource(int sourcePosition, const VKMMathVectorf& vector, bool flag) {
  if (!_source || !_source->IsValidAt(sourcePosition)) return 0;
  int position = _positionsBySource.Get(sourcePosition);
  // Fails for position 0, on the first call, and for an entry removed since, which is then
  // appended anew.
  if (HasEntryAt(position)) return WriteVector(position, vector, flag);

  position = AddVectorByNumber(_source->GetPointNumberAt(sourcePosition), vector, flag);
  SetActiveAt(position, _source->IsActiveAt(sourcePosition));
  _positionsBySource.Set(sourcePosition, position);
  return position;
}

bool VKMCldVectors::RemovePointAt(int position) {
  _entries.Take(position);
  // An entry with its own point is a hole to the base class, which would answer false for it.
  return _ownPoints.Take(position) || VKMCldUniCell::RemovePointAt(position);
}

VKMMathPoint VKMCldVectors::GetPointWithoutNumber(int position) const {
  return _ownPoints.Get(position).value_or(VKMMathPoint());
}

void VKMCldVectors::PositionsRenumbered(std::span<const int> newPositions) {
  _entries.Renumber(newPositions);
  _ownPoints.Renumber(newPositions);
  // The keys are source positions and stay; only the values are own positions.
  _positionsBySource.Translate(newPositions);
}

void VKMCldVectors::FreeContents() {
  BindTo(nullptr);
  _entries = {};
  _ownPoints = {};
  VKMCldUniCell::FreeContents();
}
