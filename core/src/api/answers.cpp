/*
 * Turns the answers to folder requests into JSON: each record declares its form once, and the
 * functions below pass their argument to json::write, which finds the codec by type. The forms
 * have to stand before those functions, because a type counts as a record only once its form is
 * declared. A failure in any member or item ends the writing and comes back as the error of the
 * whole answer.
 */
#include "core/src/api/answers.h"

#include "core/src/api/json/record.h"

namespace nimbrale {
namespace json {

template <>
constexpr auto kForm<Added> = record<Added>("Added", field<&Added::name>("name"),
                                            field<&Added::local_path>("local_path"));

template <>
constexpr auto kForm<RemoteItem> = record<RemoteItem>("RemoteItem", field<&RemoteItem::rel>("rel"),
                                                      field<&RemoteItem::is_dir>("is_dir"),
                                                      field<&RemoteItem::size>("size"),
                                                      field<&RemoteItem::mtime>("mtime"));

template <>
constexpr auto kForm<VersionItem> = record<VersionItem>("VersionItem",
                                                        field<&VersionItem::id>("id"),
                                                        field<&VersionItem::size>("size"),
                                                        field<&VersionItem::mtime>("mtime"));

template <>
constexpr auto kForm<TrashItem> = record<TrashItem>("TrashItem", field<&TrashItem::id>("id"),
                                                    field<&TrashItem::rel>("rel"),
                                                    field<&TrashItem::is_dir>("is_dir"),
                                                    field<&TrashItem::size>("size"),
                                                    field<&TrashItem::deleted_at>("deleted_at"));

template <>
constexpr auto kForm<RestoreReport> = record<RestoreReport>(
    "RestoreReport", field<&RestoreReport::files>("files"), field<&RestoreReport::bytes>("bytes"),
    field<&RestoreReport::identical>("identical"), field<&RestoreReport::renamed>("renamed"));

// `report` is itself a record and becomes a nested object, so the form of RestoreReport has to
// come before this one.
template <>
constexpr auto kForm<Restored> = record<Restored>("Restored", field<&Restored::report>("report"),
                                                  field<&Restored::open>("open"));

}  // namespace json

// The order of the fields does not reach the text: Json sorts the members, so `local_path` is
// written before `name`.
TextResult<Json> added_value(const Added& added) { return json::write(added); }

TextResult<Json> restored_value(const Restored& restored) { return json::write(restored); }

// An empty list gives `[]` and not null, since the vector's codec starts from an empty array.
TextResult<Json> remote_items_value(const std::vector<RemoteItem>& items) {
  return json::write(items);
}

TextResult<Json> versions_value(const std::vector<VersionItem>& versions) {
  return json::write(versions);
}

TextResult<Json> trash_items_value(const std::vector<TrashItem>& items) {
  return json::write(items);
}

// Gives a bare JSON string, without an object around it.
TextResult<Json> path_value(const platform::Path& path) { return json::write(path); }

}  // namespace nimbrale
