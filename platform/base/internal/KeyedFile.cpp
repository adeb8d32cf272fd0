/*
 * Reads and writes the keyed text format. `ReadKeyedFile` loads the whole file and lets a
 * `Scanner` consume it from the front, entry by entry; one malformed entry rejects the file.
 * `WriteKeyedFile` quotes every key and text, fills a draft beside the target and renames it into
 * place.
 */
#include "platform/base/internal/KeyedFile.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace vkm {
namespace {

// Each character of the first is written as a backslash and that of the second.
constexpr std::string_view kSpecial = "\n\t\"\\";
constexpr std::string_view kEscaped = "nt\"\\";

// Only views the text, which must outlive the scanner.
class Scanner {
public:
  explicit Scanner(std::string_view text) : _rest(text) {}

  /// Skips empty lines and comments; false at the end.
  bool FindEntry() {
    for (Skip(" \t\r\n"); _rest.starts_with('#'); Skip(" \t\r\n")) TakeUntil("\n");
    return !_rest.empty();
  }

  /// Takes the character if it is next on this line.
  bool Accept(char character) {
    // Line breaks are not skipped, so an entry's texts end with its line.
    Skip(" \t");
    if (!_rest.starts_with(character)) return false;
    _rest.remove_prefix(1);
    return true;
  }

  std::optional<std::string> TakeKey() {
    return Accept('"') ? TakeQuoted() : std::string(TakeUntil(" \t\r\n="));
  }

  /// What follows an opening quote.
  std::optional<std::string> TakeQuoted() {
    std::string text;
    while (true) {
      text += TakeUntil("\"\\");
      // `Accept` has no blanks to skip here: the rest is empty or starts with a quote or a
      // backslash, so blanks inside the text survive.
      if (Accept('"')) return text;
      // Fewer than two characters mean a missing closing quote or a lone backslash; both fail, as
      // does an unknown escape such as `\x`.
      const std::size_t escape = _rest.size() < 2 ? kEscaped.npos : kEscaped.find(_rest[1]);
      if (escape == kEscaped.npos) return std::nullopt;
      text += kSpecial[escape];
      _rest.remove_prefix(2);
    }
  }

private:
  // A length of `npos`, from a search that finds nothing, takes all that is left.
  std::string_view Take(std::size_t length) {
    const std::string_view taken = _rest.substr(0, length);
    _rest.remove_prefix(taken.size());
    return taken;
  }
  std::string_view TakeUntil(std::string_view stops) { return Take(_rest.find_first_of(stops)); }
  void Skip(std::string_view blanks) { Take(_rest.find_first_not_of(blanks)); }

  std::string_view _rest;
};

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (const char character : text) {
    const std::size_t escape = kSpecial.find(character);
    if (escape != kSpecial.npos) quoted += '\\';
    quoted += escape == kSpecial.npos ? character : kEscaped[escape];
  }
  return quoted + '"';
}

}  // namespace

std::optional<KeyedTexts> ReadKeyedFile(const std::string& path) {
  const std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  const std::string contents = (std::ostringstream() << file.rdbuf()).str();

  KeyedTexts entries;
  for (Scanner scanner(contents); scanner.FindEntry();) {
    const std::optional<std::string> key = scanner.TakeKey();
    if (!key || !scanner.Accept('=')) return std::nullopt;
    std::vector<std::string>& texts = entries[*key] = {};
    while (scanner.Accept('"')) {
      std::optional<std::string> text = scanner.TakeQuoted();
      if (!text) return std::nullopt;
      texts.push_back(std::move(*text));
    }
  }
  return entries;
}

bool WriteKeyedFile(const std::string& path, const KeyedTexts& entries) {
  // Lies in the target's directory, so that `rename` can replace the file in one step. The process
  // id keeps two processes apart, but not two threads.
  const std::string draft = path + "." + std::to_string(getpid());
  std::ofstream file(draft, std::ios::binary);
  for (const auto& [key, texts] : entries) {
    file << Quoted(key) << " =";
    for (const std::string& text : texts) file << ' ' << Quoted(text);
    file << '\n';
  }
  // Closing first makes a failed flush count in the check below.
  file.close();
  if (file && std::rename(draft.c_str(), path.c_str()) == 0) return true;
  std::remove(draft.c_str());
  return false;
}

bool IsPlainFileName(std::string_view name) {
  // The explicit length keeps the null character in the set.
  constexpr std::string_view kRefused("/\\\0", 3);
  return !name.empty() && name.find_first_of(kRefused) == name.npos;
}

}  // namespace vkm
