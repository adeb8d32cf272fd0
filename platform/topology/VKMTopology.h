#pragma once

#include <vector>

#include "platform/base/VKMMap.h"
#include "platform/model/VKMGeometry.h"
#include "platform/topology/TopologyLists.h"

namespace vkm {

/// Orientations. The last is the answer when there is none to give.
inline constexpr short kForward = 1;
inline constexpr short kReversed = -1;
inline constexpr short kUnknownOrientation = 2;

/// A cell as something else uses it: an edge in a loop, a face in a shell.
template <class Cell>
struct Oriented {
  Cell* cell = nullptr;
  short orientation = kForward;
};

}  // namespace vkm

/// What bodies, domains and cells have in common: each reaches a set of cells.
///
///     body > lump > volume > shell > face > loop > edge > vertex
///     body > shell ...      body > wire > edge > vertex      body > vertex domain > vertex
///
/// Cells and domains are shared by pointer, between bodies too, and know nothing of what holds
/// them. Incidence is therefore asked within a body or a domain. The calls that build topology
/// check no validity. Ranks count from 1, and a rank out of range answers null.
class VKM_EXPORT VKMTopology : public VKMGeometry {
  VKM_DECLARE_GEOMETRY(VKMTopology, VKMGeometry, 0x8000003)

  /// The highest dimension among the cells reached; -1 when there is none.
  virtual short GetDimension() const = 0;

  /// The cells of one dimension that are reached, each once, in order of first meeting. A cell
  /// reaches itself. The list is emptied first.
  void GetAllCells(VKMListPtrVKMCell& cells, short dimension) const;
  VKMCellHashTable GetCellHashTable(short dimension) const;

  /// The same listings, typed.
  std::vector<VKMVertex*> GetAllVertices() const;
  std::vector<VKMEdge*> GetAllEdges() const;
  std::vector<VKMFace*> GetAllFaces() const;

  bool Reaches(const VKMCell* cell) const;

  /// The faces reached, in the same order, each with its sense in the shell that first holds it.
  /// The surface normal times the sense points out of a solid.
  std::vector<vkm::Oriented<VKMFace>> GetOrientedFaces() const;

  /// The sense of one face, or `vkm::kUnknownOrientation` when it is not reached.
  short GetFaceSense(const VKMFace* face) const;

  /// The faces reached that an edge or a vertex bounds, each with the edge's orientation in it. A
  /// seam gives its face twice, once for each side; a vertex gives each face once, with +1.
  /// Every call walks all faces.
  std::vector<vkm::Oriented<VKMFace>> GetFacesAt(const VKMCell* cell) const;

  /// Always false: all topology here is bounded.
  bool IsInfinite() const { return false; }

  /// The box of the cells reached.
  VKMMathBox GetBoundingBox() const override;

protected:
  VKMTopology() = default;

  /// Adds the cells of one dimension that are reached.
  virtual void GatherCells(short dimension, VKMCellHashTable& cells) const = 0;
  static void GatherCellsOf(const VKMTopology& part, short dimension, VKMCellHashTable& cells) {
    part.GatherCells(dimension, cells);
  }

  /// Appends the faces of the shells reached, repeats included.
  virtual void GatherFaces(std::vector<vkm::Oriented<VKMFace>>& faces) const = 0;
  static void GatherFacesOf(const VKMTopology& part, std::vector<vkm::Oriented<VKMFace>>& faces) {
    part.GatherFaces(faces);
  }
};
