/*
 * Copies a graph of topology and geometry by walking down from the added originals and keeping a
 * map from each original to its image. An original met again yields the image it already has,
 * which preserves sharing within a run and between runs. Topology and mesh surfaces are rebuilt
 * here, while other geometry goes to the GeometryCloner, whose pairs join the map at the end of a
 * run. Attributes are told last, when FindImage can answer for everything copied.
 */
#include "platform/topology/VKMCloneManager.h"

#include <unordered_map>
#include <utility>

#include "platform/geometry/GeometryCloner.h"
#include "platform/geometry/VKMPCurve.h"
#include "platform/geometry/VKMPoint.h"
#include "platform/model/VKMGeoFactory.h"
#include "platform/model/VKMHWBAttribute.h"
#include "platform/topology/Topology.h"
#include "platform/topology/polyhedral/VKMMeshSurface.h"

class VKMCloneManager::Copier {
public:
  using Pair = vkm::GeometryCloner::Pair;

  explicit Copier(VKMGeoFactory& target) : _target(target), _geometry(target) {}

  void Add(const VKMGeometry* original) { _pending.push_back(original); }

  /// Answers the pairs that this run has made.
  std::vector<Pair> Run() {
    // The queue is emptied before copying begins, so a later run does not start from the same
    // originals.
    for (const VKMGeometry* original : std::exchange(_pending, {})) ImageOf(original);
    // P-curves must be copied before the cloner's pairs are read, or their images would be missing
    // from the answer.
    CopyCurvesOnFaces();
    const std::vector<Pair>& geometry = _geometry.GetPairs();
    // The count persists between runs, so pairs already recorded are passed over. If the first run
    // ends with 5 pairs, it has recorded positions 0 to 4 and the next run starts at 5.
    for (; _geometryCount < geometry.size(); ++_geometryCount) {
      Record(*geometry[_geometryCount].original, geometry[_geometryCount].image);
    }
    return std::exchange(_newPairs, {});
  }

  VKMGeometry* Find(const VKMGeometry* original) const {
    const auto found = _images.find(original);
    return found == _images.end() ? nullptr : found->second;
  }

private:
  /// This comes last, because an edge may be copied before its faces.
  void CopyCurvesOnFaces() {
    // Edges of earlier runs are visited again, since a face may have been copied only now; a curve
    // already set is replaced by the same image. A face without an image is skipped, so copying
    // one edge does not drag in its neighbours.
    for (const VKMEdge* edge : _edges) {
      for (const auto& [face, curve, side] : edge->GetCurvesOnFaces()) {
        const auto* faceImage = static_cast<const VKMFace*>(Find(face));
        if (faceImage) ImageOf(edge)->SetGeometryOnFace(faceImage, ImageOf(curve), side);
      }
    }
  }

  template <class Geometry>
  Geometry* ImageOf(const Geometry* original) {
    // Null gives null, so callers can pass a missing curve, point or vertex without a check.
    VKMGeometry* image = Find(original);
    return static_cast<Geometry*>(image || !original ? image : Copy(*original));
  }

  void Record(const VKMGeometry& original, VKMGeometry* image) {
    _images[&original] = image;
    _newPairs.push_back({&original, image});
  }

  template <class Geometry, class... Arguments>
  Geometry* Create(const VKMGeometry& original, const Arguments&... arguments) {
    Geometry* image = _target.Adopt(new Geometry(arguments...));
    // Recording comes before the caller fills the image in, so a path that led back to this
    // original would find the image instead of starting another copy.
    Record(original, image);
    return image;
  }

  VKMGeometry* Copy(const VKMGeometry& original) {
    switch (original.GetTypeCode()) {
      case VKMBody::kType:
        return CopyBody(static_cast<const VKMBody&>(original));
      case VKMLump::kType:
        return CopyDomain<VKMLump>(original);
      case VKMShell::kType:
        return CopyDomain<VKMShell>(original);
      case VKMLoop::kType:
        return CopyDomain<VKMLoop>(original);
      case VKMWire::kType:
        return CopyDomain<VKMWire>(original);
      case VKMVertexDomain::kType:
        return CopyDomain<VKMVertexDomain>(original);
      case VKMVolume::kType:
        return CopyVolume(static_cast<const VKMVolume&>(original));
      case VKMFace::kType:
        return CopyFace(static_cast<const VKMFace&>(original));
      case VKMEdge::kType:
        return CopyEdge(static_cast<const VKMEdge&>(original));
      case VKMVertex::kType:
        return CopyVertex(static_cast<const VKMVertex&>(original));
      case VKMMeshSurface::kType: {
        const auto& surface = static_cast<const VKMMeshSurface&>(original);
        return Create<VKMMeshSurface>(original, surface.GetMesh(), surface.GetEdgeLines());
      }
      default:
        return _geometry.ImageOf(&original);
    }
  }

  VKMBody* CopyBody(const VKMBody& body) {
    VKMBody* image = Create<VKMBody>(body);
    for (const VKMDomain* domain : body.GetDomains()) image->AddDomain(ImageOf(domain));
    image->Freeze(body.IsFrozen());
    return image;
  }

  template <class Domain>
  Domain* CopyDomain(const VKMGeometry& domain) {
    Domain* image = Create<Domain>(domain);
    // A cell listed twice, such as a seam edge, is added twice as the same image, and each use
    // keeps its orientation.
    for (const auto& [cell, orientation] : static_cast<const Domain&>(domain).GetCells()) {
      image->AddCell(ImageOf(cell), orientation);
    }
    return image;
  }

  VKMVolume* CopyVolume(const VKMVolume& volume) {
    VKMVolume* image = Create<VKMVolume>(volume);
    for (int rank = 1; rank <= volume.GetNbDomains(); ++rank) {
      image->AddShell(ImageOf(volume.GetShell(rank)));
    }
    return image;
  }

  VKMFace* CopyFace(const VKMFace& face) {
    VKMFace* image = Create<VKMFace>(face);
    image->SetSurface(ImageOf(face.GetGeometry()));
    for (int rank = 1; rank <= face.GetNbLoops(); ++rank) {
      image->AddLoop(ImageOf(face.GetLoop(rank)));
    }
    return image;
  }

  VKMEdge* CopyEdge(const VKMEdge& edge) {
    VKMEdge* image = Create<VKMEdge>(edge);
    image->SetCurve(ImageOf(edge.GetCurve()), edge.GetOrientation());
    // A side without a vertex or point gets null images and stays unbounded.
    for (const short side : {VKMEdge::kStart, VKMEdge::kEnd}) {
      VKMVertex* vertex = ImageOf(edge.GetVertex(side));
      image->AddBoundingVertex(vertex, side, ImageOf(edge.GetPointOnCurve(side)));
    }
    _edges.push_back(&edge);
    return image;
  }

  VKMVertex* CopyVertex(const VKMVertex& vertex) {
    VKMVertex* image = Create<VKMVertex>(vertex);
    image->SetPoint(ImageOf(vertex.GetPoint()));
    return image;
  }

  VKMGeoFactory& _target;
  vkm::GeometryCloner _geometry;
  std::size_t _geometryCount = 0;
  std::vector<const VKMGeometry*> _pending;
  std::vector<const VKMEdge*> _edges;
  std::vector<Pair> _newPairs;
  std::unordered_map<const VKMGeometry*, VKMGeometry*> _images;
};

VKMCloneManager::VKMCloneManager(VKMGeoFactory* target, int, const VKMSoftwareConfiguration*)
    : _copier(target ? std::make_unique<Copier>(*target) : nullptr) {}

VKMCloneManager::~VKMCloneManager() = default;

void VKMCloneManager::Add(const VKMGeometry* original) {
  if (_copier) _copier->Add(original);
}

void VKMCloneManager::Run() {
  if (!_copier) return;
  // The copier hands over its list of new pairs, so an attribute that calls Add here only queues
  // an original for the next Run and does not disturb this loop.
  for (const auto& [original, image] : _copier->Run()) {
    // A copy of the list, since an attribute may attach others as it reports.
    for (VKMHWBAttribute* attribute : std::vector(original->GetAttributes())) {
      if (!attribute->IsClonableAttribute()) continue;
      attribute->ReportClonableAttributes(this, const_cast<VKMGeometry*>(original), image);
    }
  }
}

VKMGeometry* VKMCloneManager::FindImage(const VKMGeometry* original) const {
  return _copier ? _copier->Find(original) : nullptr;
}
