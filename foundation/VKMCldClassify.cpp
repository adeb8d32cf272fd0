/*
 * Answers questions about segment types from one table in which the position is the code. Keys
 * come straight from the table, display names go through the message catalogue, and a display name
 * is turned back into a code by searching the full list. A code outside the table gets the colour
 * and icon of entry 0, but is refused when its name is asked for.
 */
#include "VKMCldClassify.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "platform/base/VKMMsgCatalog.h"

namespace {

// The defaults describe a type that is not offered: a row with just a key is unavailable, white,
// and has the icon of entry 0.
struct SegmentType {
  const char* key;
  bool available = false;
  unsigned int red = 255;
  unsigned int green = 255;
  unsigned int blue = 255;
  const char* icon = "I_CldNoForm.png";
};

/// The position is the code, which segment attributes store.
constexpr SegmentType kTypes[] = {
    {"NoForm", true},
    {"Line"},
    {"Plane", true, 255, 0, 0, "I_CldPlane.png"},
    {"Circle"},
    {"Cylinder", true, 0, 0, 255, "I_CldCylinder.png"},
    {"Cone", true, 255, 255, 0, "I_CldCone.png"},
    {"Sphere", true, 0, 255, 255, "I_CldSphere.png"},
    {"Torus", true, 255, 0, 255, "I_CldTorus.png"},
    {"Fillet", true, 0, 255, 0, "I_CldFillet.png"},
    {"FreeSurf", true, 0, 0, 0, "I_CldFreeSurf.png"},
    {"Band"},
    {"CurvedPlane"},
    {"Revolve"},
    {"Sweep"},
    {"Chamfer"},
    {"Draft"},
    {"Extrusion"},
};

// The table has 17 rows, so -1 and 17 both give entry 0.
const SegmentType& LookOf(int code) {
  return kTypes[code >= 0 && code < std::ssize(kTypes) ? code : 0];
}

VKMUnicodeString DisplayName(const VKMString& key) {
  return VKMMsgCatalog::BuildMessage("VKMCldClassify", key + ".Text");
}

}  // namespace

void VKMCldClassify::GetAllTypes(VKMListValVKMString& keys) {
  for (const SegmentType& type : kTypes) keys.Append(type.key);
}

// Positions in this shorter list are not codes: Cylinder comes third here but has code 4.
void VKMCldClassify::GetAvailableTypes(VKMListValVKMString& keys) {
  for (const SegmentType& type : kTypes) {
    if (type.available) keys.Append(type.key);
  }
}

void VKMCldClassify::GetAllNames(VKMListValVKMUnicodeString& names) {
  for (const SegmentType& type : kTypes) names.Append(DisplayName(type.key));
}

void VKMCldClassify::GetAvailableNames(VKMListValVKMUnicodeString& names) {
  for (const SegmentType& type : kTypes) {
    if (type.available) names.Append(DisplayName(type.key));
  }
}

void VKMCldClassify::GetName(const VKMString& key, VKMUnicodeString& name) {
  name = DisplayName(key);
}

// Code 16 is checked as 17 and passes; code 17 is checked as 18, and -1 as 0, and both are refused
// before the table is read.
void VKMCldClassify::GetName(int code, VKMString& key) {
  // The error names the position from 1. The largest int has no successor, and is refused as it is.
  vkm::CheckIndex(std::min(code, std::numeric_limits<int>::max() - 1) + 1, std::ssize(kTypes));
  key = kTypes[code].key;
}

void VKMCldClassify::GetName(int code, VKMUnicodeString& name) {
  VKMString key;
  GetName(code, key);
  name = DisplayName(key);
}

// Searches all names and not just the available ones, since only there does the position match the
// code. Positions count from 1: the name of Plane is found at 3 and gives 2. An unknown name gives
// 0, the same answer as for NoForm.
int VKMCldClassify::GetType(const VKMUnicodeString& name) {
  VKMListValVKMUnicodeString names;
  GetAllNames(names);
  return std::max(names.Locate(name) - 1, 0);
}

void VKMCldClassify::GetColor(int code, unsigned int& red, unsigned int& green,
                              unsigned int& blue) {
  const SegmentType& look = LookOf(code);
  red = look.red;
  green = look.green;
  blue = look.blue;
}

void VKMCldClassify::GetIcon(int code, VKMUnicodeString& icon) { icon = LookOf(code).icon; }
