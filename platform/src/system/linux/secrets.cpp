/*
 * Seals text with AES-256-GCM under a key file, and keeps credentials as sealed files in the key's
 * folder. `seal` makes the key on first use, then `run_cipher` encrypts under a fresh nonce;
 * `unseal` cuts the sealed bytes apart and fails when the tag does not match. Credentials pass
 * through the same pair, one file per name. Unsealing never creates a key: without one, it fails
 * on reading it.
 */
#include "platform/src/system/secrets.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <memory>

#include "base/src/encoding.h"
#include "platform/src/system/environment.h"
#include "platform/src/system/file.h"
#include "platform/src/system/file_system.h"
#include "platform/src/system/linux/call.h"
#include "platform/src/system/random.h"

// Sealed bytes are the nonce, the AES-256-GCM ciphertext and its tag.
namespace nimbrale::platform {
namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kNonceSize = 12;
constexpr std::size_t kTagSize = 16;

// OpenSSL would otherwise free its state at exit, under the threads that are still using it.
[[maybe_unused]] const int kNeverCleanedUp = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);

std::uint8_t* bytes_of(std::string& text) { return reinterpret_cast<std::uint8_t*>(text.data()); }

std::string random_bytes(std::size_t count) {
  std::string bytes(count, '\0');
  fill_random({bytes_of(bytes), count});
  return bytes;
}

// Failed cipher steps and malformed input both become `EBADMSG`, so callers cannot tell a wrong
// key from altered bytes.
SystemResult<void> require(bool holds) {
  if (!holds) return fail(SystemError::from_code(EBADMSG));
  return {};
}

// An empty variable counts as unset. With only HOME at `/home/a`, this gives
// `/home/a/.local/share/nimbrale`.
SystemResult<Path> secrets_dir() {
  if (const auto data = env_path("XDG_DATA_HOME"); data && !data->empty()) {
    return *data / "nimbrale";
  }
  if (const auto home = env_path("HOME"); home && !home->empty()) {
    return *home / ".local" / "share" / "nimbrale";
  }
  return fail(SystemError::from_code(ENOENT));
}

SystemResult<Path> key_path() { return TRY(secrets_dir()) / "secret.key"; }

SystemResult<Path> credential_path(const CredentialName& name) {
  // The user comes first: service `mail` and user `ann` make `ann.mail` before encoding.
  const std::string target = std::string(name.user) + '.' + std::string(name.service);
  return TRY(secrets_dir()) / (percent_encode(target, ".") + ".credential");
}

// Of two processes that both find no key, one makes it and the other one uses it.
SystemResult<void> ensure_key() {
  const Path key = TRY(key_path());
  if (link_info(key)) return {};
  const Path dir = TRY(secrets_dir());
  TRY(create_directories(dir));
  const Path draft = dir / (random_hex(8) + ".tmp");
  TRY(write_private_file(draft, random_bytes(kKeySize)));
  // The move puts a complete key in place or leaves the existing one alone. Its failure is not
  // reported here: `run_cipher` reads the key from its file afterwards, and fails there if none
  // exists.
  if (!move_without_replacing(draft, key)) (void)remove_file(draft);
  return {};
}

enum class Direction { Decrypt = 0, Encrypt = 1 };

// Transforms `text` in place. Encrypting fills the tag, decrypting checks it.
SystemResult<void> run_cipher(Direction direction, std::string& nonce, std::string& text,
                              std::string& tag) {
  const Path key_file = TRY(key_path());
  std::string key = TRY(read_file(key_file));
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> owner(EVP_CIPHER_CTX_new(),
                                                                              EVP_CIPHER_CTX_free);
  EVP_CIPHER_CTX* cipher = owner.get();
  // The size is checked before the key is handed over, because OpenSSL reads 32 bytes from the
  // pointer whatever the string holds.
  TRY(require(cipher != nullptr && key.size() == kKeySize));
  // No nonce length is set, since 12 bytes is the default for GCM.
  TRY(require(EVP_CipherInit_ex(cipher, EVP_aes_256_gcm(), nullptr, bytes_of(key), bytes_of(nonce),
                                static_cast<int>(direction)) == 1));
  int written = 0;
  // GCM gives as many bytes as it takes, which is why `text` can be both input and output without
  // growing.
  TRY(require(EVP_CipherUpdate(cipher, bytes_of(text), &written, bytes_of(text),
                               static_cast<int>(text.size())) == 1));
  const auto exchange_tag = [&](int operation) {
    return require(EVP_CIPHER_CTX_ctrl(cipher, operation, kTagSize, tag.data()) == 1);
  };
  // Decrypting needs the expected tag before the final step, which compares it. Encrypting can
  // only fetch the tag after that step, which completes it.
  if (direction == Direction::Decrypt) TRY(exchange_tag(EVP_CTRL_GCM_SET_TAG));
  // Until this succeeds, decrypted text is unverified; on failure `unseal` returns the error and
  // not the text.
  TRY(require(EVP_CipherFinal_ex(cipher, bytes_of(text) + written, &written) == 1));
  if (direction == Direction::Encrypt) TRY(exchange_tag(EVP_CTRL_GCM_GET_TAG));
  return {};
}

}  // namespace

SystemResult<std::string> seal(std::string_view secret) {
  TRY(ensure_key());
  std::string nonce = random_bytes(kNonceSize);
  std::string text(secret);
  std::string tag(kTagSize, '\0');
  TRY(run_cipher(Direction::Encrypt, nonce, text, tag));
  // A 5-byte secret gives 33 bytes: 12 of nonce, 5 of ciphertext and 16 of tag.
  return nonce + text + tag;
}

SystemResult<std::string> unseal(std::string_view sealed) {
  // Keeps the subtraction below from wrapping around. Exactly 28 bytes pass, as an empty secret.
  TRY(require(sealed.size() >= kNonceSize + kTagSize));
  std::string nonce(sealed.substr(0, kNonceSize));
  std::string text(sealed.substr(kNonceSize, sealed.size() - kNonceSize - kTagSize));
  std::string tag(sealed.substr(sealed.size() - kTagSize));
  TRY(run_cipher(Direction::Decrypt, nonce, text, tag));
  return text;
}

SystemResult<std::string> read_credential(const CredentialName& name) {
  return credential_path(name).and_then(read_file).and_then(unseal);
}

SystemResult<void> write_credential(const CredentialName& name, std::string_view secret) {
  const Path path = TRY(credential_path(name));
  // Sealing comes before the write because, on first use, it also creates the folder that the
  // credential goes into.
  const std::string sealed = TRY(seal(secret));
  return replace_file(path, sealed);
}

SystemResult<void> delete_credential(const CredentialName& name) {
  return credential_path(name).and_then(remove_file);
}

SystemResult<void> write_private_file(const Path& path, std::string_view bytes) {
  constexpr mode_t kOwnerOnly = S_IRUSR | S_IWUSR;
  // Private from its first instant: rights are only checked when a file is opened.
  const Descriptor file(open(c_path(path), O_WRONLY | O_CREAT | O_CLOEXEC, kOwnerOnly));
  TRY(check(file.get()));
  // The mode given to `open` only counts for a file it creates. This narrows one that already
  // existed, and must come before `write_file` puts the bytes in.
  TRY(check(fchmod(file.get(), kOwnerOnly)));
  return write_file(path, bytes);
}

}  // namespace nimbrale::platform
