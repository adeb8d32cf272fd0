#pragma once

#include <unordered_map>

#include "platform/base/VKMExport.h"
#include "platform/modeler/tessellation/VKMTessIterators.h"
#include "platform/modeler/tessellation/VKMTessSettings.h"

class VKMBody;
class VKMFace;
class VKMSoftwareConfiguration;

/// Receives the faces of a tessellation.
class VKM_EXPORT VKMTessStore {
public:
  virtual ~VKMTessStore();

  /// `sense` is the face's in its shell, which the store applies. `points` is null for a face
  /// without triangles; its face data lives until the `VKMTessellate` is run again or deleted.
  virtual void StoreFace(const VKMFace* face, bool hasTriangles, bool isPlanar, short sense,
                         const VKMTessPointIter* points);
};

/// Tessellates the faces of a body. Neighbouring faces have bit-identical points along their edges.
class VKM_EXPORT VKMTessellate {
public:
  /// The body must outlive the operator. A null one has no faces.
  VKMTessellate(const VKMBody* body, const VKMTessSettings& settings,
                const VKMSoftwareConfiguration* = nullptr, const char* /*application*/ = nullptr)
      : _body(body), _settings(settings) {}

  /// Has no effect: any sag down to the resolution is met.
  void PetiteSag() {}

  /// Meshes every face, and hands each to the store, if there is one, in the body's order.
  void Run(VKMTessStore* store = nullptr);
  /// Hands one face to the store. One that was not meshed comes without triangles.
  void GetFace(const VKMFace* face, VKMTessStore* store) const;

private:
  struct Face {
    vkm::TessFaceData data;
    short sense;
  };

  const VKMBody* _body;
  VKMTessSettings _settings;
  std::unordered_map<const VKMFace*, Face> _faces;
};
