/*
 * Makes bodies and their parts in a factory, and answers what a body is asked by passing the
 * question to its domains in the order they were added. The creating methods leave the body's own
 * list untouched; AddDomain extends it. Dimension, cells and faces are worked out afresh on each
 * call, so nothing needs updating when a listed domain grows later.
 */
#include "platform/topology/VKMBody.h"

#include <algorithm>

#include "platform/model/VKMGeoFactory.h"
#include "platform/topology/Topology.h"
#include "platform/topology/internal/Ranks.h"

namespace {

// Gives null when the body has no factory, so callers must check the new part before using it.
template <class Part>
Part* CreateBeside(const VKMBody& body) {
  VKMGeoFactory* factory = body.GetFactory();
  return factory ? factory->Adopt(new Part) : nullptr;
}

}  // namespace

VKMBody* VKMGeoFactory::CreateBody(int, const char*, int, int) { return Adopt(new VKMBody); }

// -1 means that no domain has any cells. A wire of edges and a shell of faces give the larger of 1
// and 2, so 2.
short VKMBody::GetDimension() const {
  short dimension = -1;
  for (const VKMDomain* domain : _domains) dimension = std::max(dimension, domain->GetDimension());
  return dimension;
}

VKMVertex* VKMBody::CreateVertex() const { return CreateBeside<VKMVertex>(*this); }
VKMEdge* VKMBody::CreateEdge() const { return CreateBeside<VKMEdge>(*this); }
VKMFace* VKMBody::CreateFace() const { return CreateBeside<VKMFace>(*this); }
VKMVolume* VKMBody::CreateVolume() const { return CreateBeside<VKMVolume>(*this); }
VKMWire* VKMBody::CreateWire() const { return CreateBeside<VKMWire>(*this); }
VKMLoop* VKMBody::CreateLoop() const { return CreateBeside<VKMLoop>(*this); }
VKMShell* VKMBody::CreateShell() const { return CreateBeside<VKMShell>(*this); }
VKMLump* VKMBody::CreateLump() const { return CreateBeside<VKMLump>(*this); }

VKMVertexDomain* VKMBody::CreateVertexDomain() const {
  return CreateBeside<VKMVertexDomain>(*this);
}

VKMDomain* VKMBody::CreateDomain(int kind) const {
  return kind == kShellDomain ? CreateShell() : nullptr;
}

void VKMBody::AddDomain(VKMDomain* domain, int) {
  if (!domain) return;
  _domains.push_back(domain);
  Use(domain);
}

VKMDomain* VKMBody::GetDomain(int rank) const { return vkm::AtRank(_domains, rank); }

void VKMBody::GatherCells(short dimension, VKMCellHashTable& cells) const {
  for (const VKMDomain* domain : _domains) GatherCellsOf(*domain, dimension, cells);
}

void VKMBody::GatherFaces(std::vector<vkm::Oriented<VKMFace>>& faces) const {
  for (const VKMDomain* domain : _domains) GatherFacesOf(*domain, faces);
}
