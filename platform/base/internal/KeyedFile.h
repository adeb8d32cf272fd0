#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vkm {

/// The text format of catalogs and saved settings: keys, each with a list of texts.
///
///     # A comment.
///     Plain.Key = "first text" "second text"
///     "any other key" = "a line\n"
///
/// Between quotes every character stands for itself, line breaks included, except for the escapes
/// `\n`, `\t`, `\"` and `\\`. The last entry of a key holds.
using KeyedTexts = std::map<std::string, std::vector<std::string>>;

/// Empty for a file that is missing or malformed.
std::optional<KeyedTexts> ReadKeyedFile(const std::string& path);

/// Replaces the file in one step, so that a failure leaves the previous one whole.
bool WriteKeyedFile(const std::string& path, const KeyedTexts& entries);

/// Whether a name can only mean a file directly inside a directory.
bool IsPlainFileName(std::string_view name);

}  // namespace vkm
