/*
 * Fixes the JSON text of the channel's records: the envelope with its token and request, the
 * reply, and the endpoint. Most tests compare exact text, or read it and write it again, so that a
 * change of a member's name or order shows up here. The others check that malformed input is
 * refused and, for most cases, how the error message begins.
 */
#include "core/src/ipc/records.h"

#include <gmock/gmock.h>

#include <nlohmann/json.hpp>

#include "tests/support/expect.h"

namespace nimbrale::ipc {
namespace {

using testing::StartsWith;

// The members stand in alphabetical order, "req" before "token", because the result is compared
// with the written text character by character.
std::string enveloped(const std::string& request) {
  return R"({"req":)" + request + R"(,"token":"t"})";
}

TEST(ChannelRecords, EveryRequestHasOneTextInBothDirections) {
  const platform::Path dir("/é");
  // Members are written in alphabetical order whatever their order in the request, and an empty
  // destination is written as null.
  const std::pair<Request, std::string> cases[] = {
      {Request::State{}, R"({"cmd":"state"})"},
      {Request::LoginStart{}, R"({"cmd":"login_start"})"},
      {Request::LoginCancel{}, R"({"cmd":"login_cancel"})"},
      {Request::Logout{}, R"({"cmd":"logout"})"},
      {Request::Reconnect{}, R"({"cmd":"reconnect"})"},
      {Request::AddFolder{dir}, R"({"cmd":"add_folder","path":"/é"})"},
      {Request::RemoveFolder{-1}, R"({"cmd":"remove_folder","id":-1})"},
      {Request::SyncNow{}, R"({"cmd":"sync_now"})"},
      {Request::ConfirmDeletions{2, 20, 3},
       R"({"cmd":"confirm_deletions","count":20,"id":2,"revision":3})"},
      {Request::ForgetUnrestored{2, 30, 4},
       R"({"cmd":"forget_unrestored","count":30,"id":2,"revision":4})"},
      {Request::RestartEngine{}, R"({"cmd":"restart_engine"})"},
      {Request::ListRemote{3, "r"}, R"({"cmd":"list_remote","id":3,"rel":"r"})"},
      {Request::Restore{4, "", {}}, R"({"cmd":"restore","dest":null,"id":4,"rel":""})"},
      {Request::Versions{5, "r"}, R"({"cmd":"versions","id":5,"rel":"r"})"},
      {Request::RestoreVersion{6, "r", "v", dir},
       R"({"cmd":"restore_version","dest":"/é","id":6,"rel":"r","version":"v"})"},
      {Request::Trash{7}, R"({"cmd":"trash","id":7})"},
      {Request::Undelete{8, "i", "r", dir},
       R"({"cmd":"undelete","dest":"/é","id":8,"item":"i","rel":"r"})"},
  };
  for (const auto& [request, text] : cases) {
    EXPECT_EQ(must(envelope_text({"t", request})), enveloped(text));
    // Reading is checked by writing the result again: a member lost or misread on the way in would
    // change the text.
    EXPECT_EQ(must(envelope_text(must(read_envelope(enveloped(text))))), enveloped(text));
  }
}

TEST(ChannelRecords, SkipsUnknownMembersEvenRepeated) {
  // The known members come out of order, with unknown ones among them and a space at the end. The
  // missing "dest" is read like null, as the text written back shows.
  const Envelope envelope = must(read_envelope(
      R"({"x":1,"x":2,"token":"t","req":{"rel":"a","y":[{}],"id":1,"cmd":"restore"}} )"));
  EXPECT_EQ(must(envelope_text(envelope)),
            enveloped(R"({"cmd":"restore","dest":null,"id":1,"rel":"a"})"));
}

TEST(ChannelRecords, RefusesAnEnvelopeThatIsIncompleteOrAmbiguous) {
  // In the first case the column is that of the last brace: 7 characters up to the request, 15 for
  // the request and 1 for the brace make 23. Repeated known members are refused rather than
  // resolved, unlike the unknown ones above, and command names are case-sensitive.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"req":{"cmd":"state"}})"
       "\n",
       "missing field `token` at line 1 column 23"},
      {R"({"token":"a","token":"b","req":{"cmd":"state"}})", "duplicate field `token`"},
      {R"(["t",{"cmd":"state"}])", "invalid type: sequence"},
      {enveloped("{}"), "missing field `cmd`"},
      {enveloped(R"({"cmd":"state","cmd":"logout"})"), "duplicate field `cmd`"},
      {enveloped(R"({"cmd":"trash"})"), "missing field `id`"},
      {enveloped(R"({"cmd":"trash","id":"1"})"), "invalid type: string"},
      {enveloped(R"({"cmd":"confirm_deletions","id":2})"), "missing field `count`"},
      {enveloped(R"({"cmd":"confirm_deletions","id":2,"count":20})"), "missing field `revision`"},
      {enveloped(R"({"cmd":"add_folder","path":"a","path":"a"})"), "duplicate field `path`"},
      {enveloped(R"({"cmd":"restore","id":1,"rel":"","dest":1})"), "invalid type: integer"},
      {enveloped(R"({"cmd":"State"})"),
       "unknown variant `State`, expected one of `state`, `login_start`, `login_cancel`, `logout`, "
       "`reconnect`, `add_folder`, `remove_folder`, `sync_now`, `confirm_deletions`, "
       "`forget_unrestored`, `restart_engine`, `list_remote`, `restore`, `versions`, "
       "`restore_version`, `trash`, "
       "`undelete` at line 1"},
  };
  for (const auto& [text, fault] : cases) {
    // Only the start is compared, so that most cases need not spell out the position that may
    // follow.
    EXPECT_THAT(must_fail(read_envelope(text)), StartsWith(fault));
  }
}

TEST(ChannelRecords, AReplyHasExactlyOneMember) {
  // A null value still counts as a success, and the newline that ends a line is accepted.
  for (const std::string text : {R"({"ok":null})", R"({"ok":["a","b"]})", R"({"err":"non"})"}) {
    EXPECT_EQ(reply_text(must(read_reply(text + "\n"))), text);
  }
  // Neither member, no object, both members, the same one twice, and an error that is not text.
  for (const char* text :
       {"{}", R"("ok")", R"({"err":"a","ok":1})", R"({"ok":1,"ok":1})", R"({"err":1})"}) {
    EXPECT_FALSE(read_reply(text).has_value()) << text;
  }
  EXPECT_THAT(must_fail(read_reply(R"({"yes":1})")),
              StartsWith("unknown variant `yes`, expected `ok` or `err`"));
}

TEST(ChannelRecords, AnEndpointsPortIsSixteenBits) {
  // 65535 is the highest port that 16 bits hold. A larger number must be refused, not cut down:
  // 70000 would otherwise turn into 4464, which is another valid port.
  const std::string text = R"({"port":65535,"token":"t"})";
  EXPECT_EQ(endpoint_text(must(read_endpoint(text))), text);
  EXPECT_THAT(must_fail(read_endpoint(R"({"port":70000,"token":"t"})")),
              StartsWith("invalid value: integer `70000`, expected u16"));
}

}  // namespace
}  // namespace nimbrale::ipc
