#pragma once

#include "platform/base/VKMExport.h"
#include "platform/base/VKMList.h"
#include "platform/base/VKMString.h"

/// The types of segment as the user sees them: key, display name, colour and icon.
///
/// The codes, from 0, are those of the keys NoForm, Line, Plane, Circle, Cylinder, Cone, Sphere,
/// Torus, Fillet, FreeSurf, Band, CurvedPlane, Revolve, Sweep, Chamfer, Draft and Extrusion.
/// Display names come from the catalog "VKMCldClassify", and are empty where it has none.
class VKM_EXPORT VKMCldClassify {
public:
  /// These four append to the list, in code order. The available types are those that the user may
  /// pick: NoForm, Plane, Cylinder, Cone, Sphere, Torus, Fillet and FreeSurf.
  static void GetAllTypes(VKMListValVKMString& keys);
  static void GetAvailableTypes(VKMListValVKMString& keys);
  static void GetAllNames(VKMListValVKMUnicodeString& names);
  static void GetAvailableNames(VKMListValVKMUnicodeString& names);

  static void GetName(const VKMString& key, VKMUnicodeString& name);

  /// These two raise the index error for a code outside 0 to 16.
  static void GetName(int code, VKMString& key);
  static void GetName(int code, VKMUnicodeString& name);

  /// The lowest code with that display name; 0 when there is none.
  static int GetType(const VKMUnicodeString& name);

  /// Components from 0 to 255, and a file name. Any code that is not available looks like NoForm.
  static void GetColor(int code, unsigned int& red, unsigned int& green, unsigned int& blue);
  static void GetIcon(int code, VKMUnicodeString& icon);
};
