/*
 * Keeps the account as JSON text in one of two places, chosen once by the constructor: a path in
 * `file_` means the sealed file, none means the credential store. Each operation holds the guard
 * while it touches the store, so a load cannot overlap a save made through the same object.
 */
#include "core/src/backend/account_store.h"

#include "core/src/api/json/record.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/secrets.h"

namespace nimbrale {
namespace json {

template <>
constexpr auto kForm<Account> = record<Account>("Account", field<&Account::server>("server"),
                                                field<&Account::login>("login"),
                                                field<&Account::app_password>("app_password"),
                                                field<&Account::user_id>("user_id"));

}  // namespace json

namespace {

constexpr platform::CredentialName kCredential{.service = "Nimbrale Connecteur", .user = "compte"};

// Seals before touching the file: if sealing fails, the account stored earlier stays as it was.
// The text contains the app password and must not reach the disk unsealed.
TextResult<void> write_sealed(const platform::Path& file, std::string_view text) {
  const auto sealed = platform::seal(text);
  if (!sealed) return fail("chiffrement du compte par Windows impossible");
  return platform::replace_file(file, *sealed).map_error(&platform::SystemError::text);
}

}  // namespace

AccountStore::AccountStore(Kind kind, const platform::Path& data_dir)
    : file_(kind == Kind::Serveur ? std::optional(data_dir / "account.dat") : std::nullopt) {}

std::optional<Account> AccountStore::load() const {
  const auto file = file_.access();
  // Only the file needs unsealing, and only once it has been read; a failure of either step leaves
  // `text` without a value.
  const auto text = *file ? platform::read_file(**file).and_then(platform::unseal)
                          : platform::read_credential(kCredential);
  if (!text) return std::nullopt;
  auto account = json::read_text<Account>(*text);
  if (!account) return std::nullopt;
  return std::move(*account);
}

TextResult<void> AccountStore::save(const Account& account) const {
  const std::string text = json::text_in_field_order(account);
  const auto file = file_.access();
  if (*file) return write_sealed(**file, text);
  return platform::write_credential(kCredential, text).map_error([](const auto& error) {
    return "enregistrement du compte dans Windows impossible : " + error.text();
  });
}

// The outcome is dropped, so removing an account that was never stored is no error.
void AccountStore::remove() const {
  const auto file = file_.access();
  (void)(*file ? platform::remove_file(**file) : platform::delete_credential(kCredential));
}

}  // namespace nimbrale
