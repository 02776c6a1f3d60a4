/*
 * Answers the JSON calls made on behalf of an authenticated caller. The required header is checked
 * first, then the method and endpoint are joined into one key that selects the answer. Successful
 * answers share one envelope, with the result under "data". Two of the calls exist only while a
 * plan is set.
 */
#include "devserver/src/account/ocs.h"

#include <nlohmann/json.hpp>

namespace nimbrale::devserver {
namespace {

using Json = nlohmann::json;

Response success(const Json& data = Json::array()) {
  const Json meta = {{"status", "ok"}, {"statuscode", 200}, {"message", "OK"}};
  return Response::json(Json{{"ocs", {{"meta", meta}, {"data", data}}}}.dump());
}

Response user_information(Account& account) {
  // Held until the answer is built, so the used and free figures describe the same moment.
  const auto holdings = account.space().access();
  const std::int64_t limit =
      holdings->quota ? static_cast<std::int64_t>(*holdings->quota) : kUnlimited;
  const Json quota = {{"quota", limit},
                      {"total", limit},
                      {"used", holdings->files.used()},
                      {"free", holdings->free_bytes()}};
  const User& user = account.user();
  return success({{"id", user.id}, {"displayname", user.display_name}, {"quota", quota}});
}

Response plan_information(Account& account, const Plan& plan) {
  const std::uint64_t used = account.space().access()->files.used();
  return success({{"counted", plan.counted}, {"plan", plan.bytes}, {"used", used}});
}

}  // namespace

Outcome<Response> Ocs::serve(const Request& request, std::string_view endpoint,
                             const Caller& caller) {
  if (request.header("OCS-APIRequest") != "true") return refuse(412, "OCS-APIRequest is missing");

  const std::string call = request.method + " " + std::string(endpoint);
  if (call == "GET cloud/user") return user_information(*caller.account);
  if (call == "DELETE core/apppassword") {
    // Revokes only the password that signed this request; the account's others go on working.
    caller.account->revoke(caller.password);
    return success();
  }
  // Works on a copy, so a plan changed meanwhile does not affect this request. Without a plan,
  // both calls below fall through to not found.
  if (const std::optional<Plan> plan = application_.copy()) {
    if (call == "GET apps/nimbrale_sauvegardes/api/v1/space") {
      return plan_information(*caller.account, *plan);
    }
    if (call == "POST apps/nimbrale_sauvegardes/api/v1/status") return success();
  }
  return not_found();
}

}  // namespace nimbrale::devserver
