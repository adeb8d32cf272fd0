/*
 * Insertion checks the range before it adds to the point set, so a refused call leaves no stray
 * point; a position one past the last appends.
 */
#include "platform/cloud/VKMCldScan.h"

bool VKMCldScan::CanInsertAt(int position) const {
  return GetPointSet() && position >= 1 && position <= GetPointCount() + 1;
}

int VKMCldScan::InsertPointAt(int position, const VKMMathPoint& point) {
  return CanInsertAt(position) ? InsertPosition(position, GetPointSet()->AddPoint(point)) : 0;
}

int VKMCldScan::InsertPointByNumber(int position, int number) {
  if (!CanInsertAt(position) || !GetPointSet()->Contains(number)) return 0;
  return InsertPosition(position, number);
}

void VKMCldScan::SetClosed(bool isClosed) {
  _isClosed = isClosed;
  Changed({});
}
