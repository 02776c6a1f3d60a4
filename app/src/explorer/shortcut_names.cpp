/*
 * Makes a distinct shortcut file name for a protected folder and recognises such names by their
 * extension.
 */
#include "app/src/explorer/shortcut_names.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/src/text.h"
#include "engine/src/sync/names.h"

namespace nimbrale {
namespace {

constexpr std::string_view kExtension = ".lnk";

// Windows drops the full stops and spaces that end a name.
std::string base_name(std::string_view folder_name) {
  // Trimmed after sanitizing, so full stops and spaces that end the sanitized name go too.
  const std::string base(trim_end(sanitize_name(folder_name), ". "));
  return base.empty() ? "Dossier" : base;
}

std::string_view without_extensions(std::string_view name) {
  while (name.ends_with(kExtension)) name.remove_suffix(kExtension.size());
  return name;
}

// Windows takes "photos.lnk" and "Photos.lnk" for the same file.
bool is_taken(std::string_view name, const std::vector<std::string>& taken) {
  return std::ranges::any_of(
      taken, [name](const std::string& other) { return equals_ignoring_ascii_case(name, other); });
}

}  // namespace

std::string shortcut_name(std::string_view folder_name, const std::vector<std::string>& taken) {
  const std::string base = base_name(folder_name);
  std::string name = fmt::format("{}{}", base, kExtension);
  // For a folder itself called "Photos.lnk" the first try is "Photos.lnk.lnk"; if that is taken,
  // the extensions come off before the number goes in, giving "Photos (2).lnk".
  for (int number = 2; is_taken(name, taken); ++number) {
    name = fmt::format("{} ({}){}", without_extensions(base), number, kExtension);
  }
  return name;
}

bool is_shortcut_name(std::string_view file_name) {
  return ascii_lower(file_name).ends_with(kExtension);
}

}  // namespace nimbrale
