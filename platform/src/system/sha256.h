#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace nimbrale::platform {

/// Throws when the system cannot hash at all.
class Sha256 {
 public:
  Sha256();
  Sha256(Sha256&&) noexcept;
  Sha256& operator=(Sha256&&) noexcept;
  ~Sha256();

  void update(std::string_view bytes);

  /// The digest as 64 lower-case hexadecimal digits. Ends the object's use.
  [[nodiscard]] std::string finish_hex();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

std::string sha256_hex(std::string_view bytes);

}  // namespace nimbrale::platform
