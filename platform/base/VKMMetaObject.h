#pragma once

#include <string>

#include "platform/base/VKMExport.h"
#include "platform/base/VKMGuid.h"

/// Run-time description of a class. There is one per name, and it lives as long as the program.
class VKM_EXPORT VKMMetaObject {
public:
  enum class Kind { Implementation = 1, Interface = 2, LateType = 3, Extension = 4, Tie = 6 };

  /// The meta object of `name`, made at the first call; later calls ignore the other arguments.
  /// `extended` names the class to which an extension adds an interface. Safe from any thread and
  /// from static initialisers.
  static const VKMMetaObject* Declare(const char* name, const VKMMetaObject* parent,
                                      const char* framework = "VKMPlatform",
                                      Kind kind = Kind::Implementation, const char* extended = "");
  /// Null when no class of that name has been declared.
  static const VKMMetaObject* Find(const char* name);

  VKMMetaObject(const VKMMetaObject&) = delete;
  VKMMetaObject& operator=(const VKMMetaObject&) = delete;

  /// The class name.
  const char* IsA() const { return _name.c_str(); }
  /// Whether this class or one of its ancestors has that name.
  bool IsAKindOf(const char* name) const;
  bool IsAKindOf(const GUID& classId) const;
  const VKMMetaObject* GetParent() const { return _parent; }
  const GUID& GetClassId() const { return _id; }
  const char* GetFramework() const { return _framework.c_str(); }
  Kind GetKind() const { return _kind; }
  /// Empty unless this is an extension.
  const char* GetExtendedName() const { return _extended.c_str(); }

private:
  VKMMetaObject(const char* name, const VKMMetaObject* parent, const char* framework, Kind kind,
                const char* extended);

  std::string _name;
  const VKMMetaObject* _parent;
  GUID _id;
  std::string _framework;
  Kind _kind;
  std::string _extended;
};
