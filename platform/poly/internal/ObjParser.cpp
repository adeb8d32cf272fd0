#include "platform/poly/internal/ObjParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <string_view>

#include "platform/poly/internal/PolygonSplitter.h"

namespace vkm {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kDefaultGroup = "default";

bool IsBlank(char letter) { return letter == ' ' || (letter >= '\t' && letter <= '\r'); }

/// A control character other than a blank, or than the mark that ends some old text files.
bool IsBinary(char letter) {
  constexpr char kEndOfText = '\x1A';
  return static_cast<unsigned char>(letter) < ' ' && !IsBlank(letter) && letter != kEndOfText;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

/// Takes the first word off `text`; empty when there is none left.
std::string_view TakeWord(std::string_view& text) {
  text = Trimmed(text);
  const std::string_view word(text.begin(), std::ranges::find_if(text, IsBlank));
  text.remove_prefix(word.size());
  return word;
}

/// The whole word must be the number.
template <class Number>
std::optional<Number> ParseNumber(std::string_view word) {
  if (word.starts_with('+') && !word.starts_with("+-")) word.remove_prefix(1);
  Number number{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), number);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return number;
}

/// Numbers hold no `#`, so one that follows a number starts a comment, as in "v 0 0 0#c". After a
/// point it is left in place, so that the malformed "1.#INF" is refused rather than read as 1.
std::string_view WithoutComment(std::string_view fields) {
  for (std::size_t index = 0; index < fields.size(); ++index) {
    if (fields[index] == '#' && (index == 0 || fields[index - 1] != '.')) {
      return fields.substr(0, index);
    }
  }
  return fields;
}

/// The vertex index of "v", "v/t", "v//n" or "v/t/n".
std::optional<int> ParseCorner(std::string_view word) {
  const std::size_t firstSlash = word.find('/');
  if (firstSlash != std::string_view::npos) {
    const std::string_view tail = word.substr(firstSlash + 1);
    const std::size_t secondSlash = tail.find('/');
    const auto isIndexOrNothing = [](std::string_view part) {
      return part.empty() || ParseNumber<int>(part).has_value();
    };
    if (tail.empty() || !isIndexOrNothing(tail.substr(0, secondSlash))) return std::nullopt;
    if (secondSlash != std::string_view::npos && !isIndexOrNothing(tail.substr(secondSlash + 1))) {
      return std::nullopt;
    }
  }
  return ParseNumber<int>(word.substr(0, firstSlash));
}

class ObjParser {
public:
  /// Takes one line, without its end. Answers false when it is faulty.
  bool ParseLine(std::string_view line) {
    if (std::ranges::any_of(line, IsBinary)) return false;
    if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    // A `#` within a word belongs to it, as in a group's name or in the malformed "1.#INF".
    for (std::size_t index = 0; index < line.size(); ++index) {
      if (line[index] == '#' && (index == 0 || IsBlank(line[index - 1]))) {
        line = line.substr(0, index);
      }
    }
    line = Trimmed(line);
    _record += line;
    if (line.ends_with('\\')) {
      _record.back() = ' ';
      return true;
    }
    const bool isSound = ParseRecord(_record);
    _record.clear();
    return isSound;
  }

  /// Faces are split last, because they may name vertices that come later in the file.
  std::optional<ObjContents> Finish() {
    if (!_record.empty() || _faces.empty()) return std::nullopt;
    IndexedMesh& mesh = _contents.mesh;
    if (std::ranges::max(_corners) >= std::ssize(mesh.points)) return std::nullopt;
    for (const Face& face : _faces) {
      if (!SplitPolygon(mesh.points,
                        std::span(_corners).subspan(face.firstCorner, face.cornerCount),
                        mesh.triangles)) {
        return std::nullopt;
      }
      _contents.groupOfTriangle.resize(mesh.triangles.size(), face.group);
    }
    _contents.groupCount = static_cast<int>(_groups.size());
    return std::move(_contents);
  }

private:
  struct Face {
    std::size_t firstCorner;
    int cornerCount;
    int group;
  };

  bool ParseRecord(std::string_view fields) {
    const std::string_view keyword = TakeWord(fields);
    if (keyword == "v") return ParseVertex(WithoutComment(fields));
    if (keyword == "f") return ParseFace(WithoutComment(fields));
    if (keyword == "g") _groupName = fields.empty() ? kDefaultGroup : Trimmed(fields);
    return true;
  }

  /// A weight or a colour may follow the coordinates.
  bool ParseVertex(std::string_view fields) {
    VKMMathPoint point;
    int count = 0;
    for (std::string_view word; !(word = TakeWord(fields)).empty(); ++count) {
      const std::optional<double> number = ParseNumber<double>(word);
      if (!number || !std::isfinite(*number)) return false;
      if (count < 3) point[count] = *number;
    }
    _contents.mesh.points.push_back(point);
    return count >= 3;
  }

  bool ParseFace(std::string_view fields) {
    const int group = _groups.try_emplace(_groupName, std::ssize(_groups)).first->second;
    const int pointCount = static_cast<int>(_contents.mesh.points.size());
    Face face{_corners.size(), 0, group};
    for (std::string_view word; !(word = TakeWord(fields)).empty(); ++face.cornerCount) {
      const std::optional<int> index = ParseCorner(word);
      if (!index || *index == 0 || *index < -pointCount) return false;
      _corners.push_back(*index > 0 ? *index - 1 : pointCount + *index);
    }
    _faces.push_back(face);
    return face.cornerCount >= 3;
  }

  ObjContents _contents;
  std::vector<int> _corners;
  std::vector<Face> _faces;
  std::map<std::string, int> _groups;
  std::string _groupName{kDefaultGroup};
  std::string _record;  // holds the start of a record that a backslash continues
};

}  // namespace

std::optional<ObjContents> ParseObjFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  ObjParser parser;
  // Lines end with a line feed, a carriage return, or both, as writers on each system leave them.
  for (std::string text; std::getline(file, text);) {
    std::string_view rest = text;
    while (true) {
      const std::size_t end = rest.find('\r');
      if (!parser.ParseLine(rest.substr(0, end))) return std::nullopt;
      if (end == std::string_view::npos || end + 1 == rest.size()) break;
      rest.remove_prefix(end + 1);
    }
  }
  if (file.bad()) return std::nullopt;
  return parser.Finish();
}

}  // namespace vkm
