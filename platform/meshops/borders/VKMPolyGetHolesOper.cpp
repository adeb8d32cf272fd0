#include "platform/meshops/borders/VKMPolyGetHolesOper.h"

#include "platform/base/VKMMap.h"
#include "platform/poly/VKMPolySurfaceBorderLoopsExtractor.h"

namespace {

/// Cuts off a hole each time that the border comes back to a vertex.
void AppendSimpleLoops(const std::vector<int>& border, std::vector<VKMRawCollint>& holes) {
  std::vector<int> path;
  VKMMapOfIntToInt placeInPath;
  for (const int vertex : border) {
    int& place = placeInPath[vertex];
    if (place < std::ssize(path) && path[place] == vertex) {
      holes.emplace_back(std::vector<int>(path.begin() + place, path.end()));
      path.resize(place);
    }
    place = static_cast<int>(path.size());
    path.push_back(vertex);
  }
  holes.emplace_back(std::move(path));
}

}  // namespace

HRESULT VKMPolyGetHolesOper::Run() {
  _holes.clear();
  VKMPolySurfaceBorderLoopsExtractor extractor(_mesh);
  if (FAILED(extractor.Run())) return E_FAIL;
  for (const std::vector<int>& border : extractor.GetLoops()) AppendSimpleLoops(border, _holes);
  return S_OK;
}
