/*
 * Turns a folder into an entry of the navigation pane by writing a list of registry records, and
 * takes the entry away by deleting them. The class identifier from the settings ties together the
 * class, its listing in the name space and the value that hides the desktop icon. Registration and
 * removal must therefore keep to the same three places. Both end by announcing the change to the
 * Explorer.
 */
#include "app/src/explorer/nav_pane.h"

#include <string>
#include <vector>

#include "base/src/settings.h"
#include "platform/src/system/environment.h"

namespace nimbrale {
namespace {

using platform::ExpandableText;
using platform::Path;

constexpr char kEntryName[] = "Nimbrale";

// The shell's own class for an item that stands for a folder of the disk.
constexpr char kFolderShortcutClass[] = "{0E5AAE11-A475-4c5b-AB00-C66DE400274E}";

constexpr std::uint32_t kBesideCloudProviders = 0x42;
constexpr std::uint32_t kReadOnlyDirectory = 0x11;
constexpr std::uint32_t kFolderValueFlags = 0x28;
constexpr std::uint32_t kFileSystemFolderWithChildren = 0xF080004D;

// Whatever is in the pane also shows on the desktop, unless this key hides it.
constexpr char kHiddenIconsKey[] =
    R"(Software\Microsoft\Windows\CurrentVersion\Explorer\HideDesktopIcons\NewStartPanel)";

std::string class_identifier() { return std::string(settings::kClassIdentifier); }

std::string class_key() { return R"(Software\Classes\CLSID\)" + class_identifier(); }

std::string name_space_key() {
  return R"(Software\Microsoft\Windows\CurrentVersion\Explorer\Desktop\NameSpace\)" +
         class_identifier();
}

// One registry value; an empty name means the default value of the key.
struct Record {
  std::string key;
  std::string name;
  platform::RegistryValue value;
};

// The order matters on a first registration: the class is described in full before the name space
// lists it, so a write that fails early leaves no listing of a half-described class. The ",0"
// after the program's path picks its first icon.
std::vector<Record> records(const Path& program, const Path& folder) {
  const std::string key = class_key();
  const std::string properties = key + R"(\Instance\InitPropertyBag)";
  return {
      {key, "", kEntryName},
      {key, "System.IsPinnedToNameSpaceTree", 1U},
      {key, "SortOrderIndex", kBesideCloudProviders},
      {key + R"(\DefaultIcon)", "", program.display() + ",0"},
      {key + R"(\InProcServer32)", "", ExpandableText{R"(%SystemRoot%\system32\shell32.dll)"}},
      {key + R"(\Instance)", "CLSID", kFolderShortcutClass},
      {properties, "Attributes", kReadOnlyDirectory},
      {properties, "TargetFolderPath", ExpandableText{folder.display()}},
      {key + R"(\ShellFolder)", "FolderValueFlags", kFolderValueFlags},
      {key + R"(\ShellFolder)", "Attributes", kFileSystemFolderWithChildren},
      {name_space_key(), "", kEntryName},
      {kHiddenIconsKey, class_identifier(), 1U},
  };
}

// Stops at the first failure and leaves the earlier records in place; the next registration writes
// over them.
platform::SystemResult<void> write(platform::Explorer& explorer, const std::vector<Record>& all) {
  for (const Record& record : all) TRY(explorer.set_value(record.key, record.name, record.value));
  return {};
}

}  // namespace

TextResult<void> register_nav_pane(platform::Explorer& explorer, const Path& folder) {
  // Fetched before anything is written, so a failure here leaves the registry as it was.
  const Path program = TRY(platform::executable_path().map_error(&platform::SystemError::text));
  const auto written = write(explorer, records(program, folder));
  // Announced after a failure too, since some of the records may have been written.
  explorer.announce_change();
  if (!written) return fail("entrée de l'Explorateur non créée : " + written.error().text());
  return {};
}

// The results are ignored so that an entry that is partly gone still loses the rest. Under the key
// for hidden icons just the one value goes, because other programs' icons have theirs there.
void unregister_nav_pane(platform::Explorer& explorer) {
  (void)explorer.delete_key(name_space_key());
  (void)explorer.delete_key(class_key());
  (void)explorer.delete_value(kHiddenIconsKey, class_identifier());
  explorer.announce_change();
}

}  // namespace nimbrale
