#pragma once

#include <curl/curl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/src/system/http/linux/connections.h"
#include "platform/src/system/http/transport.h"

namespace nimbrale::platform::http {

HttpError curl_error(CURLcode code);

/// A libcurl request with all its options set, and the header list that it points to.
struct CurlRequest {
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers{nullptr, curl_slist_free_all};
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> easy{curl_easy_init(), curl_easy_cleanup};
};

/// One exchange. It only advances while its caller waits for something, so that no more than
/// libcurl's last delivery is ever held in memory.
class Transfer final : public BodyStream {
 public:
  Transfer(Connections::Loan multi, CurlRequest curl);
  Transfer(Transfer&&) = delete;
  ~Transfer() override;

  /// Sends the request and gives the answer's status.
  HttpResult<int> send(const PreparedRequest& request);
  [[nodiscard]] const std::string& head() const { return head_; }

  HttpResult<std::size_t> read(std::span<char> buffer, Deadline deadline) override;

 private:
  template <class Condition>
  HttpResult<void> run_until(Deadline deadline, Condition reached);
  void advance();
  [[nodiscard]] bool answered() const;

  std::size_t give_body(std::span<char> buffer);
  std::size_t take_head(std::span<char> line);
  std::size_t take_body(std::span<char> bytes);

  std::array<char, CURL_ERROR_SIZE> error_text_{};
  Connections::Loan multi_;
  CurlRequest curl_;

  const PreparedRequest* request_ = nullptr;  // Set during `send` only.
  std::uint64_t sent_ = 0;

  int status_ = 0;  // Set once the final head is whole.
  std::string head_;
  std::string unread_;
  bool ended_ = false;
  std::optional<HttpError> failure_;
};

}  // namespace nimbrale::platform::http
