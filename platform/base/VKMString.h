#pragma once

#include <compare>
#include <string>
#include <string_view>
#include <utility>

#include "platform/base/VKMList.h"

namespace vkm {

/// UTF-8 text, compared byte by byte. `Self` keeps the two string types apart.
template <class Self>
class VKM_EXPORT BasicString {
public:
  BasicString() = default;
  /// Null gives the empty text.
  BasicString(const char* text) : _text(text ? text : "") {}
  explicit BasicString(std::string_view text) : _text(text) {}

  /// Never null; valid until the string changes.
  const char* ConvertToChar() const { return _text.c_str(); }
  const std::string& AsStdString() const { return _text; }

  bool IsEmpty() const { return _text.empty(); }
  int GetLengthInByte() const { return static_cast<int>(_text.size()); }
  /// Number of code points.
  int GetLengthInChar() const {
    constexpr int kLeadMask = 0xC0;
    constexpr int kContinuation = 0x80;
    int count = 0;
    for (const char byte : _text) count += (byte & kLeadMask) != kContinuation;
    return count;
  }

  Self& Append(const Self& tail) {
    _text += tail._text;
    return static_cast<Self&>(*this);
  }
  Self& operator+=(const Self& tail) { return Append(tail); }

  friend Self operator+(Self head, const Self& tail) { return std::move(head.Append(tail)); }
  friend bool operator==(const Self& a, const Self& b) { return a._text == b._text; }
  friend std::strong_ordering operator<=>(const Self& a, const Self& b) {
    return a._text <=> b._text;
  }

private:
  std::string _text;
};

}  // namespace vkm

/// Text for the program: keys, identifiers, names.
class VKM_EXPORT VKMString : public vkm::BasicString<VKMString> {
public:
  using BasicString::BasicString;
};

/// Text for people: messages, labels, paths.
class VKM_EXPORT VKMUnicodeString : public vkm::BasicString<VKMUnicodeString> {
public:
  using BasicString::BasicString;
};

using VKMListValVKMString = VKMListVal<VKMString>;
using VKMListValVKMUnicodeString = VKMListVal<VKMUnicodeString>;
