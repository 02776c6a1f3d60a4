/*
 * Protects secrets in three ways: sealed bytes that the caller stores, entries in the Windows
 * credential store, and files with restricted access rights. Sealing and unsealing share one
 * helper around the data protection calls. Reading, writing and deleting a credential build the
 * same target name and hold the same mutex around the store, while a private file gets its rights
 * at creation, before any byte is written.
 */
#include "platform/src/system/secrets.h"

#include <windows.h>

#include <dpapi.h>
#include <wincred.h>

#include <cstring>
#include <memory>
#include <mutex>

#include "base/src/unicode.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/windows/call.h"
#include "platform/src/system/windows/extended_path.h"
#include "platform/src/system/windows/handle.h"
#include "platform/src/system/windows/security.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform {
namespace {

DATA_BLOB blob_of(std::string_view bytes) {
  return {static_cast<DWORD>(bytes.size()),
          reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

// CryptProtectData and CryptUnprotectData take the same arguments.
template <class Transform>
SystemResult<std::string> apply_data_protection(Transform transform, std::string_view bytes) {
  // Both calls only read their input, so `blob_of` may cast const away. With no local-machine
  // flag, the key belongs to the current user; CRYPTPROTECT_UI_FORBIDDEN makes the call fail where
  // it would otherwise prompt.
  DATA_BLOB input = blob_of(bytes);
  DATA_BLOB output{};
  TRY(check(
      transform(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)));
  // The system allocated the output; it is freed only after the returned string has copied it.
  const LocalMemory owner(output.pbData, LocalFree);
  return std::string(reinterpret_cast<const char*>(output.pbData), output.cbData);
}

// User "u1" and service "sync" give "u1.sync". Changing this form would leave the credentials
// already stored out of reach.
std::wstring target_of(const CredentialName& name) {
  return to_wide(name.user) + L'.' + to_wide(name.service);
}

SystemError credential_error() {
  // The last error is taken first, before another call can replace it. The kind lets callers tell
  // an absent credential from a failed access.
  SystemError error = SystemError::last();
  if (error.code == ERROR_NOT_FOUND) error.kind = SystemError::Kind::NotFound;
  return error;
}

// Wine corrupts its heap when a credential is read while another thread writes or deletes it: the
// threads of this process take turns.
std::mutex& credential_store_turn() {
  static std::mutex turn;
  return turn;
}

SystemResult<std::string> text_of(const CREDENTIALW& credential) {
  // The blob has a size in bytes and no terminator. One of 5 bytes gives 2 whole units here, then
  // is refused below for its odd size.
  std::wstring wide(credential.CredentialBlobSize / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), credential.CredentialBlob, wide.size() * sizeof(wchar_t));
  std::string text = from_wide(wide);
  if (credential.CredentialBlobSize % sizeof(wchar_t) != 0 || !is_valid_utf8(text)) {
    return fail(SystemError::from_code(ERROR_INVALID_DATA));
  }
  return text;
}

}  // namespace

SystemResult<std::string> seal(std::string_view secret) {
  return apply_data_protection(CryptProtectData, secret);
}

SystemResult<std::string> unseal(std::string_view sealed) {
  return apply_data_protection(CryptUnprotectData, sealed);
}

SystemResult<std::string> read_credential(const CredentialName& name) {
  const std::wstring target = target_of(name);
  const std::lock_guard turn(credential_store_turn());
  CREDENTIALW* credential = nullptr;
  if (CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential) == FALSE) {
    return fail(credential_error());
  }
  // Declared after `turn`, hence destroyed before it: the copy and CredFree both happen while the
  // mutex is still held.
  const std::unique_ptr<CREDENTIALW, decltype(&CredFree)> owner(credential, CredFree);
  return text_of(*credential);
}

SystemResult<void> write_credential(const CredentialName& name, std::string_view secret) {
  // The limit since Windows Vista; the toolchain's header still has the former one.
  constexpr std::size_t kLargestBlob = 2560;
  // The store holds UTF-16, and the limit counts its bytes: 1280 units fit exactly, 1281 make 2562
  // bytes and are refused.
  std::wstring blob = to_wide(secret);
  const std::size_t blob_size = blob.size() * sizeof(wchar_t);
  if (blob_size > kLargestBlob) return fail(SystemError::from_code(ERROR_BAD_LENGTH));

  std::wstring target = target_of(name);
  std::wstring user = to_wide(name.user);
  std::wstring comment = L"Nimbrale, format 1";
  // The structure only points to the strings above, which must live until CredWriteW returns.
  // Target and type together identify an entry, so the type must match the one used to read and
  // delete.
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.Comment = comment.data();
  credential.CredentialBlobSize = static_cast<DWORD>(blob_size);
  credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
  credential.Persist = CRED_PERSIST_ENTERPRISE;
  credential.UserName = user.data();
  const std::lock_guard turn(credential_store_turn());
  return check(CredWriteW(&credential, 0));
}

SystemResult<void> delete_credential(const CredentialName& name) {
  const std::wstring target = target_of(name);
  const std::lock_guard turn(credential_store_turn());
  if (CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) == FALSE) return fail(credential_error());
  return {};
}

SystemResult<void> write_private_file(const Path& path, std::string_view bytes) {
  // Always a new file: whoever made a former one owns it or holds it open, whatever its rights say.
  (void)remove_file(path);
  const std::wstring user = TRY(own_user_sid());
  // "P" blocks the rights inherited from the parent directory; the system, the administrators and
  // the current user get full access, and nobody else any.
  const LocalMemory descriptor =
      TRY(security_descriptor(L"D:P(A;;FA;;;SY)(A;;FA;;;BA)(A;;FA;;;" + user + L")"));
  SECURITY_ATTRIBUTES security{sizeof security, descriptor.get(), FALSE};
  // Without FILE_SHARE_DELETE, so that nobody swaps the file before it is written.
  const Handle file(CreateFileW(extended_path(path).c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, &security, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  // CREATE_NEW makes this fail if the removal left a file in place. `file` stays open until
  // `write_file` returns, and its FILE_SHARE_WRITE is what permits that second opening for
  // writing.
  if (!file) return fail(SystemError::last());
  return write_file(path, bytes);
}

}  // namespace nimbrale::platform
