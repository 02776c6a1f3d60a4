/*
 * Maps each request to and from a JSON object whose `cmd` member names the alternative. Reading
 * goes over the same value twice: first for `cmd` alone, then with the reader of the alternative
 * of that name. Writing visits the alternative held and adds `cmd` to its members. Both directions
 * take the tag from the name in the form, so there is no second table to keep in step, and an
 * alternative of Request::Action without a form does not compile.
 */
#include "core/src/api/request.h"

#include "core/src/api/json/record.h"

namespace nimbrale {
namespace json {
namespace {

// Takes only `cmd` out of the object. Unknown members are skipped, so the request's own members do
// not disturb this read, nor does `cmd` disturb the second one.
struct Tagged {
  std::string cmd;
};

}  // namespace

// "Request" shows up only in faults: `[]` gives "invalid type: sequence, expected struct Request".
template <>
constexpr auto kForm<Tagged> = record<Tagged>("Request", field<&Tagged::cmd>("cmd"));

// The name of each alternative is its tag.

template <>
constexpr auto kForm<Request::State> = record<Request::State>("state");

// Without fields, any object that carries this tag is accepted, whatever else it holds.
template <>
constexpr auto kForm<Request::LoginStart> = record<Request::LoginStart>("login_start");

template <>
constexpr auto kForm<Request::LoginCancel> = record<Request::LoginCancel>("login_cancel");

template <>
constexpr auto kForm<Request::Logout> = record<Request::Logout>("logout");

template <>
constexpr auto kForm<Request::Reconnect> = record<Request::Reconnect>("reconnect");

template <>
constexpr auto kForm<Request::AddFolder> =
    record<Request::AddFolder>("add_folder", field<&Request::AddFolder::path>("path"));

template <>
constexpr auto kForm<Request::RemoveFolder> =
    record<Request::RemoveFolder>("remove_folder", field<&Request::RemoveFolder::id>("id"));

template <>
constexpr auto kForm<Request::SyncNow> = record<Request::SyncNow>("sync_now");

template <>
constexpr auto kForm<Request::ConfirmDeletions> = record<Request::ConfirmDeletions>(
    "confirm_deletions", field<&Request::ConfirmDeletions::id>("id"),
    field<&Request::ConfirmDeletions::count>("count"),
    field<&Request::ConfirmDeletions::revision>("revision"));

// The members have the same names as those of `confirm_deletions`, so the tag alone tells the two
// apart.
template <>
constexpr auto kForm<Request::ForgetUnrestored> = record<Request::ForgetUnrestored>(
    "forget_unrestored", field<&Request::ForgetUnrestored::id>("id"),
    field<&Request::ForgetUnrestored::count>("count"),
    field<&Request::ForgetUnrestored::revision>("revision"));

template <>
constexpr auto kForm<Request::RestartEngine> = record<Request::RestartEngine>("restart_engine");

template <>
constexpr auto kForm<Request::ListRemote> = record<Request::ListRemote>(
    "list_remote", field<&Request::ListRemote::id>("id"), field<&Request::ListRemote::rel>("rel"));

// The order of the fields decides which fault is told first: of several missing required members,
// the first one listed is named.
template <>
constexpr auto kForm<Request::Restore> = record<Request::Restore>(
    "restore", field<&Request::Restore::id>("id"), field<&Request::Restore::rel>("rel"),
    field<&Request::Restore::dest>("dest"));

template <>
constexpr auto kForm<Request::Versions> = record<Request::Versions>(
    "versions", field<&Request::Versions::id>("id"), field<&Request::Versions::rel>("rel"));

// Needs its own tag, because a `version` sent with `restore` would be skipped without a fault.
template <>
constexpr auto kForm<Request::RestoreVersion> =
    record<Request::RestoreVersion>("restore_version", field<&Request::RestoreVersion::id>("id"),
                                    field<&Request::RestoreVersion::rel>("rel"),
                                    field<&Request::RestoreVersion::version>("version"),
                                    field<&Request::RestoreVersion::dest>("dest"));

template <>
constexpr auto kForm<Request::Trash> = record<Request::Trash>("trash",
                                                              field<&Request::Trash::id>("id"));

template <>
constexpr auto kForm<Request::Undelete> = record<Request::Undelete>(
    "undelete", field<&Request::Undelete::id>("id"), field<&Request::Undelete::item>("item"),
    field<&Request::Undelete::rel>("rel"), field<&Request::Undelete::dest>("dest"));

}  // namespace json

namespace {

// Gives the readers of all alternatives one signature, so that their addresses fit into one array.
template <class Case>
TextResult<Request> read_case(const Json& value) {
  return Request(TRY(json::read<Case>(value)));
}

// The last parameter carries the list of alternatives as a type, so no variant has to be built to
// deduce it.
template <class... Cases>
TextResult<Request> read_tagged(const Json& value, std::string_view tag,
                                std::type_identity<std::variant<Cases...>> /*alternatives*/) {
  // Both arrays expand the same list, so a tag found at place 2 is read by the reader at place 2.
  // The names have to differ: of two equal ones, only the first would be found.
  constexpr std::array kTags{json::kForm<Cases>.name...};
  constexpr std::array kReaders{&read_case<Cases>...};
  const std::size_t chosen = TRY(json::find_variant(tag, kTags));
  return kReaders[chosen](value);
}

}  // namespace

TextResult<Json> request_value(const Request& request) {
  return std::visit(
      []<class Case>(const Case& chosen) -> TextResult<Json> {
        Json object = TRY(json::write(chosen));
        // Added after the members, so a field that was itself named `cmd` would be overwritten.
        object["cmd"] = json::kForm<Case>.name;
        return object;
      },
      request.action);
}

TextResult<Request> read_request(const Json& value) {
  // A missing, repeated or non-string `cmd` fails here, before the other members are looked at.
  const auto tagged = TRY(json::read<json::Tagged>(value));
  return read_tagged(value, tagged.cmd, std::type_identity<Request::Action>());
}

}  // namespace nimbrale
