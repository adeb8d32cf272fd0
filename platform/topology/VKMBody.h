#pragma once

#include <span>
#include <vector>

#include "platform/topology/VKMTopology.h"

/// A set of domains: lumps, shells, wires or lone vertices. `VKMGeoFactory::CreateBody` makes one.
///
/// Its cells, box and dimension cover only what its domains reach. For removal, a body uses its
/// domains.
class VKM_EXPORT VKMBody : public VKMTopology {
  VKM_DECLARE_GEOMETRY(VKMBody, VKMTopology, 0x8000004)

  /// The kind for which `CreateDomain` makes a shell.
  static constexpr int kShellDomain = 3;

  short GetDimension() const override;

  /// New cells and domains live in the body's factory. They are usable at once, but belong to no
  /// body until a domain that reaches them is added.
  VKMVertex* CreateVertex() const;
  VKMEdge* CreateEdge() const;
  VKMFace* CreateFace() const;
  VKMVolume* CreateVolume() const;
  VKMVertexDomain* CreateVertexDomain() const;
  VKMWire* CreateWire() const;
  VKMLoop* CreateLoop() const;
  VKMShell* CreateShell() const;
  VKMLump* CreateLump() const;

  /// A shell for `kShellDomain`, else null.
  VKMDomain* CreateDomain(int kind) const;

  /// Appends a domain, which may be in other bodies too. Null is ignored, and so is `mode`.
  void AddDomain(VKMDomain* domain, int mode = 0);

  int GetNbDomains() const { return static_cast<int>(_domains.size()); }
  VKMDomain* GetDomain(int rank) const;
  std::span<VKMDomain* const> GetDomains() const { return _domains; }

  /// Marks the body as complete. It is a flag to read: no edit is refused.
  void Freeze(bool frozen = true) { _frozen = frozen; }
  bool IsFrozen() const { return _frozen; }

protected:
  void GatherCells(short dimension, VKMCellHashTable& cells) const override;
  void GatherFaces(std::vector<vkm::Oriented<VKMFace>>& faces) const override;

private:
  std::vector<VKMDomain*> _domains;
  bool _frozen = false;
};

using VKMBody_var = VKMRef<VKMBody>;
