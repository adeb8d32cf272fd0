#pragma once

#include <memory>
#include <vector>

#include "platform/base/VKMGuid.h"
#include "platform/poly/VKMIPolyCurve.h"
#include "platform/poly/VKMIPolyMesh.h"
#include "platform/poly/VKMIPolyPoint.h"
#include "platform/poly/VKMPolyBodyDiagnosis.h"

class VKMPolyBody;
class VKMPolyEdge;
class VKMPolyFace;

/// What the vertices, edges and faces of a polyhedral body share. The body owns them.
class VKMPolyCell {
public:
  VKMPolyCell(const VKMPolyCell&) = delete;
  VKMPolyCell& operator=(const VKMPolyCell&) = delete;

  VKMPolyBody& GetBody() const { return _body; }

protected:
  explicit VKMPolyCell(VKMPolyBody& body) : _body(body) {}
  ~VKMPolyCell() = default;

private:
  VKMPolyBody& _body;
};

class VKMPolyVertex : public VKMPolyCell {
public:
  VKMIPolyPoint* GetPoint() const { return _point; }
  VKMMathPoint GetPosition() const { return _point->GetPosition(); }
  /// In creation order, each once.
  const std::vector<VKMPolyEdge*>& GetEdges() const { return _edges; }

private:
  friend class VKMPolyBody;
  using VKMPolyCell::VKMPolyCell;

  VKMRef<VKMIPolyPoint> _point;
  std::vector<VKMPolyEdge*> _edges;
};

class VKMPolyEdge : public VKMPolyCell {
public:
  /// One of the curves on which an edge lies. All run from its start vertex to its end vertex.
  struct Orbit {
    VKMRef<VKMIPolyCurve> curve;
    VKMPolyFace* face = nullptr;  ///< The face whose mesh carries the curve; null on a wire.
  };

  VKMPolyVertex* GetStartVertex() const { return _start; }
  VKMPolyVertex* GetEndVertex() const { return _end; }
  /// Never empty.
  const std::vector<Orbit>& GetOrbits() const { return _orbits; }
  /// The curve of the first orbit.
  VKMIPolyCurve* GetCurve() const { return _orbits.front().curve; }

private:
  friend class VKMPolyBody;
  using VKMPolyCell::VKMPolyCell;

  VKMPolyVertex* _start = nullptr;
  VKMPolyVertex* _end = nullptr;
  std::vector<Orbit> _orbits;
};

class VKMPolyFace : public VKMPolyCell {
public:
  /// The face shares its surface and holds a reference on it; these calls take none.
  VKMIPolySurface* GetSurface() const { return _surface; }
  VKMIPolyMesh* GetMesh() const { return _surface->GetMesh(); }
  /// In the order in which they joined the face, each once.
  const std::vector<VKMPolyEdge*>& GetEdges() const { return _edges; }

private:
  friend class VKMPolyBody;
  using VKMPolyCell::VKMPolyCell;

  VKMRef<VKMIPolySurface> _surface;
  std::vector<VKMPolyEdge*> _edges;
};

class VKMPolyBodyFlags {
public:
  /// 1 for wires, 2 for open shells, 3 for solids; 0 until it is set.
  int GetDomainDimension() const { return _domainDimension; }
  /// A flag of 0 takes the dimension back, if the body has it.
  void SetDomainDimension(int dimension, int flag = 1) {
    if (flag != 0) {
      _domainDimension = dimension;
    } else if (_domainDimension == dimension) {
      _domainDimension = 0;
    }
  }

private:
  int _domainDimension = 0;
};

/// Base of the one attribute object of a body.
class VKM_EXPORT VKMPolyBodyBaseAttributes {
public:
  explicit VKMPolyBodyBaseAttributes(VKMPolyBody& body) : _body(body) {}
  virtual ~VKMPolyBodyBaseAttributes() = default;

  /// Tells the derived classes apart.
  virtual GUID GetIdentifier() const { return vkm::GuidFromName("VKMPolyBodyBaseAttributes"); }
  VKMPolyBody& GetBody() const { return _body; }
  VKMPolyBodyFlags& GetFlags() { return _flags; }
  const VKMPolyBodyFlags& GetFlags() const { return _flags; }

private:
  VKMPolyBody& _body;
  VKMPolyBodyFlags _flags;
};

/// A counted body of faces on meshes, edges on polylines, and their vertices.
///
/// Cells count from 1 in creation order, and take their own reference on the geometry they are
/// given. A `Make` call answers null, and changes nothing, for a null argument, a cell of another
/// body, an empty curve, or geometry that does not lie on the mesh of the face.
class VKM_EXPORT VKMPolyBody : public VKMPolyRefCounted {
public:
  /// The flag has no effect.
  explicit VKMPolyBody(bool flag = false);
  ~VKMPolyBody() override;
  VKMPolyBody(const VKMPolyBody&) = delete;
  VKMPolyBody& operator=(const VKMPolyBody&) = delete;

  int GetNbFaces() const { return static_cast<int>(_faces.size()); }
  int GetNbEdges() const { return static_cast<int>(_edges.size()); }
  int GetNbVertices() const { return static_cast<int>(_vertices.size()); }
  /// Null out of range.
  VKMPolyFace* GetFace(int number) const;
  VKMPolyEdge* GetEdge(int number) const;
  VKMPolyVertex* GetVertex(int number) const;
  std::vector<VKMPolyFace*> GetFaces() const;
  std::vector<VKMPolyEdge*> GetEdges() const;
  std::vector<VKMPolyVertex*> GetVertices() const;

  VKMPolyFace* MakeFace(VKMIPolySurface* surface);
  VKMPolyVertex* MakeVertex(VKMIPolyPoint* point);
  VKMPolyVertex* MakeFaceVertex(VKMPolyFace* face, VKMPolySurfaceVertex* point);
  /// An edge that bounds no face yet. Start and end may be one vertex.
  VKMPolyEdge* MakeEdge(VKMIPolyCurve* curve, VKMPolyVertex* start, VKMPolyVertex* end);
  VKMPolyEdge* MakeFaceEdge(VKMPolyFace* face, VKMPolyVertex* start, VKMPolyVertex* end,
                            VKMPolySurfaceVertexLine* line);
  /// Makes an edge bound a further face, along a line that runs from its start to its end.
  HRESULT AddEdgeToFace(VKMPolyEdge* edge, VKMPolyFace* face, VKMPolySurfaceVertexLine* line);
  /// Clears the handle. A vertex that no edge uses also leaves the body, and later ones move down.
  HRESULT DeleteVertex(VKMPolyVertex*& vertex);

  /// Null until the body has absorbed some.
  VKMPolyBodyBaseAttributes* GetAttributes() const { return _attributes.get(); }
  /// Replaces the attribute object.
  void AbsorbAttributes(std::unique_ptr<VKMPolyBodyBaseAttributes> attributes);

  /// What the last check found; empty before the first.
  const VKMPolyBodyGeoDiagnosis& GetGeoDiagnosis() const { return _geoDiagnosis; }
  const VKMPolyBodyDiagnosis& GetDiagnosis() const { return _diagnosis; }

private:
  friend class VKMPolyBodyToVKMBodyChecker;

  bool Owns(const VKMPolyCell* cell) const { return cell && &cell->GetBody() == this; }
  bool CanBound(const VKMPolyFace* face, const VKMPolySurfaceVertexLine* line) const;

  std::vector<std::unique_ptr<VKMPolyFace>> _faces;
  std::vector<std::unique_ptr<VKMPolyEdge>> _edges;
  std::vector<std::unique_ptr<VKMPolyVertex>> _vertices;
  std::unique_ptr<VKMPolyBodyBaseAttributes> _attributes;
  VKMPolyBodyGeoDiagnosis _geoDiagnosis;
  VKMPolyBodyDiagnosis _diagnosis;
};

using VKMListPtrVKMPolyBody = VKMListPtr<VKMPolyBody>;
