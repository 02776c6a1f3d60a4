#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrale::platform {

/// A local path that keeps every name the disk can hold: the raw bytes on Linux, and on Windows
/// UTF-8 extended to unpaired surrogates (WTF-8). Nothing here touches the disk. Comparisons go
/// component by component, so the style and number of separators do not count; letter case does.
class Path {
 public:
  Path() = default;
  explicit Path(std::string bytes) : bytes_(std::move(bytes)) {}

  [[nodiscard]] const std::string& bytes() const { return bytes_; }
  [[nodiscard]] bool empty() const { return bytes_.empty(); }

  /// For people: what is not valid Unicode shows as U+FFFD.
  [[nodiscard]] std::string display() const;

  /// Appends with the system's separator. A name from outside must pass `is_plain_name` first.
  [[nodiscard]] Path operator/(std::string_view name) const;

  /// None for a root: "/", "C:\", "\\server\share". Empty for a lone relative name.
  [[nodiscard]] std::optional<Path> parent() const;

  /// The last component; empty for a root.
  [[nodiscard]] std::string_view file_name() const;

  /// The components that follow `ancestor`, as views into this path; none when this path is
  /// neither `ancestor` nor below it.
  [[nodiscard]] std::optional<std::vector<std::string_view>> below(const Path& ancestor) const;

  [[nodiscard]] bool starts_with(const Path& ancestor) const { return below(ancestor).has_value(); }

  /// As `below`, but with the system's own comparison: on Windows, letter case and the
  /// extended-length form do not count.
  [[nodiscard]] std::optional<std::vector<std::string_view>> below_for_system(
      const Path& ancestor) const;

  friend bool operator==(const Path& a, const Path& b);

 private:
  std::string bytes_;
};

/// Whether appending `name` to a folder gives a child of exactly that name. False for "", "." and
/// "..", for separators and NUL, and on Windows for a colon and the other forbidden characters.
bool is_plain_name(std::string_view name);

}  // namespace nimbrale::platform
