#pragma once

#include <vector>

#include "platform/base/VKMMathStream.h"
#include "platform/model/VKMHWBAttribute.h"

class VKMGeoFactory;

/// A stream that may know the factory in which the tags that it holds are resolved.
class VKM_EXPORT VKMHWBStream : public VKMMathStream {
public:
  explicit VKMHWBStream(VKMGeoFactory* factory = nullptr) : _factory(factory) {}
  explicit VKMHWBStream(std::vector<std::uint8_t> bytes, VKMGeoFactory* factory = nullptr);

  /// Not owned; null when there is none.
  VKMGeoFactory* GetAssociatedContainer() const { return _factory; }

private:
  VKMGeoFactory* _factory;
};

/// An attribute that can be saved and restored, and that lists the objects it refers to.
class VKM_EXPORT VKMHWBStreamAttribute : public VKMHWBAttribute {
public:
  VKM_DECLARE_ATTRIBUTE()

  bool IsPersistent() const override { return true; }
  virtual void Stream(VKMHWBStream& stream) const = 0;
  /// Runs on a new attribute.
  virtual void UnStream(VKMHWBStream& stream) = 0;

  /// A link owns nothing and keeps nothing alive. Links are counted: an object linked twice stays
  /// linked after one removal. Null, and the removal of an object never linked, are ignored.
  void AddLink(const VKMIHWBObject* object);
  void RemoveLink(const VKMIHWBObject* object);
  /// One entry for each link, oldest first.
  const std::vector<const VKMIHWBObject*>& GetLinks() const { return _links; }

protected:
  VKMHWBStreamAttribute() = default;
  /// Links are not copied.
  VKMHWBStreamAttribute(const VKMHWBStreamAttribute& other) : VKMHWBAttribute(other) {}
  VKMHWBStreamAttribute& operator=(const VKMHWBStreamAttribute&) { return *this; }

private:
  std::vector<const VKMIHWBObject*> _links;
};
