// VKMCldMeshSegmentOper: polyhedral and exact bodies from segments.

#include <memory>
#include <ostream>
#include <ranges>

#include "VKMCldMeshSegmentOper.h"
#include "VKMCldSegmentAttr.h"
#include "fitting/segmentation/SegmentForms.h"
#include "platform/base/VKMHWBOutput.h"
#include "platform/cloud/VKMCldBody.h"
#include "platform/cloud/VKMCldSubPolygon.h"
#include "platform/meshops/regions/VKMPolyIntegerSetPartition.h"
#include "platform/meshops/regions/VKMPolySegmentLayer.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMTopData.h"
#include "platform/modeler/reconstruction/VKMBuildPolyBodyFromSegm.h"
#include "platform/modeler/reconstruction/VKMConvertPolyBodyToBrep.h"
#include "platform/modeler/reconstruction/VKMPGMCloseOperator.h"
#include "platform/modeler/reconstruction/VKMPolyBodySegToBrep.h"
#include "platform/topology/Topology.h"

namespace {

using Segments = std::vector<VKMCldSubPolygon*>;

/// In model units.
constexpr double kSewingTolerance = 0.1;
constexpr int kFewestFacesToConvert = 2;
constexpr int kMostFacesToConvert = 500;

VKMCldSegmentAttr* AttributeOf(VKMCldSubPolygon* segment) {
  return VKMCldSegmentAttr::GetSegmentAttr(segment, 0);
}

/// The polyhedral body of some segments. It is null when there is none.
struct Patches {
  VKMRef<VKMPolyBody> body;
  // Owned here until BuildPolyBody releases it to its caller; BuildShell only lends it to the
  // converter.
  std::unique_ptr<VKMMapOfPtrToPtr> faceMap;
  // Indexed from 0 in the order of the segments, while the patch numbers inside are keys shared
  // with the map of trimmed bodies.
  std::vector<VKMRawCollint> numbersBySegment;
};

/// With `forExactFaces` each piece of a segment is a patch, and the map leads to its form.
Patches BuildPatches(VKMGeoFactory& factory, VKMTopData& data, const Segments& segments,
                     bool forExactFaces) {
  // Taken from the first segment that has a parent. The parent triangles of every segment are then
  // read as numbers in this one mesh, so the segments must share it.
  VKMRef<VKMIPolyMesh> mesh;
  VKMPolyIntegerSetPartition partition(static_cast<int>(segments.size()));
  VKMPolySegmentLayer layer;
  for (VKMCldSubPolygon* segment : segments) {
    if (!mesh && segment->GetParent()) mesh = segment->GetParent()->GetPolyMesh();
    // A subset is made even for a segment without parent triangles, so that subsets stay in step
    // with segments.
    const int subset = partition.MakeSubSet();
    for (int triangle = 1; triangle <= segment->GetTriangleCount(); ++triangle) {
      // 0 means that the triangle has no counterpart in the parent, and it is left out of the
      // partition.
      if (const int parent = segment->GetParentTriangle(triangle)) {
        partition.AddElement(subset, parent);
      }
    }
    layer.SetForm(subset, vkm::ReadForm(AttributeOf(segment)));
  }

  try {
    VKMBuildPolyBodyFromSegm builder(&factory, &data, mesh);
    builder.AttachCanonicSurfaces(forExactFaces);
    builder.SetTrimFillets(forExactFaces);
    builder.SetPartition(&partition, &layer);
    builder.Run();
    VKMPolyBody* body = nullptr;
    VKMMapOfPtrToPtr* faceMap = nullptr;
    builder.GetResult(body, faceMap);
    // Both raw results get an owner before the next call on the builder, so an error thrown there
    // does not leak them.
    Patches patches{
        VKMRef<VKMPolyBody>::Adopt(body), std::unique_ptr<VKMMapOfPtrToPtr>(faceMap), {}};
    int subsetCount = 0;
    builder.GetMapOldToNewPatches(subsetCount, patches.numbersBySegment);
    return patches;
  } catch (const VKMError&) {
    // This result has a null body and no patch numbers, so callers must test body before they
    // index numbersBySegment.
    return {};
  }
}

/// The trimmed bodies of the last conversion, by patch. A segment's list leaves out its failed
/// patches, so it can be read by position only when it is complete.
VKMMapOfIntToPtr ReadTrimmedBodies(const Segments& segments, const Patches& patches) {
  VKMMapOfIntToPtr bodiesByPatch;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const VKMRawCollint& numbers = patches.numbersBySegment[i];
    VKMListPtrVKMBody bodies;
    AttributeOf(segments[i])->GetBodyTrimmed(bodies);
    // If a segment has patches 4, 5 and 6 but its list holds two bodies, nothing tells which patch
    // failed, so none of the three enters the map.
    if (bodies.Size() != numbers.Size()) continue;
    for (int rank = 1; rank <= numbers.Size(); ++rank) {
      if (bodies[rank]) bodiesByPatch.Insert(numbers[rank], bodies[rank]);
    }
  }
  return bodiesByPatch;
}

void WriteTrimmedBodies(const Segments& segments, const Patches& patches,
                        const VKMMapOfIntToPtr& bodiesByPatch) {
  for (std::size_t i = 0; i < segments.size(); ++i) {
    VKMListPtrVKMBody bodies;
    for (const int number : patches.numbersBySegment[i]) {
      void* const* body = bodiesByPatch.Find(number);
      // A patch without a body leaves no placeholder. The list comes out shorter, which is how
      // ReadTrimmedBodies recognises it.
      if (body && *body) bodies.Append(static_cast<VKMBody*>(*body));
    }
    AttributeOf(segments[i])->SetBodyTrimmed(bodies);
  }
}

VKMBody* BuildShell(VKMGeoFactory& factory, VKMTopData& data, const Segments& segments,
                    bool mayUpdate) {
  const Patches patches = BuildPatches(factory, data, segments, true);
  if (!patches.body) return nullptr;
  std::ostream& out = VKMHWBOutput::GetOut();
  try {
    VKMPolyBodySegToBrep converter(&factory, &data, nullptr, patches.body, patches.faceMap.get());
    converter.SetToleranceAssemble(kSewingTolerance);
    VKMMapOfIntToPtr bodiesByPatch = ReadTrimmedBodies(segments, patches);
    // A local update needs at least one earlier body to start from; without any, as on a first
    // build, the whole body is converted.
    if (mayUpdate && !bodiesByPatch.IsEmpty()) {
      out << "### VKMPolyBodySegToBrep -> Update Local, NbBody = " << bodiesByPatch.Size()
          << " sur " << patches.body->GetNbFaces() << " Zones\n";
      converter.RunUpdate(patches.body, patches.faceMap.get(), bodiesByPatch);
    } else {
      out << "### VKMPolyBodySegToBrep -> Run Global\n";
      converter.Run();
      converter.GetResult(bodiesByPatch);
    }
    // Done after either kind of run, so that a later call with mayUpdate finds the bodies on the
    // segments.
    WriteTrimmedBodies(segments, patches, bodiesByPatch);
    // Failed faces are logged but do not stop the method; the converter's result is still
    // returned.
    if (const int failed = converter.GetListOfFacesKO().Size()) {
      out << "### VKMPolyBodySegToBrep -> SizeListOfFacesWithError = " << failed << '\n';
    }
    return converter.GetResult();
  } catch (const VKMError&) {
    return nullptr;
  }
}

/// The solid that takes the place of the shell, or null when it does not close.
VKMBody* Close(VKMGeoFactory& factory, VKMTopData& data, VKMBody& shell) {
  try {
    const auto closer =
        VKMRef<VKMPGMCloseOperator>::Adopt(VKMPGMCreateCloseOperator(&factory, &data, &shell));
    if (closer->Run() != 0) return nullptr;
    // Removed only after a successful run. When the shell does not close it has to stay, since
    // both callers then return it themselves.
    factory.Remove(&shell, VKMRemoval::WithDependencies);
    return closer->GetResult();
  } catch (const VKMError&) {
    return nullptr;
  }
}

/// From the body's last edge to its first. A seam bounds its face twice, and is not open.
void ListOpenEdges(const VKMBody& body, VKMListPtrVKMCell& openEdges) {
  // Counts uses in loops rather than faces, so a seam that occurs twice in one face reaches 2. In
  // a box without its lid, the four rim edges count 1 and the other eight count 2, so just the rim
  // is listed.
  VKMMap<const VKMCell*, int> useCounts;
  for (const VKMFace* face : body.GetAllFaces()) {
    for (int rank = 1; rank <= face->GetNbLoops(); ++rank) {
      for (const auto& use : face->GetLoop(rank)->GetCells()) ++useCounts[use.cell];
    }
  }
  const std::vector<VKMEdge*> edges = body.GetAllEdges();
  for (VKMEdge* edge : std::views::reverse(edges)) {
    if (useCounts[edge] < 2) openEdges.Append(edge);
  }
}

}  // namespace

VKMPolyBody* VKMCldMeshSegmentOper::BuildPolyBody(VKMGeoFactory* factory, VKMTopData* data,
                                                  VKMCldBody* body,
                                                  VKMMapOfPtrToPtr*& segmentsByFace) {
  VKMHWBOutput::GetOut() << "VKMCldMeshSegmentOper::BuildPolyBody\n";
  if (!factory || !data || !body) return nullptr;
  const Segments segments = body->GetCellsOf<VKMCldSubPolygon>();
  Patches patches = BuildPatches(*factory, *data, segments, false);
  // Faces are paired with segments by position, which makes sense only with one face per segment.
  // With other counts the map is handed out as the builder left it.
  if (patches.body && patches.body->GetNbFaces() == std::ssize(segments)) {
    for (int face = 1; face <= patches.body->GetNbFaces(); ++face) {
      (*patches.faceMap)[patches.body->GetFace(face)] = segments[face - 1];
    }
  }
  // Ownership of the map and the body passes to the caller here. Both are null after an error
  // caught in BuildPatches.
  segmentsByFace = patches.faceMap.release();
  return patches.body.Detach();
}

VKMBody* VKMCldMeshSegmentOper::BuildBody(VKMGeoFactory* factory, VKMTopData* data,
                                          VKMCldBody* body, VKMListPtrVKMCell& openEdges,
                                          int localUpdate) {
  VKMHWBOutput::GetOut() << "VKMCldMeshSegmentOper::BuildBody\n";
  // Cleared before the arguments are tested, so the list has entries only when an unclosed shell
  // is returned.
  openEdges.RemoveAll();
  if (!factory || !data || !body) return nullptr;
  Segments segments = body->GetCellsOf<VKMCldSubPolygon>();
  // Filtered before the build, because patch numbers and stored bodies are matched to segments by
  // index in this list.
  std::erase_if(segments, [](VKMCldSubPolygon* segment) {
    return vkm::SegmentTypeOf(AttributeOf(segment)) == vkm::kNoFormSegment;
  });

  VKMBody* shell = BuildShell(*factory, *data, segments, localUpdate != 0);
  VKMHWBOutput::GetOut() << "  Polygone to BRep: " << (shell ? "Resultat OK" : "PAS DE RESULTAT")
                         << '\n';
  if (!shell) return nullptr;
  if (VKMBody* solid = Close(*factory, *data, *shell)) return solid;
  ListOpenEdges(*shell, openEdges);
  return shell;
}

VKMBody* VKMCldMeshSegmentOper::CreateBodyFromPolyBody(VKMGeoFactory* factory, VKMTopData* data,
                                                       VKMPolyBody* polyBody, int close) {
  if (!factory || !data || !polyBody) return nullptr;
  VKMConvertPolyBodyToBrep converter(factory, data, polyBody);
  try {
    converter.Run();
  } catch (const VKMError&) {
    return nullptr;
  }
  VKMBody* shell = converter.GetResult();
  // With close 0, or when closing fails, the shell itself is returned, so a non-null result is not
  // necessarily a solid.
  VKMBody* solid = shell && close != 0 ? Close(*factory, *data, *shell) : nullptr;
  return solid ? solid : shell;
}

void VKMCldMeshSegmentOper::CreateBodyList(VKMGeoFactory* factory, VKMTopData* data,
                                           const VKMRawCollPV& polyBodies,
                                           VKMListPtrVKMBody& bodies, void* context,
                                           Interruption interrupt) {
  VKMHWBOutput::GetOut() << "CreateBodyList\n";
  // The references are all taken over before the loop starts, so bodies that are skipped, or not
  // reached after an interruption, are released too. The caller must not release them again.
  VKMList<VKMRef<VKMPolyBody>> owned;
  for (void* polyBody : polyBodies) {
    owned.Append(VKMRef<VKMPolyBody>::Adopt(static_cast<VKMPolyBody*>(polyBody)));
  }
  const int total = owned.Size();
  for (int position = 1; position <= total; ++position) {
    VKMPolyBody* polyBody = owned[position];
    // Null entries keep their place in the count but are not reported to interrupt.
    if (!polyBody) continue;
    // A non-zero answer ends the loop; bodies already converted stay in the list.
    if (interrupt && interrupt(context, position, total) != 0) break;
    const int faceCount = polyBody->GetNbFaces();
    VKMHWBOutput::GetOut() << "  PolyBody: " << position << " => NbFaces: " << faceCount << '\n';
    // Both limits are included: 2 and 500 faces are converted, 1 and 501 are not.
    if (faceCount < kFewestFacesToConvert || faceCount > kMostFacesToConvert) continue;
    if (VKMBody* body = CreateBodyFromPolyBody(factory, data, polyBody, 1)) bodies.Append(body);
  }
}

VKMPolyBody* VKMCldMeshSegmentOper::ComputeModifiedPolyBody(VKMGeoFactory* factory,
                                                            VKMPolyBody* polyBody) {
  if (!factory || !polyBody) return nullptr;
  // The converter needs data with a configuration and the caller supplies neither, so both are
  // made for this call alone.
  VKMTopData data(vkm::MakeRef<VKMSoftwareConfiguration>());
  VKMConvertPolyBodyToBrep converter(factory, &data, polyBody);
  VKMPolyBody* cleaned = nullptr;
  try {
    converter.CheckAndModifyPolyBody(1, 0);
    converter.AttachCanonicSurfaces(0);
    converter.Run();
    VKMMapOfPtrToPtr* faceMap = nullptr;
    converter.GetResult(cleaned, faceMap);
  } catch (const VKMError&) {
    return nullptr;
  }
  // Null reports that nothing was produced; the input is not handed back in its place.
  if (!cleaned) return nullptr;
  // Gives the caller a reference of its own to release, taken before the converter goes out of
  // scope.
  cleaned->AddRef();
  VKMHWBOutput::GetOut() << "  ComputeModifiedPolyBody: => NbFaces IN: " << polyBody->GetNbFaces()
                         << "  --- NbFaces OUT: " << cleaned->GetNbFaces() << '\n';
  return cleaned;
}
