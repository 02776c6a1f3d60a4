#pragma once

#include <string>
#include <string_view>

#include "engine/src/error.h"

namespace nimbrale::dav {

/// Where things are on one server, for one user. Every address comes percent-encoded.
class Addresses {
 public:
  Addresses(std::string_view server, std::string user_id);

  [[nodiscard]] const std::string& user_id() const { return user_id_; }

  [[nodiscard]] std::string file(std::string_view rel) const;
  [[nodiscard]] std::string trash() const;
  [[nodiscard]] std::string trash_restore(std::string_view name) const;
  [[nodiscard]] std::string versions(std::string_view fileid) const;
  [[nodiscard]] std::string upload(std::string_view upload_id) const;
  [[nodiscard]] std::string ocs(std::string_view call) const;
  [[nodiscard]] std::string user_information() const;

  /// On the server's own origin whatever the href holds, since the password goes with each request.
  [[nodiscard]] std::string of_href(std::string_view href) const;

  /// The href under which the server lists `rel`.
  [[nodiscard]] EngineResult<std::string> href_of(std::string_view rel) const;

 private:
  [[nodiscard]] std::string in_collection(std::string_view collection, std::string_view rest) const;

  std::string base_;
  std::string user_id_;
};

}  // namespace nimbrale::dav
