/*
 * Coordinates live in one of two vectors, as `_isDouble` fixes at construction, with number n at
 * index n - 1. Moving a point also raises the move count and tells the meshes that signed up.
 */
#include "platform/cloud/VKMCldSetOfPoints.h"

#include "platform/cloud/VKMCldPolygon.h"

int VKMCldSetOfPoints::AddPoint(const VKMMathPoint& point) {
  if (_isDouble) {
    _doubles.push_back(point);
  } else {
    _floats.emplace_back(point);
  }
  return ++_size;
}

void VKMCldSetOfPoints::SetPoint(int number, const VKMMathPoint& point) {
  if (!Contains(number)) return;
  if (_isDouble) {
    _doubles[number - 1] = point;
  } else {
    _floats[number - 1] = VKMMathPointf(point);
  }
  ++_moveCount;
  // Runs after the write, so a mesh that reads the point back gets its new place.
  for (VKMCldPolygon* mesh : _searchedMeshes) mesh->PointMoved(number);
}

void VKMCldSetOfPoints::SetStatus(int number, int status) {
  if (Contains(number)) _statuses.Set(number, status);
}

void VKMCldSetOfPoints::SetLink(int number, int link) {
  if (Contains(number)) _links.Set(number, link);
}

VKMMathBox VKMCldSetOfPoints::GetBoundingBox() const {
  VKMMathBox box;
  for (int number = 1; number <= _size; ++number) box.AddInside(GetPoint(number));
  return box;
}

void VKMCldSetOfPoints::FreeContents() {
  _size = 0;
  _floats = std::vector<VKMMathPointf>();
  _doubles = std::vector<VKMMathPoint>();
  _statuses = {};
  _links = {};
}
