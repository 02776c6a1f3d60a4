#include "platform/src/system/file.h"

#include <array>

#include "platform/src/system/file_system.h"
#include "platform/src/system/random.h"

namespace nimbrale::platform {
namespace {

SystemResult<void> write_durably(const Path& path, std::string_view bytes) {
  File file = TRY(File::create(path));
  TRY(file.write_all(bytes));
  return file.flush_to_disk();
}

}  // namespace

SystemResult<void> File::write_all(std::string_view bytes) {
  while (!bytes.empty()) bytes.remove_prefix(TRY(write_some(bytes)));
  return {};
}

SystemResult<std::string> read_file(const Path& path) {
  File file = TRY(File::open_read(path));
  std::string content;
  std::array<char, 16384> buffer{};
  for (;;) {
    const std::size_t count = TRY(file.read(buffer));
    if (count == 0) return content;
    content.append(buffer.data(), count);
  }
}

SystemResult<void> write_file(const Path& path, std::string_view bytes) {
  File file = TRY(File::create(path));
  return file.write_all(bytes);
}

SystemResult<void> replace_file(const Path& path, std::string_view bytes) {
  const Path draft = path.parent().value_or(path) / (random_hex(8) + ".tmp");
  auto replaced = write_durably(draft, bytes).and_then([&] { return move_replacing(draft, path); });
  if (!replaced) (void)remove_file(draft);
  return replaced;
}

}  // namespace nimbrale::platform
