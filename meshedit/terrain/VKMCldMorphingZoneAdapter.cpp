/*
 * Tells a morphing simulation which mesh points it may move, translating the trimmer's vertex
 * positions into the mesh's point numbers. `SetBody` and then `Prepare` must come first, since the
 * points are read from the cells that `Prepare` gathered.
 */
#include "meshedit/terrain/VKMCldMorphingZoneAdapter.h"

#include "VKMCldVertexTrimmer.h"
#include "platform/cloud/VKMCldUniCell.h"

namespace {

constexpr int kNoBody = 666;

}  // namespace

void VKMCldMorphingZoneAdapter::SetBody(VKMCldBody* body) {
  if (body == _body) return;
  _body = body;
  _isPrepared = false;
}

int VKMCldMorphingZoneAdapter::Prepare() {
  if (!_body) return kNoBody;
  _cells.Append(_body->GetCells(VKMCldCell::kType));
  if (_cells.Size() != 1) return 1;
  _isPrepared = true;
  return 0;
}

void VKMCldMorphingZoneAdapter::GetCells(VKMListPtrVKMCldCell& cells) const {
  cells = _body ? _body->GetCells(VKMCldCell::kType) : VKMListPtrVKMCldCell();
}

int VKMCldMorphingZoneAdapter::GetMovablePoints(VKMRawCollint& points) const {
  points.RemoveAll();
  // The list counts from 1. A cell of another type leaves `mesh` null, which returns 1 with
  // `points` already emptied.
  const auto* mesh = _cells.Size() == 1 ? dynamic_cast<const VKMCldUniCell*>(_cells[1]) : nullptr;
  if (!_trimmer || !mesh) return 1;
  if (!_trimmer->GetLimitLine()) {
    points = VKMRawCollint(mesh->GetPointNumbers());
    return 0;
  }
  int* vertices = nullptr;
  const int count = _trimmer->GetInternalVertices(vertices);
  for (int i = 0; i < count; ++i) points.Append(mesh->GetPointNumberAt(vertices[i]));
  return 0;
}

int VKMCldMorphingZoneAdapter::GetMovablePoints(const VKMCldCell*, VKMRawCollint& points) const {
  GetMovablePoints(points);
  return 0;
}
