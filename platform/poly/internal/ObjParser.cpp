#include "platform/poly/internal/ObjParser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <span>
#include <string_view>

#include "platform/base/VKMHWBOutput.h"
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

std::string Quoted(std::string_view word) {
  constexpr std::size_t kLongestQuote = 40;
  return "'" + std::string(word.substr(0, kLongestQuote)) +
         (word.size() > kLongestQuote ? "...'" : "'");
}

class ObjParser {
public:
  /// Takes one line, without its end. Answers the reason when it is faulty.
  std::optional<std::string> ParseLine(std::string_view line) {
    ++_lineNumber;
    if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
    // A `#` within a word belongs to it, as in a group's name or in the malformed "1.#INF".
    for (std::size_t index = 0; index < line.size(); ++index) {
      if (line[index] == '#' && (index == 0 || IsBlank(line[index - 1]))) {
        line = line.substr(0, index);
      }
    }
    line = Trimmed(line);
    if (_record.empty()) _recordLine = _lineNumber;
    if (_record.size() + line.size() > kLongestObjLine) return LongLine();
    _record += line;
    if (line.ends_with('\\')) {
      _record.back() = ' ';
      return std::nullopt;
    }
    std::optional<std::string> fault = ParseRecord(_record);
    _record.clear();
    return fault;
  }

  static std::string LongLine() {
    return "the line is longer than " + std::to_string(kLongestObjLine) + " bytes";
  }

  /// The line of the record being read, which may have started on an earlier line.
  int RecordLine() const { return _recordLine; }

  /// Faces are split last, because they may name vertices that come later in the file.
  ObjReading Finish() {
    if (!_record.empty())
      return Refused(_recordLine, "the record goes on past the end of the file");
    if (_faces.empty()) return Refused(0, "the file has no face");
    IndexedMesh& mesh = _contents.mesh;
    const int pointCount = static_cast<int>(mesh.points.size());
    for (const Face& face : _faces) {
      const auto corners = std::span(_corners).subspan(face.firstCorner, face.cornerCount);
      if (const int highest = std::ranges::max(corners); highest >= pointCount) {
        return Refused(face.line, "the face names vertex " + std::to_string(highest + 1) +
                                      " and the file has " + std::to_string(pointCount));
      }
    }
    for (const Face& face : _faces) {
      if (!SplitPolygon(mesh.points,
                        std::span(_corners).subspan(face.firstCorner, face.cornerCount),
                        mesh.triangles)) {
        return Refused(face.line,
                       "no triangles facing the face's way can tile it, as when it "
                       "crosses itself");
      }
      _contents.groupOfTriangle.resize(mesh.triangles.size(), face.group);
    }
    _contents.groupCount = static_cast<int>(_groups.size());
    return {std::move(_contents), {}};
  }

  static ObjReading Refused(int line, std::string reason) {
    return {std::nullopt, {line, std::move(reason)}};
  }

private:
  struct Face {
    std::size_t firstCorner;
    int cornerCount;
    int group;
    int line;
  };

  std::optional<std::string> ParseRecord(std::string_view fields) {
    const std::string_view keyword = TakeWord(fields);
    if (keyword == "v") return ParseVertex(WithoutComment(fields));
    if (keyword == "f") return ParseFace(WithoutComment(fields));
    if (keyword == "g") _groupName = fields.empty() ? kDefaultGroup : Trimmed(fields);
    return std::nullopt;
  }

  /// A weight or a colour may follow the coordinates.
  std::optional<std::string> ParseVertex(std::string_view fields) {
    VKMMathPoint point;
    int count = 0;
    for (std::string_view word; !(word = TakeWord(fields)).empty(); ++count) {
      const std::optional<double> number = ParseNumber<double>(word);
      if (!number) return "the coordinate " + Quoted(word) + " is no number";
      if (!std::isfinite(*number)) return "the coordinate " + Quoted(word) + " is not finite";
      if (count < 3) point[count] = *number;
    }
    if (count < 3)
      return "a vertex needs three coordinates, and this one has " + std::to_string(count);
    _contents.mesh.points.push_back(point);
    return std::nullopt;
  }

  std::optional<std::string> ParseFace(std::string_view fields) {
    const int group = _groups.try_emplace(_groupName, std::ssize(_groups)).first->second;
    const int pointCount = static_cast<int>(_contents.mesh.points.size());
    Face face{_corners.size(), 0, group, _recordLine};
    for (std::string_view word; !(word = TakeWord(fields)).empty(); ++face.cornerCount) {
      const std::optional<int> index = ParseCorner(word);
      if (!index) return "the corner " + Quoted(word) + " is no vertex index";
      if (*index == 0) return std::string("vertex indices count from 1, and this one is 0");
      if (*index < -pointCount) {
        return "the corner " + Quoted(word) + " counts back past the first vertex";
      }
      _corners.push_back(*index > 0 ? *index - 1 : pointCount + *index);
    }
    if (face.cornerCount < 3) {
      return "a face needs three corners, and this one has " + std::to_string(face.cornerCount);
    }
    _faces.push_back(face);
    return std::nullopt;
  }

  ObjContents _contents;
  std::vector<int> _corners;
  std::vector<Face> _faces;
  std::map<std::string, int> _groups;
  std::string _groupName{kDefaultGroup};
  std::string _record;  // holds the start of a record that a backslash continues
  int _lineNumber = 0;
  int _recordLine = 0;
};

/// A line that the file ends without a line end. When it holds a record and no comment, the file
/// may have been cut inside it, as "f 12 13 14" cut to "f 12 13 1": that is refused, so that a cut
/// file reads as a part of its mesh or not at all.
bool MayBeCut(std::string_view line) {
  if (line.find('#') != std::string_view::npos) return false;
  if (line.starts_with(kByteOrderMark)) line.remove_prefix(kByteOrderMark.size());
  constexpr char kEndOfText = '\x1A';
  while (!line.empty() && (IsBlank(line.back()) || line.back() == kEndOfText))
    line.remove_suffix(1);
  return !Trimmed(line).empty();
}

}  // namespace

std::string ObjError::Describe() const {
  return line > 0 ? "line " + std::to_string(line) + ": " + reason : reason;
}

namespace {

ObjReading ReadObjFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return ObjParser::Refused(0, "the file cannot be opened");
  ObjParser parser;
  std::string line;
  bool afterReturn = false;  // a line feed right after a carriage return ends no further line
  int lineNumber = 1;
  const auto endLine = [&]() -> std::optional<ObjReading> {
    if (std::optional<std::string> fault = parser.ParseLine(line)) {
      return ObjParser::Refused(parser.RecordLine(), std::move(*fault));
    }
    line.clear();
    ++lineNumber;
    return std::nullopt;
  };
  // Lines end with a line feed, a carriage return, or both, as writers on each system leave them.
  // The file goes by blocks, so that a binary or endless one is refused as soon as that shows.
  constexpr std::size_t kBlockSize = std::size_t{1} << 20;
  std::vector<char> block(kBlockSize);
  while (file) {
    file.read(block.data(), std::ssize(block));
    for (const char letter : std::span(block.data(), static_cast<std::size_t>(file.gcount()))) {
      const bool isFeed = letter == '\n';
      if (isFeed && afterReturn) {
        afterReturn = false;
        continue;
      }
      afterReturn = letter == '\r';
      if (isFeed || afterReturn) {
        if (std::optional<ObjReading> refusal = endLine()) return std::move(*refusal);
        continue;
      }
      if (IsBinary(letter)) {
        return ObjParser::Refused(lineNumber,
                                  "the line holds a control character: the file is not text");
      }
      if (line.size() == kLongestObjLine)
        return ObjParser::Refused(lineNumber, ObjParser::LongLine());
      line += letter;
    }
  }
  if (file.bad()) return ObjParser::Refused(lineNumber, "the file cannot be read to its end");
  if (!line.empty()) {
    if (MayBeCut(line)) {
      return ObjParser::Refused(
          lineNumber,
          "the last line has no line end, so the file may be cut short: if it "
          "is whole, end it with a line end");
    }
    if (std::optional<ObjReading> refusal = endLine()) return std::move(*refusal);
  }
  return parser.Finish();
}

}  // namespace

ObjReading ParseObjFile(const std::string& path) {
  ObjReading reading = ReadObjFile(path);
  if (!reading.contents) {
    VKMHWBOutput::GetOut() << "OBJ file '" << path << "' refused, " << reading.error.Describe()
                           << '\n';
  }
  return reading;
}

}  // namespace vkm
