#include "platform/meshops/borders/VKMPolyGetHolesOper.h"

#include <map>

#include "platform/poly/VKMPolySurfaceBorderLoopsExtractor.h"

namespace {

using Position = std::array<double, 3>;

/// Cuts off a hole each time that the border comes back to a position, whether under the same
/// vertex number or under a twin of it.
void AppendSimpleLoops(const VKMIPolyMesh& mesh, const std::vector<int>& border,
                       std::vector<VKMRawCollint>& holes) {
  std::vector<int> path;
  std::vector<Position> positions;
  std::map<Position, int> placeInPath;
  for (const int vertex : border) {
    const Position position = mesh.GetVertexPosition(vertex).ToArray();
    int& place = placeInPath[position];
    if (place < std::ssize(path) && positions[place] == position) {
      holes.emplace_back(std::vector<int>(path.begin() + place, path.end()));
      path.resize(place);
      positions.resize(place);
    }
    place = static_cast<int>(path.size());
    path.push_back(vertex);
    positions.push_back(position);
  }
  holes.emplace_back(std::move(path));
}

}  // namespace

HRESULT VKMPolyGetHolesOper::Run() {
  _holes.clear();
  VKMPolySurfaceBorderLoopsExtractor extractor(_mesh);
  if (FAILED(extractor.Run())) return E_FAIL;
  for (const std::vector<int>& border : extractor.GetLoops())
    AppendSimpleLoops(_mesh, border, _holes);
  return S_OK;
}
