/*
 * Checks the JSON form of the interface's state in both directions. `full_state` fills a state,
 * `ui_state_value` turns it into a Json value, and `read_ui_state` must give an equal state back.
 * For the reader's other cases, `changed_state` alters one place in that written value, so that
 * whatever the reader then does differently is due to that place alone.
 */
#include "core/src/api/state.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "platform/testing/disk.h"
#include "tests/support/expect.h"

namespace nimbrale {
namespace {

// No two fields of a kind hold the same value, so that none can pass for another.
UiState full_state() {
  // The values go by position, so a field added or moved in the struct shifts those after it;
  // neighbours of the same type would still compile.
  const FolderView folder{9,
                          "Docs",
                          platform::Path("/d"),
                          "PC/Docs",
                          FolderState::RootMissing,
                          1,
                          2,
                          3,
                          17,
                          {{"a.txt", "refusé", 4, 5, true}},
                          6,
                          7,
                          "hier",
                          8,
                          19,
                          true,
                          "échec",
                          false,
                          19,
                          20,
                          "Clients"};
  // UINT64_MAX does not fit a signed 64-bit integer, so the total shows that the whole unsigned
  // range survives the round trip.
  const Live live{true,  9,        Current{"restore", "b.txt", 10, UINT64_MAX, 20},
                  11,    12,       20,
                  false, "moteur", {{9, "neuf"}, {12, "douze"}}};
  return {"1.2",       Kind::Serveur, "PC",
          "absent",    true,          AccountInfo{"Marie", "marie", 13, 14, -15},
          "https://a", "délai",       {"warn", "Titre", "Détail"},
          live,        {folder},      16};
}

// Sets the place to the parsed text, adding the member if it is not there, or removes it when the
// text is null. The pointer "" stands for the whole value, which can be replaced but not removed,
// as it has no parent: "/now" with null erases "now" from the root.
Json changed_state(const char* pointer, const char* text) {
  Json value = must(ui_state_value(full_state()));
  const Json::json_pointer place(pointer);
  if (text != nullptr) {
    value[place] = Json::parse(text);
  } else {
    value[place.parent_pointer()].erase(place.back());
  }
  return value;
}

TEST(StateJson, IsWrittenWithSortedMembersAndReadsBackTheSame) {
  const Json value = must(ui_state_value(full_state()));
  // The exact text is compared, so names, order and spelling are all fixed. Keys of a map sort as
  // text, not as numbers: "12" comes before "9".
  EXPECT_EQ(
      json_text(value),
      R"({"account":{"display_name":"Marie","free":-15,"login":"marie","total":14,"used":13},)"
      R"("computer":"PC","connected":true,"folders":[{"busy":true,"bytes":2,"error_count":3,)"
      R"("errors":[{"attempts":4,"from_check":true,"last_at":5,"message":"refusé","rel":"a.txt"}],)"
      R"("failure":"échec","files":1,"held_revision":19,"id":9,"last_error":"hier",)"
      R"("last_success_at":6,)"
      R"("last_verify_at":7,"local_path":"/d","name":"Docs","pending_deletions":8,)"
      R"("remote_path":"PC/Docs","restoring":false,"state":"root_missing","unrestored":19,)"
      R"("unrestored_at":"Clients","unrestored_revision":20,"unverified_count":17}],)"
      R"("kind":"serveur",)"
      R"("live":{"auth_lost":false,"busy_folder":9,"current":{"action":"restore","done":10,)"
      R"("identical":20,"rel":"b.txt","total":18446744073709551615},"engine_error":"moteur",)"
      R"("failures":{"12":"douze","9":"neuf"},"offline_since":11,"retry_at":12,"running":true,)"
      R"("wait_until":20},)"
      R"("login_error":"délai","login_url":"https://a","now":16,)"
      R"("overall":{"detail":"Détail","level":"warn","title":"Titre"},)"
      R"("service_error":"absent","version":"1.2"})");
  EXPECT_EQ(must(read_ui_state(value)), full_state());
}

// A reader can then count on these members being there: no account is null, no folders an empty
// list, no failures an empty object.
TEST(StateJson, WritesWhatIsEmptyRatherThanLeaveItOut) {
  const Json value = must(ui_state_value(UiState()));
  EXPECT_TRUE(value.at("account").is_null());
  EXPECT_EQ(value.at("folders"), Json::array());
  EXPECT_EQ(value.at("live").at("failures"), Json::object());
}

TEST(StateJson, MendsATextButRefusesAPathThatIsNotUnicode) {
  UiState state = full_state();
  state.computer = "P\xFF";
  EXPECT_EQ(must(ui_state_value(state)).at("computer"), "P�");
  state.folders[0].local_path = platform::Path(platform::test::non_unicode_name());
  // The computer's name is still the broken one here, but it is mended, so the path alone causes
  // the fault.
  EXPECT_EQ(must_fail(ui_state_value(state)), "path contains invalid UTF-8 characters");
}

TEST(StateJson, ReadsTheOtherAcceptedForms) {
  // Each entry must read as the unchanged state: a kind as a map with a null value, a struct as an
  // array of its fields in order, and a member of an unknown name, which is ignored.
  const std::pair<const char*, const char*> same[] = {
      {"/kind", R"({"serveur":null})"},
      {"/overall", R"(["warn","Titre","Détail"])"},
      {"/folders/0/errors/0", R"(["a.txt","refusé",4,5,true])"},
      {"/live/added_later", R"([{"x":null}])"},
  };
  for (const auto& [pointer, text] : same) {
    EXPECT_EQ(must(read_ui_state(changed_state(pointer, text))), full_state()) << pointer;
  }
  // An optional field may be missing or null, and both mean that there is none. A required one
  // such as "now" may be neither.
  EXPECT_FALSE(must(read_ui_state(changed_state("/account", nullptr))).account);
  EXPECT_FALSE(must(read_ui_state(changed_state("/live/current", "null"))).live.current);
}

TEST(StateJson, RefusesAStateThatItDoesNotFullyUnderstand) {
  // Each case breaks one place. Neighbouring cases mark the borders: 5.0 is whole but still
  // refused for an integer, "Poste" differs from "poste" by its case only, and a key such as "+1"
  // fails although it could be read as a number. The length in a fault is not always the count
  // given: the array of three for the whole state is reported as 4, the one for the account as 3.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"", "null", "invalid type: null, expected struct UiState"},
      {"", "{}", "missing field `version`"},
      {"", R"(["1","poste","PC"])", "invalid length 4, expected struct UiState with 12 elements"},
      {"/now", nullptr, "missing field `now`"},
      {"/now", "5.0", "invalid type: floating point `5.0`, expected i64"},
      {"/connected", "null", "invalid type: null, expected a boolean"},
      {"/account", R"(["a","b",1])",
       "invalid length 3, expected struct AccountInfo with 5 elements"},
      {"/overall", R"(["a","b","c","d"])", "invalid length 4, expected fewer elements in array"},
      {"/kind", R"("Poste")", "unknown variant `Poste`, expected `poste` or `serveur`"},
      {"/kind", "{}", "invalid value: map, expected map with a single key"},
      {"/kind", R"({"serveur":1})", "invalid type: integer `1`, expected null"},
      {"/kind", "1", "invalid type: integer `1`, expected string or map"},
      {"/folders", "{}", "invalid type: map, expected a sequence"},
      {"/folders/0/state", R"("paused")",
       "unknown variant `paused`, expected one of `new`, `ok`, `partial`, `error`, `root_missing`, "
       "`confirm_deletions`, `quota_exceeded`"},
      {"/live/current/done", "-1", "invalid value: integer `-1`, expected u64"},
      {"/live/failures", "null", "invalid type: null, expected a map"},
      {"/live/failures", R"({"1a":""})", "invalid value: expected key to be a number in quotes"},
      {"/live/failures", R"({"+1":""})", "invalid value: expected key to be a number in quotes"},
  };
  for (const auto& [pointer, text, fault] : cases) {
    // The whole text must match here, not just its start, so a fault from another place or with
    // other wording does not pass.
    EXPECT_EQ(must_fail(read_ui_state(changed_state(pointer, text))), fault);
  }
}

}  // namespace
}  // namespace nimbrale
