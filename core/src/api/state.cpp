/*
 * Turns the state shown to the user into JSON and back. The two entry points at the end pass it to
 * the json layer, which descends through the members by their types: a Codec for the enumerations
 * and the map of failures, a record for each structure. One record serves both writing and
 * reading, so a name changed here changes in both directions at once.
 */
#include "core/src/api/state.h"

#include "core/src/api/json/record.h"

namespace nimbrale {
namespace {

// The position of a text is the value of its enumerator: Kind::Poste is 0 and gives "poste",
// Kind::Serveur is 1 and gives "serveur". A new Kind needs its text at the same position and a
// larger array size.
constexpr std::array<std::string_view, 2> kKindTexts{"poste", "serveur"};

}  // namespace

namespace json {

// Converts by position in `Texts`, so it suits only enumerations whose values count up from 0
// without gaps. The table is passed by reference as a template argument and must therefore have
// static storage duration.
template <class Enum, const auto& Texts>
struct EnumCodec {
  static TextResult<Json> write(Enum value) {
    // `at` throws std::out_of_range for a value beyond the table, where a plain index would read
    // past its end.
    return Json(Texts.at(static_cast<std::size_t>(value)));
  }
  static TextResult<Enum> read(const Json& value) {
    // TRY hands back the error of a text that is not recognised, so the cast sees only a
    // successful result.
    return static_cast<Enum>(TRY(read_enumerator(value, Texts)));
  }
};

template <>
struct Codec<Kind> : EnumCodec<Kind, kKindTexts> {};

// Relies on kFolderStateTexts being in the order of FolderState; a swap in either one alone would
// give folders the wrong state.
template <>
struct Codec<FolderState> : EnumCodec<FolderState, kFolderStateTexts> {};

/// The members are named by the folders' ids, in decimal.
template <>
struct Codec<std::map<FolderId, std::string>> {
  using Texts = std::map<FolderId, std::string>;

  static TextResult<Json> write(const Texts& texts) {
    // Made an object from the start, so that an empty map is written as {} and not as null, which
    // `read` refuses.
    Json object = Json::object();
    // JSON names are strings, so id 12 becomes "12". The first text that cannot be written ends
    // the whole write with its error.
    for (const auto& [id, text] : texts) object[std::to_string(id)] = TRY(json::write(text));
    return object;
  }

  static TextResult<Texts> read(const Json& value) {
    if (!value.is_object()) return fail(invalid_type(value, "a map"));
    Texts texts;
    for (const auto& [name, text] : value.items()) {
      const auto id = parse_integer<FolderId>(name);
      // Only the spelling that `write` produces is accepted: a name such as "07" that parses to 7
      // is written back as "7" and refused. Otherwise "7" and "07" could both name folder 7, and
      // one text would overwrite the other.
      if (!id || std::to_string(*id) != name) {
        return fail("invalid value: expected key to be a number in quotes");
      }
      texts[*id] = TRY(json::read<std::string>(text));
    }
    return texts;
  }
};

// Each field ties a C++ member to its JSON name. Renaming the member leaves the JSON as it was;
// changing the quoted name changes what the other side must send and expect.
template <>
constexpr auto kForm<Overall> = record<Overall>("Overall", field<&Overall::level>("level"),
                                                field<&Overall::title>("title"),
                                                field<&Overall::detail>("detail"))
                                    .or_array();

// Stands before the form of Live, which contains a Current: a specialisation must be declared
// before its first use would instantiate the general template.
template <>
constexpr auto kForm<Current> = record<Current>("Current", field<&Current::action>("action"),
                                                field<&Current::rel>("rel"),
                                                field<&Current::done>("done"),
                                                field<&Current::total>("total"),
                                                field<&Current::identical>("identical"))
                                    .or_array();

// `failures` goes through the codec for maps above, so one badly spelt folder id makes the reading
// of the whole Live fail.
template <>
constexpr auto kForm<Live> =
    record<Live>("Live", field<&Live::running>("running"), field<&Live::busy_folder>("busy_folder"),
                 field<&Live::current>("current"), field<&Live::offline_since>("offline_since"),
                 field<&Live::retry_at>("retry_at"), field<&Live::wait_until>("wait_until"),
                 field<&Live::auth_lost>("auth_lost"), field<&Live::engine_error>("engine_error"),
                 field<&Live::failures>("failures"))
        .or_array();

template <>
constexpr auto kForm<FileError> = record<FileError>("FileError", field<&FileError::rel>("rel"),
                                                    field<&FileError::message>("message"),
                                                    field<&FileError::attempts>("attempts"),
                                                    field<&FileError::last_at>("last_at"),
                                                    field<&FileError::from_check>("from_check"))
                                      .or_array();

template <>
constexpr auto kForm<AccountInfo> =
    record<AccountInfo>("AccountInfo", field<&AccountInfo::display_name>("display_name"),
                        field<&AccountInfo::login>("login"), field<&AccountInfo::used>("used"),
                        field<&AccountInfo::total>("total"), field<&AccountInfo::free>("free"))
        .or_array();

// Two pairs must travel together: `pending_deletions` with `held_revision`, and `unrestored` with
// `unrestored_revision`. The user interface sends them back as `count` and `revision` in
// ConfirmDeletions and ForgetUnrestored, to show which list the user agreed to.
template <>
constexpr auto kForm<FolderView> =
    record<FolderView>("FolderView", field<&FolderView::id>("id"), field<&FolderView::name>("name"),
                       field<&FolderView::local_path>("local_path"),
                       field<&FolderView::remote_path>("remote_path"),
                       field<&FolderView::state>("state"), field<&FolderView::files>("files"),
                       field<&FolderView::bytes>("bytes"),
                       field<&FolderView::error_count>("error_count"),
                       field<&FolderView::unverified_count>("unverified_count"),
                       field<&FolderView::errors>("errors"),
                       field<&FolderView::last_success_at>("last_success_at"),
                       field<&FolderView::last_verify_at>("last_verify_at"),
                       field<&FolderView::last_error>("last_error"),
                       field<&FolderView::pending_deletions>("pending_deletions"),
                       field<&FolderView::held_revision>("held_revision"),
                       field<&FolderView::busy>("busy"), field<&FolderView::failure>("failure"),
                       field<&FolderView::restoring>("restoring"),
                       field<&FolderView::unrestored>("unrestored"),
                       field<&FolderView::unrestored_revision>("unrestored_revision"),
                       field<&FolderView::unrestored_at>("unrestored_at"))
        .or_array();

// Brings together the forms and codecs above, and so comes after them.
template <>
constexpr auto kForm<UiState> =
    record<UiState>("UiState", field<&UiState::version>("version"), field<&UiState::kind>("kind"),
                    field<&UiState::computer>("computer"),
                    field<&UiState::service_error>("service_error").even_absent_from_array(),
                    field<&UiState::connected>("connected"), field<&UiState::account>("account"),
                    field<&UiState::login_url>("login_url"),
                    field<&UiState::login_error>("login_error"),
                    field<&UiState::overall>("overall"), field<&UiState::live>("live"),
                    field<&UiState::folders>("folders"), field<&UiState::now>("now"))
        .or_array();

}  // namespace json

// Uses the table of the JSON codec, so this text and the one in the state are the same.
std::string_view kind_text(Kind kind) { return kKindTexts.at(static_cast<std::size_t>(kind)); }

// Any value other than Poste gives "Serveur", whereas kind_text throws for one outside its table.
std::string_view kind_display_name(Kind kind) { return kind == Kind::Poste ? "Poste" : "Serveur"; }

// One folder whose local path cannot be written fails the whole state, not just that folder's
// entry.
TextResult<Json> ui_state_value(const UiState& state) { return json::write(state); }

TextResult<UiState> read_ui_state(const Json& value) { return json::read<UiState>(value); }

}  // namespace nimbrale
