/*
 * Checks the arguments, then leaves the work to the topology builders or to the cells themselves.
 * No state is kept between calls, so a query gives its whole answer through the return value and
 * the output arguments.
 */
#include "platform/modeler/building/VKMTopTools.h"

#include "platform/geometry/VKMCurve.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Builders.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/PolyhedralBodies.h"

VKMEdge* VKMTopTools::CreateEdgeFromCurve(VKMGeoFactory* factory, VKMCurve* curve, VKMTopData*) {
  // The edge is built from the curve alone, so the curve must belong to a factory itself;
  // `factory` is only tested for null.
  if (!factory || !curve || !curve->GetFactory()) return nullptr;
  return vkm::BuildEdge(*curve, curve->GetLimits());
}

VKMBody* VKMTopTools::CreateBodyMonoWireMonoEdge(VKMEdge* edge, VKMGeoFactory* factory, VKMTopData*,
                                                 bool) {
  return edge && factory ? vkm::BuildWireBody(*factory, {{edge, vkm::kForward}}) : nullptr;
}

bool VKMTopTools::IsAHWBPolyhedralTopology(const VKMTopology* topology) {
  return topology && vkm::IsPolyhedral(*topology);
}

bool VKMTopTools::EvalMiddle(const VKMEdge* edge, VKMMathPoint& middle) {
  if (!edge || !edge->GetCurve()) return false;
  middle = edge->EvalMiddle();
  return true;
}

bool VKMTopTools::CalcLength(const VKMSoftwareConfiguration*, const VKMEdge* edge, bool,
                             double& length) {
  const bool hasCurve = edge && edge->GetCurve();
  length = hasCurve ? edge->CalcLength() : 0;
  return hasCurve;
}

int VKMTopTools::GetBorderedFaces(const VKMBody* body, const VKMCell* cell,
                                  VKMListPtrVKMCell& faces, VKMRawCollVKMLONG32& orientations,
                                  short) {
  // Emptied before the null test, so that a null body leaves no old entries. Both lists then grow
  // together, and one rank serves for a face and its orientation.
  faces.RemoveAll();
  orientations.RemoveAll();
  if (!body) return 0;
  for (const auto& [face, orientation] : body->GetFacesAt(cell)) {
    faces.Append(face);
    orientations.Append(orientation);
  }
  return faces.Size();
}

int VKMTopTools::GetBnddFacesOnShell(const VKMEdge* edge, const VKMShell* shell,
                                     const VKMBody* body, VKMFace** faces, int capacity) {
  // The shell wins when both are given. The cast gives the two branches a common pointer type.
  const VKMTopology* scope = shell ? static_cast<const VKMTopology*>(shell) : body;
  std::vector<vkm::Oriented<VKMFace>> found;
  if (scope) found = scope->GetFacesAt(edge);
  const int count = static_cast<int>(found.size());
  // With two faces found, a capacity of 4 writes both and two nulls, and a capacity of 1 writes
  // the first; the answer is 2 either way. A null `faces` just counts.
  for (int i = 0; faces && i < capacity; ++i) faces[i] = i < count ? found[i].cell : nullptr;
  return count;
}
