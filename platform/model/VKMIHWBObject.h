#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/VKMBaseUnknown.h"

class VKMGeoFactory;
class VKMHWBAttrId;
class VKMHWBAttribute;
class VKMTolerance;

/// Code of a class of model objects, for `IsATypeOf`.
using VKMGeometricType = std::uint32_t;

/// How much a removal gives up.
enum class VKMRemoval {
  Alone = 0,             ///< the object only
  WithDependencies = 1,  ///< also what only it used, and so on down
};

/// An object of a model: it has a type, carries attributes, and belongs to a factory.
///
/// **In a factory**, the factory owns it and callers need no reference. `VKMGeoFactory::Remove` is
/// a request: the object stays whole while another object uses it or anyone holds a reference, and
/// goes with the last of these. What has gone keeps its address and tag until the factory closes.
/// `Release` never destroys it, even without a matching `AddRef`.
///
/// **Without a factory**, it is a plain counted object that a use also keeps alive.
class VKM_EXPORT VKMIHWBObject : public VKMBaseUnknown {
public:
  VKM_DECLARE_CLASS(VKMIHWBObject, VKMBaseUnknown)

  VKMIHWBObject(const VKMIHWBObject&) = delete;
  VKMIHWBObject& operator=(const VKMIHWBObject&) = delete;
  ~VKMIHWBObject() override;

  /// The code of the object's own class.
  virtual VKMGeometricType GetTypeCode() const { return 0; }
  /// Whether `type` is the code of its class or of an ancestor.
  virtual bool IsATypeOf(VKMGeometricType /*type*/) const { return false; }

  /// Null when it has none.
  VKMGeoFactory* GetFactory() const { return _factory; }
  /// The factory's, or the default one.
  const VKMTolerance& GetTolerance() const;
  /// Rank of creation in the factory, from 1 and never reused; 0 if it never had a factory.
  std::uint32_t GetPersistentTag() const { return _tag; }
  /// Whether a removal has taken effect; false while the request waits for the last user.
  bool IsGone() const { return _life == Life::Gone; }
  /// The objects that it uses directly, such as the point set of a cloud entity.
  const std::vector<VKMIHWBObject*>& GetLinkedObjects() const { return _used; }

  /// The attribute of exactly that identifier, or null.
  VKMHWBAttribute* GetAttribute(const VKMHWBAttrId* id) const;
  template <class Attribute>
  Attribute* GetAttribute() const {
    return static_cast<Attribute*>(GetAttribute(Attribute::GetId()));
  }
  /// In order of attachment.
  const std::vector<VKMHWBAttribute*>& GetAttributes() const { return _attributes; }
  /// Takes over the caller's reference, and destroys the attribute of the same identifier that was
  /// there. Null, or an attribute that is attached already, changes nothing.
  void PutAttribute(VKMHWBAttribute* attribute);
  /// Detaches and destroys. Null, or an attribute that is not on this object, is ignored.
  void ReleaseAttribute(VKMHWBAttribute* attribute);

protected:
  VKMIHWBObject() = default;

  /// A class calls `Use` whenever it stores a pointer to another object, in its constructor too,
  /// and `StopUsing` when it drops one. Uses are counted and null is ignored. Going, closing and
  /// destruction drop all uses, so `FreeContents` and destructors need not.
  void Use(const VKMIHWBObject* object);
  void StopUsing(const VKMIHWBObject* object);
  /// Stores `next` in `member` and moves the use over.
  template <class T, class U>
  void ReplaceUse(T*& member, U next) {
    T* const previous = member;
    member = next;
    Use(member);
    StopUsing(previous);
  }

  /// Frees what is large and leaves an empty object that is safe to query. Runs once, when the
  /// object goes or its factory closes, after its attributes are destroyed. The objects that it
  /// uses still exist, but at closing they may be empty. By default all stays readable.
  virtual void FreeContents() {}
  /// True for an object that nobody removes by name: it goes, alone, once its last user has.
  virtual bool GoesWithLastUser() const { return false; }

private:
  friend class VKMGeoFactory;

  enum class Life : std::uint8_t { Held, Removed, Going, Gone };

  void OnLastRelease() const final;
  bool IsInUse() const { return _userCount > 0 || GetRefCount() > 0; }
  void RequestRemoval(VKMRemoval mode);
  void GoIfUnused();
  void Go(VKMRemoval mode);
  void DestroyAttributes();
  void DropUses(VKMRemoval mode);
  void LoseUser(VKMRemoval mode);

  VKMGeoFactory* _factory = nullptr;
  std::vector<VKMHWBAttribute*> _attributes;
  std::vector<VKMIHWBObject*> _used;
  std::uint32_t _tag = 0;
  int _userCount = 0;
  VKMRemoval _removal = VKMRemoval::Alone;
  Life _life = Life::Held;
};

/// At the top of a model class: declares its code (`Class::kType`), its parent and its meta object.
/// What follows is public.
#define VKM_DECLARE_GEOMETRY(Class, Parent, code)                 \
public:                                                           \
  VKM_DECLARE_CLASS(Class, Parent)                                \
  static constexpr VKMGeometricType kType = code;                 \
  VKMGeometricType GetTypeCode() const override { return kType; } \
  bool IsATypeOf(VKMGeometricType type) const override {          \
    return type == kType || Parent::IsATypeOf(type);              \
  }
