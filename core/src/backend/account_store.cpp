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

using AccountFile = Guarded<platform::Path>;

platform::SystemResult<std::string> read_sealed(const AccountFile& file) {
  const auto sealed = platform::read_file(*file.access());
  return sealed.and_then(platform::unseal);
}

TextResult<void> write_sealed(const AccountFile& file, std::string_view text) {
  const auto sealed = platform::seal(text);
  if (!sealed) return fail("chiffrement du compte par Windows impossible");
  return platform::replace_file(*file.access(), *sealed).map_error(&platform::SystemError::text);
}

}  // namespace

AccountStore::AccountStore(Kind kind, const platform::Path& data_dir)
    : in_file_(kind == Kind::Serveur), file_(data_dir / "account.dat") {}

std::optional<Account> AccountStore::load() const {
  const auto text = in_file_ ? read_sealed(file_) : platform::read_credential(kCredential);
  if (!text) return std::nullopt;
  auto account = json::read_text<Account>(*text);
  if (!account) return std::nullopt;
  return std::move(*account);
}

TextResult<void> AccountStore::save(const Account& account) const {
  const std::string text = json::text_in_field_order(account);
  if (in_file_) return write_sealed(file_, text);
  return platform::write_credential(kCredential, text).map_error([](const auto& error) {
    return "enregistrement du compte dans Windows impossible : " + error.text();
  });
}

void AccountStore::remove() const {
  (void)(in_file_ ? platform::remove_file(*file_.access())
                  : platform::delete_credential(kCredential));
}

}  // namespace nimbrale
