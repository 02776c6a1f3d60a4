/*
 * Asks the server about the account and its space, posts the status report and revokes the app
 * password. Three of the calls start from the same cloud/user answer, read by ask_user;
 * account_info then refines it with the application's plan if there is one. Errors of the main
 * requests are passed to the caller through TRY, while a missing application is tolerated.
 */
#include "engine/src/dav/account_calls.h"

#include <fmt/core.h>

#include <algorithm>

#include "engine/src/dav/quota.h"

namespace nimbrale::dav {
namespace {

std::int64_t at_least_zero(std::int64_t bytes) { return std::max<std::int64_t>(bytes, 0); }

/// A call of the server-side application, which not every server has.
std::string application_url(const Requester& requester, std::string_view call) {
  return requester.addresses().ocs(
      fmt::format("apps/nimbrale_sauvegardes/api/v1/{}?format=json", call));
}

EngineResult<JsonAnswer> ask_user(const Requester& requester) {
  const Request request{.method = "GET",
                        .url = requester.addresses().user_information(),
                        .label = "cloud/user",
                        .success = {200},
                        .headers = ocs_headers()};
  const Response response = TRY(requester.send_with_retry(request));
  return JsonAnswer::read(*response);
}

/// A plan that the server counts says more about the space than the account's own quota.
void apply_plan(const JsonAnswer& space, AccountInfo& info) {
  // All or nothing: unless the plan is counted, not negative and given along with the usage, info
  // keeps the figures of the account's own quota. A plan of 500 with 520 used gives a total of 500
  // and 0 free.
  const std::optional<std::int64_t> plan = space.integer("/ocs/data/plan");
  const std::optional<std::int64_t> used = space.integer("/ocs/data/used");
  if (!space.is_true("/ocs/data/counted") || !plan || *plan < 0 || !used) return;
  info.total = plan;
  info.used = at_least_zero(*used);
  // Uses the usage already raised to zero, so a negative report cannot make free exceed the plan.
  info.free = at_least_zero(*plan - info.used);
}

}  // namespace

EngineResult<std::string> ask_user_id(const Requester& requester) {
  const JsonAnswer user = TRY(ask_user(requester));
  std::optional<std::string> id = user.text("/ocs/data/id");
  // Without the id there is no result to return, so its absence is an error, whereas account_info
  // replaces a missing display name with the login.
  if (!id) return fail(EngineError::Other{"réponse cloud/user sans identifiant"});
  return std::move(*id);
}

EngineResult<AccountInfo> account_info(const Requester& requester, const std::string& login) {
  const JsonAnswer user = TRY(ask_user(requester));
  const Quota quota = read_quota(user);
  AccountInfo info;
  info.display_name = user.text("/ocs/data/displayname").value_or(login);
  info.login = login;
  info.used = at_least_zero(quota.used.value_or(0));
  info.total = quota.total;
  // Left empty when the quota gives no figure, which callers must not read as zero.
  if (quota.free) info.free = at_least_zero(*quota.free);

  // A failure here is dropped on purpose: the quota figures already in info stand.
  if (const auto space = requester.ask_once(application_url(requester, "space"))) {
    apply_plan(*space, info);
  }
  return info;
}

EngineResult<std::optional<std::uint64_t>> free_space(const Requester& requester) {
  const JsonAnswer user = TRY(ask_user(requester));
  const std::optional<std::int64_t> free = read_quota(user).free;
  // None means that no figure is known, unlike 0, which means full. The plan is not consulted
  // here.
  if (!free) return std::nullopt;
  // The value has to be raised to zero before the cast, or -1 would turn into a huge amount of
  // free space.
  return static_cast<std::uint64_t>(at_least_zero(*free));
}

EngineResult<void> post_status(const Requester& requester, std::string_view report_json) {
  // 404 counts as success, so a server without the application does not make reporting fail.
  Request request{.method = "POST",
                  .url = application_url(requester, "status"),
                  .label = "état du PC",
                  .success = {200, 404},
                  .headers = ocs_headers(),
                  .body = text_body(std::string(report_json))};
  request.headers.emplace_back("Content-Type", "application/json");
  TRY(requester.send_with_retry(request));
  return {};
}

EngineResult<void> revoke_app_password(const Requester& requester) {
  // A password that the server no longer accepts is as good as removed.
  TRY(requester.send_with_retry({.method = "DELETE",
                                 .url = requester.addresses().ocs("core/apppassword"),
                                 .label = "core/apppassword",
                                 .success = {200, 401, 403, 404},
                                 .headers = ocs_headers()}));
  return {};
}

}  // namespace nimbrale::dav
