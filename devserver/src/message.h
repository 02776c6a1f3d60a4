#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nimbrale::devserver {

using Headers = std::vector<std::pair<std::string, std::string>>;

/// The name is compared without regard to case.
std::optional<std::string> find_header(const Headers& headers, std::string_view name);

/// A request as the server received it.
struct Request {
  static constexpr std::size_t kMaxKeptBody = 64 * 1024;

  std::string method;
  std::string target;  ///< As sent: still percent-encoded, with its query.
  std::string path;    ///< Decoded, without the query.
  Headers headers;     ///< In the order sent.
  int connection = 0;  ///< Connections are numbered from 1 as they are accepted.

  /// These two stay empty until the body has been read.
  std::uint64_t body_size = 0;
  std::string body;  ///< Left empty when longer than kMaxKeptBody.

  std::optional<std::string> header(std::string_view name) const {
    return find_header(headers, name);
  }
};

/// Selects requests: {.method = "PUT", .path = "rapport.docx"}. An empty member selects all.
struct RequestFilter {
  std::string method{};
  std::string path{};  ///< Any fragment of the decoded path.

  bool matches(const Request& request) const;
};

}  // namespace nimbrale::devserver
