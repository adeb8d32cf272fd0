// The handles through which the platform's algorithms read clouds and meshes.

#include <vector>

#include "VKMCldPolygonServices.h"
#include "platform/cloud/VKMCldBody.h"
#include "toolbox/mesh/VKMCldPolygonMeshAdapter.h"

namespace {

// Numbers the active points of all cells consecutively from 1: with active points 4 and 7 in one
// cell and 2 in the next, index 3 reads point 2. The list is taken once, at construction, so later
// changes of activity do not show, while positions are read from the body at each call.
class VKMCldBodyCloudAdapter final : public VKMCldMeshEnrichment::T_Cloud {
public:
  explicit VKMCldBodyCloudAdapter(const VKMCldBody& body) : _body(body) {
    for (const VKMCldUniCell* cell : body.GetUniCells()) {
      const std::vector<int> active = cell->GetActivePointNumbers();
      _numbers.insert(_numbers.end(), active.begin(), active.end());
    }
  }

  int GetSize() const override { return static_cast<int>(_numbers.size()); }
  void GetPoint(int index, VKMMathPoint& point) const override {
    // An index out of range leaves `point` as the caller had it.
    if (IsValid(index)) point = _body.GetPointByNumber(_numbers[index - 1]);
  }
  bool IsValid(int index) const override { return index >= 1 && index <= GetSize(); }

private:
  const VKMCldBody& _body;
  std::vector<int> _numbers;
};

class VKMCldCloudAdapter final : public VKMZqTrianglesRemovalOper::T_Cloud {
public:
  explicit VKMCldCloudAdapter(const VKMCldCloud& cloud) : _cloud(cloud) {}

  // Here the index is the point's own number in the cloud, passed on without a range check.
  void GetPoint(int index, VKMMathPointf& point) const override {
    point = VKMMathPointf(_cloud.GetPointByNumber(index));
  }

private:
  const VKMCldCloud& _cloud;
};

}  // namespace

// The caller owns the adapter and gives it back through Remove; the body must outlive it.
VKMCldMeshEnrichment::T_Cloud* VKMCldPolygonServices::CreateBasicCloud(VKMCldBody* body) {
  return body ? new VKMCldBodyCloudAdapter(*body) : nullptr;
}

void VKMCldPolygonServices::Remove(VKMCldMeshEnrichment::T_Cloud* cloud) { delete cloud; }

VKMZqTrianglesRemovalOper::T_Cloud* VKMCldPolygonServices::CreateBasicCloud(VKMCldCloud* cloud) {
  return cloud ? new VKMCldCloudAdapter(*cloud) : nullptr;
}

VKMCldMeshEnrichment::T_Mesh* VKMCldPolygonServices::CreateBasicMesh(VKMCldPolygon* mesh) {
  return mesh ? new VKMCldPolygonMeshAdapter(*mesh) : nullptr;
}
