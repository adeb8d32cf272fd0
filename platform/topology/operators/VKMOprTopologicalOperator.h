#pragma once

#include <string>

#include "platform/base/VKMBaseUnknown.h"

class VKMGeoFactory;
class VKMOprTopologicalOperatorContextForFastRun;
class VKMTopData;

/// A named element of an operation that a host can replay.
class VKM_EXPORT VKMOprElement : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMOprElement, VKMBaseUnknown)

  /// A null name is empty.
  explicit VKMOprElement(const char* name = nullptr);

  const std::string& GetName() const { return _name; }

private:
  std::string _name;
};

/// Base of the topological operators that a host can replay. The caller deletes one.
///
/// It owns neither the topological data nor the factory; both may be null.
class VKM_EXPORT VKMOprTopologicalOperator : public VKMOprElement {
public:
  VKM_DECLARE_CLASS(VKMOprTopologicalOperator, VKMOprElement)

  VKMOprTopologicalOperator(const VKMOprTopologicalOperator&) = delete;
  VKMOprTopologicalOperator& operator=(const VKMOprTopologicalOperator&) = delete;

  /// Answers the status of `RunOperator`. It can be repeated.
  virtual HRESULT Run();

  /// Where the host leaves the previous run; the operator keeps it. Null for an operator that has
  /// no fast run.
  virtual VKMOprTopologicalOperatorContextForFastRun* GetContextForFastRun(unsigned char create);

  VKMTopData* GetTopData() const { return _data; }
  VKMGeoFactory* GetFactory() const { return _factory; }

protected:
  explicit VKMOprTopologicalOperator(const char* name, VKMTopData* data = nullptr,
                                     VKMGeoFactory* factory = nullptr);

  virtual HRESULT RunOperator() = 0;

  void SetTopData(VKMTopData* data) { _data = data; }

private:
  VKMTopData* _data;
  VKMGeoFactory* _factory;
};
