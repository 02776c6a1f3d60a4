/*
 * Turns the records of the local channel into JSON text and back. The `kForm` tables name the
 * fields of the plain records, while the `Codec`s cover a request and a reply, whose shape is not
 * a fixed list of fields. The functions at the end choose the record type and leave the work to
 * these.
 */
#include "core/src/ipc/records.h"

#include "core/src/api/json/record.h"

namespace nimbrale::json {

using ipc::Challenge;
using ipc::Endpoint;
using ipc::Envelope;
using ipc::Proof;
using ipc::Reply;

template <>
struct Codec<Request> {
  static TextResult<Json> write(const Request& request) { return request_value(request); }
  static TextResult<Request> read(const Json& value) { return read_request(value); }
};

template <>
constexpr auto kForm<Endpoint> = record<Endpoint>("Endpoint", field<&Endpoint::port>("port"),
                                                  field<&Endpoint::token>("token"));

template <>
constexpr auto kForm<Challenge> = record<Challenge>("Challenge",
                                                    field<&Challenge::challenge>("challenge"));

template <>
constexpr auto kForm<Proof> = record<Proof>("Proof", field<&Proof::proof>("proof"));

template <>
constexpr auto kForm<Envelope> = record<Envelope>("Envelope", field<&Envelope::token>("token"),
                                                  field<&Envelope::req>("req"));

// Only reads, as `reply_text` writes the object itself. The outer result fails when the text is no
// reply; a refusal by the service is a reply that was read well.
template <>
struct Codec<Reply> {
  static TextResult<Reply> read(const Json& value) {
    constexpr std::array<std::string_view, 2> kNames{"ok", "err"};
    if (!value.is_object()) return fail(invalid_type(value, "a map"));
    for (const auto& member : value.items()) {
      TRY(find_variant(member.key(), kNames));
      // The size check below would miss this: an object counts a repeated key once.
      if (is_repeated(member.value())) return fail(duplicate_field(member.key()));
    }
    // Refuses both `{}` and an object with "ok" and "err" together, so `front()` below is the one
    // member.
    if (value.size() != 1) return fail(invalid_value(value, "map with a single key"));

    Reply reply;
    if (value.contains("ok")) {
      reply = TRY(json::read<Json>(value.front()));
    } else {
      reply = fail(TRY(json::read<std::string>(value.front())));
    }
    // Built in place so that an "err" reply stays a value of the outer result instead of becoming
    // its error.
    return TextResult<Reply>(tl::in_place, std::move(reply));
  }
};

}  // namespace nimbrale::json

namespace nimbrale::ipc {

platform::Path endpoint_path(const platform::Path& data_dir) { return data_dir / "ipc.json"; }

std::string endpoint_text(const Endpoint& endpoint) { return json::text_in_field_order(endpoint); }

TextResult<Endpoint> read_endpoint(std::string_view text) {
  return json::read_text<Endpoint>(text);
}

std::string challenge_text(const Challenge& challenge) {
  return json::text_in_field_order(challenge);
}

TextResult<Challenge> read_challenge(std::string_view text) {
  return json::read_text<Challenge>(text);
}

std::string proof_text(const Proof& proof) { return json::text_in_field_order(proof); }

TextResult<Proof> read_proof(std::string_view text) { return json::read_text<Proof>(text); }

// Uses `write`, which can report a failure, because the request inside may have no JSON form.
TextResult<std::string> envelope_text(const Envelope& envelope) {
  return json::write(envelope).map(json_text);
}

TextResult<Envelope> read_envelope(std::string_view text) {
  return json::read_text<Envelope>(text);
}

// Writes exactly one member, as the codec above demands: a null answer still gives `{"ok":null}`.
std::string reply_text(const Reply& reply) {
  return json_text(reply ? Json::object({{"ok", *reply}}) : Json::object({{"err", reply.error()}}));
}

TextResult<Reply> read_reply(std::string_view text) { return json::read_text<Reply>(text); }

}  // namespace nimbrale::ipc
