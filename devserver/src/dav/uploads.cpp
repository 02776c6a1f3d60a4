/*
 * Serves uploads that come in chunks. A client makes a collection, puts numbered chunks into it
 * and moves its ".file" to a target; assemble then joins the chunks, stores the whole among the
 * files and drops the collection. serve_uploads tells a collection from its members by the number
 * of path parts, and the holdings keep the collections by id between requests.
 */
#include "base/src/text.h"
#include "devserver/src/dav/dav.h"
#include "devserver/src/dav/storing.h"
#include "devserver/src/store/remote_path.h"

namespace nimbrale::devserver {
namespace {

constexpr std::string_view kAssemblyName = ".file";

// The pointer leads into the map, so it is good only while the collection stays there.
Outcome<Chunks*> find_collection(Holdings& holdings, std::string_view id) {
  const auto found = holdings.uploads.find(id);
  if (found == holdings.uploads.end()) return not_found();
  return &found->second;
}

Content joined(const Chunks& chunks) {
  Content whole;
  // The order in which Chunks iterates decides the bytes of the file.
  for (const auto& [number, content] : chunks) whole.append(content);
  return whole;
}

std::optional<std::uint64_t> total_length(const Request& request) {
  // A missing or unreadable header gives no value, and callers then fall back on the size they
  // have at hand.
  return parse_integer<std::uint64_t>(request.header("OC-Total-Length").value_or(""));
}

Outcome<Response> list(const DavCall& call) {
  Multistatus answer = TRY(Multistatus::for_request(call.request, call.body));
  const auto holdings = call.space.access();
  const Chunks* chunks = TRY(find_collection(*holdings, call.address.path));
  const auto add = [&](std::string_view name, const Content& content) {
    answer.add(call.address.href(false, name),
               file_properties(content.size(), call.space.now(), name));
  };
  answer.add(call.address.href(true), folder_properties());
  if (answer.wants_children()) {
    // The ".file" entry is not stored; it is joined from the chunks for each listing.
    add(kAssemblyName, joined(*chunks));
    for (const auto& [number, content] : *chunks) add(std::to_string(number), content);
  }
  return answer.response();
}

Outcome<Response> make_collection(const DavCall& call) {
  // try_emplace leaves an existing collection and its chunks untouched.
  const bool is_new = call.space.access()->uploads.try_emplace(call.address.path).second;
  if (!is_new) return refuse(405, "The upload exists already");
  return Response{201};
}

Outcome<Response> remove_collection(const DavCall& call) {
  if (call.space.access()->uploads.erase(call.address.path) == 0) return not_found();
  return Response{204};
}

Outcome<Response> put_chunk(const DavCall& call) {
  const auto number = parse_integer<std::uint64_t>(name_of(call.address.path));
  if (!number) return refuse(400, "A chunk is named by its number");
  const std::string target = TRY(call.address.destination(call.request, "files"));
  Content content = TRY(call.space.receive(call.body));

  const auto holdings = call.space.access();
  Chunks* chunks = TRY(find_collection(*holdings, parent_of(call.address.path)));
  // The announced total counts, not this chunk: with room for 500, a chunk of 100 out of 1000 is
  // refused at once.
  TRY(check_room(*holdings, target, total_length(call.request).value_or(content.size())));
  const bool is_new = chunks->insert_or_assign(*number, std::move(content)).second;
  return Response{is_new ? 201 : 204};
}

Outcome<Response> assemble(const DavCall& call) {
  const std::string id(parent_of(call.address.path));
  const std::string target = TRY(call.address.destination(call.request, "files"));
  // The target comes from a header, not from the request's own path, so its names are checked
  // here.
  TRY(check_path(target, false));

  const auto holdings = call.space.access();
  const Chunks* chunks = TRY(find_collection(*holdings, id));
  Content whole = joined(*chunks);
  // Chunks of 10, 10 and 5 bytes with an announced 30 are refused, and the collection stays.
  // Without the header the size is compared with itself and passes.
  if (total_length(call.request).value_or(whole.size()) != whole.size()) {
    return refuse(400, "The chunks do not add up to the announced length");
  }
  if (!holdings->files.has_parent_folder(target))
    return refuse(409, "The parent folder is missing");
  Response response = TRY(store_file(call, *holdings, target, std::move(whole)));
  // Erased only after the file is stored, so that a refusal keeps the chunks for another try.
  // `chunks` must not be used from here on.
  holdings->uploads.erase(id);
  // store_file gives 204 for a replaced file, but an assembly answers 201 in both cases.
  response.status = 201;
  return response;
}

}  // namespace

Outcome<Response> serve_uploads(const DavCall& call) {
  const std::string& method = call.request.method;
  const auto names = split(call.address.path, "/");
  if (names.size() == 1) {
    if (method == "PROPFIND") return list(call);
    if (method == "MKCOL") return make_collection(call);
    if (method == "DELETE") return remove_collection(call);
  } else if (names.size() == 2) {
    if (method == "PUT") return put_chunk(call);
    if (method == "MOVE" && names[1] == kAssemblyName) return assemble(call);
  }
  return method_not_allowed();
}

}  // namespace nimbrale::devserver
