#pragma once

#include "platform/cloud/VKMCldBody.h"
#include "platform/model/ScopedGeometry.h"

class VKMSpaceDeformationMapDefine;
class VKMTopData;

/// Tells a simulation which points of a body may move. An `int` answer is 0 when done.
class VKM_EXPORT VKMSimulationZone {
public:
  virtual ~VKMSimulationZone() = default;

  virtual void SetBody(VKMCldBody* body) = 0;
  /// A run calls it once, after `SetBody`.
  virtual int Prepare() = 0;
  virtual VKMCldBody* GetBody() const = 0;
  virtual bool IsPrepared() const = 0;
  virtual void GetCells(VKMListPtrVKMCldCell& cells) const = 0;
  /// Replaces the list by point numbers of the body's point set.
  virtual int GetMovablePoints(VKMRawCollint& points) const = 0;
  /// The same for one of the cells.
  virtual int GetMovablePoints(const VKMCldCell* cell, VKMRawCollint& points) const = 0;
};

/// Applies a deformation to the movable points of a copy of a body of meshes.
///
/// The copy has a point set of its own, of the same precision. Its meshes keep their vertex and
/// triangle numbers, the data and attributes of their points, their colour and their name.
class VKM_EXPORT VKMTopSimulation {
public:
  /// The definition, the body and the zone stay the caller's, and must outlive the runs.
  VKMTopSimulation(VKMGeoFactory& factory, const VKMSpaceDeformationMapDefine& definition,
                   VKMCldBody* body)
      : _factory(&factory), _definition(&definition), _body(body) {}

  void SetBody(VKMCldBody* body) { _body = body; }
  void SetZone(VKMSimulationZone* zone) { _zone = zone; }

  /// Answers 0 when done. Answers 1, with no result, when the body or the zone is missing, the zone
  /// fails, a cell is no mesh, or a movable point has no finite image.
  int Run();
  /// Hands the copy to the caller, once.
  VKMCldBody* GetResult() { return _result.Keep(); }

private:
  VKMGeoFactory* _factory;
  const VKMSpaceDeformationMapDefine* _definition;
  VKMCldBody* _body;
  VKMSimulationZone* _zone = nullptr;
  vkm::ScopedGeometry<VKMCldBody> _result;
};

/// A new simulation, which the caller deletes. Null when an input other than `data` is.
VKM_EXPORT VKMTopSimulation* VKMCreateTopSimulation(VKMGeoFactory* factory, VKMTopData* data,
                                                    const VKMSpaceDeformationMapDefine* definition,
                                                    VKMCldBody* body);
