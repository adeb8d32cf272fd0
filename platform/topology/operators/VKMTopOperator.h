#pragma once

#include "platform/base/VKMBaseUnknown.h"

class VKMBody;
class VKMGeoFactory;
class VKMTopData;

/// Base of the operators that build a body. The caller deletes one, or calls `Release`.
///
/// It owns neither the factory nor the topological data.
class VKM_EXPORT VKMTopOperator : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMTopOperator, VKMBaseUnknown)

  /// Freeze modes: whether the result is marked as complete.
  static constexpr int kFreezeOff = 0;
  static constexpr int kFreezeOn = 1;

  VKMTopOperator(VKMGeoFactory* factory, VKMTopData* data, int freezeMode = kFreezeOn)
      : _factory(factory), _data(data), _freezeMode(freezeMode) {}
  VKMTopOperator(const VKMTopOperator&) = delete;
  VKMTopOperator& operator=(const VKMTopOperator&) = delete;

  virtual const VKMMetaObject* GetMetaClass() const { return GetMetaObject(); }

  /// The base does nothing and answers 0.
  virtual int Run();

  void SetFreezeMode(int mode) { _freezeMode = mode; }

  VKMGeoFactory* GetFactory() const { return _factory; }
  VKMTopData* GetTopData() const { return _data; }

protected:
  /// Freezes a body, which may be null, when the mode asks for it.
  void ApplyFreezeMode(VKMBody* body) const;

private:
  VKMGeoFactory* _factory;
  VKMTopData* _data;
  int _freezeMode;
};
