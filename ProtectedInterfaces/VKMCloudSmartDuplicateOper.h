#pragma once

#include "platform/base/VKMExport.h"

class VKMCldBody;
class VKMCldCell;
class VKMCldMultiCell;
class VKMCldUniCell;
class VKMGeoFactoryProtected;

/// Makes a body of those points of another whose status equals a criterion.
///
/// The result **shares the source's point set**, so moving a point moves it in both. Points keep
/// their data and survey marks, cells their colour, name and segment attribute. A triangle stays
/// when its three corners do, wound as the source reads it, a grid gets holes, and a cell without a
/// kept point is left out. A closed scan that loses points becomes the open run that starts after
/// its widest stretch of dropped points, measured by the chord across it, wherever the scan starts;
/// of stretches equally wide, as on a regular loop, the first from the scan's start is taken.
class VKM_EXPORT VKMCloudSmartDuplicateOper {
public:
  enum DuplicationType : int {
    kShareWholeCells = 0,  ///< A cell that is kept whole is in both bodies. The default.
    kCopyAllCells = 1,     ///< Any other value means this too.
  };

  VKMCloudSmartDuplicateOper(const VKMCldBody* body, unsigned int criterium);
  VKMCloudSmartDuplicateOper(const VKMCloudSmartDuplicateOper&) = default;
  VKMCloudSmartDuplicateOper& operator=(const VKMCloudSmartDuplicateOper&) = default;
  virtual ~VKMCloudSmartDuplicateOper();

  void SetType(DuplicationType type) { _type = type; }
  DuplicationType GetType() const { return _type; }
  void SetCriterium(unsigned int criterium) { _criterium = criterium; }
  unsigned int GetCriterium() const { return _criterium; }

  /// Makes a new result, which may have no cell. False without a live body.
  unsigned char Run();
  /// In the source's factory, and the caller's to remove. Null before a run.
  VKMCldBody* GetResult() const { return _result; }

private:
  /// Each answers a new cell, the cell itself, or null.
  VKMCldCell* DuplicateUniCell(VKMCldUniCell& cell) const;
  VKMCldCell* DuplicateMultiCell(VKMCldMultiCell& cell) const;

  VKMGeoFactoryProtected* _factory;
  const VKMCldBody* _body;
  VKMCldBody* _result = nullptr;
  DuplicationType _type = kShareWholeCells;
  unsigned int _criterium;
};
