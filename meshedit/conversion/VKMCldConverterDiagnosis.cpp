/*
 * Counts defects by bit pattern and turns the counts into text from the message catalog. A
 * family's _Add matches a code against its table and raises the counters; _BuildMessage later
 * reads severity and level from the bits of each counted pattern and finds the defect's own text
 * through the same table. The converter's diagnosis holds three such families, adds up their
 * counts and joins their messages, with general advice at the end.
 */
#include "VKMCldConverterDiagnosis.h"

#include <initializer_list>
#include <string>

#include "meshedit/conversion/DefectFamily.h"
#include "platform/base/VKMMsgCatalog.h"

namespace {

constexpr unsigned int kFirstSeverityBit = 0x1;
constexpr unsigned int kFirstLevelBit = 0x10;

VKMUnicodeString TextOf(const VKMString& key) {
  return VKMMsgCatalog::BuildMessage("VKMCldConverterDiagnosis", key);
}

/// `keys` stand for successive bits from `bit` on, and the highest that is set wins.
VKMString KeyOfHighestBit(unsigned int pattern, unsigned int bit, const VKMString& prefix,
                          std::initializer_list<const char*> keys) {
  VKMString chosen;
  for (const char* key : keys) {
    // A null key gives no text, yet its bit is still stepped over, so keys after it keep their
    // places. With pattern 0x42, the severity keys yield "Severity.SeriousError" from 0x2 and the
    // level keys "Level.Face" from 0x40, each behind the prefix.
    if (key && (pattern & bit) != 0) chosen = prefix + key;
    bit <<= 1;
  }
  return chosen;
}

}  // namespace

void VKMCldConverterRootDiagnosis::_AddIfMatching(unsigned int code, unsigned int pattern) {
  // A zero pattern cannot tell defects apart, so its matches are counted under the code.
  if (_IsMatching(code, pattern)) ++_counts[pattern != 0 ? pattern : code];
}

void VKMCldConverterRootDiagnosis::_Add(unsigned int code, const vkm::DefectFamily& family) {
  // No early exit: a code that matches several rows raises a counter for each.
  for (const vkm::DefectKind& kind : family.kinds) _AddIfMatching(code, kind.pattern);
}

VKMUnicodeString VKMCldConverterRootDiagnosis::_BuildMessage(const VKMString& severityKey,
                                                             const VKMString& levelKey,
                                                             const char* errorKey) const {
  return TextOf(severityKey) + TextOf(levelKey) + TextOf(errorKey);
}

VKMUnicodeString VKMCldConverterRootDiagnosis::_BuildMessage(
    const vkm::DefectFamily& family) const {
  // Without this, a family with no defects would still print its header.
  if (_counts.empty()) return {};
  const VKMString prefix = family.keyPrefix;
  VKMUnicodeString message = TextOf(prefix + "Header");
  for (const auto& [pattern, count] : _counts) {
    message += VKMUnicodeString("- " + std::to_string(count) + " ");
    if (pattern == 0) message += TextOf(prefix + "NoError");

    const VKMString severity =
        KeyOfHighestBit(pattern, kFirstSeverityBit, prefix,
                        {"Severity.FatalError", "Severity.SeriousError", "Severity.Warning"});
    const VKMString level = KeyOfHighestBit(
        pattern, kFirstLevelBit, prefix,
        {"Level.Vertex", "Level.Edge", "Level.Face", "Level.Body", family.extraLevelKey});
    for (const vkm::DefectKind& kind : family.kinds) {
      if (!kind.key || !_IsMatching(pattern, kind.pattern)) continue;
      message += _BuildMessage(severity, level, (prefix + kind.key).ConvertToChar());
    }
  }
  return message;
}

std::uint64_t VKMCldConverterDiagnosis::GetNbErrors() const {
  return _geometrical.GetNbDiagnosis() + _topological.GetNbDiagnosis() +
         _miscellaneous.GetNbDiagnosis();
}

void VKMCldConverterDiagnosis::Clear() {
  _geometrical.Clear();
  _topological.Clear();
  _miscellaneous.Clear();
}

VKMUnicodeString VKMCldConverterDiagnosis::BuildMessage() const {
  const VKMCldConverterRootDiagnosis* const families[] = {&_geometrical, &_topological,
                                                          &_miscellaneous};
  VKMUnicodeString message;
  for (const VKMCldConverterRootDiagnosis* family : families) {
    // The count is tested here too, so that an empty family leaves no blank line.
    if (family->GetNbDiagnosis() != 0) message += family->BuildMessage() + "\n";
  }
  return message + _BuildMessage("Advice");
}

VKMUnicodeString VKMCldConverterDiagnosis::_BuildMessage(const char* key) const {
  return TextOf(key);
}
