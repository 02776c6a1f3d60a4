/*
 * Looks past the project's functions at what Windows really holds: the credential as the system's
 * API returns it, and the access list of private files as text. The credential test also writes
 * broken content straight into the store, to see that reading refuses it. The file tests run once
 * for each of the two ways of writing.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <sddl.h>
#include <wincred.h>

#include <array>
#include <memory>

#include "base/src/scope_exit.h"
#include "platform/src/system/file.h"
#include "platform/src/system/secrets.h"
#include "platform/src/system/windows/extended_path.h"
#include "tests/support/expect.h"
#include "tests/support/temp_dir.h"

namespace nimbrale::platform {
namespace {

constexpr CredentialName kName{"Nimbrale Essai", "forme"};

TEST(CredentialStore, HoldsAGenericCredentialInUtf16AndRefusesAnyOtherContent) {
  // Runs even when an ASSERT leaves the test early, since the credential would otherwise stay in
  // the user's store.
  const ScopeExit cleanup([] { (void)delete_credential(kName); });
  // Each letter takes two bytes in UTF-16, so 1280 of them fill the 2560 bytes that Windows allows
  // for a credential, and one more is too many.
  must(write_credential(kName, std::string(1280, 'a')));
  EXPECT_FALSE(write_credential(kName, std::string(1281, 'a')));
  must(write_credential(kName, "é🔑"));

  CREDENTIALW* stored = nullptr;
  // The target name is the user, a dot, then the service.
  ASSERT_TRUE(CredReadW(L"forme.Nimbrale Essai", CRED_TYPE_GENERIC, 0, &stored));
  const std::unique_ptr<CREDENTIALW, decltype(&CredFree)> owner(stored, CredFree);
  EXPECT_STREQ(stored->UserName, L"forme");
  EXPECT_EQ(stored->Persist, DWORD{CRED_PERSIST_ENTERPRISE});
  // In little-endian UTF-16, é is E9 00 and the key sign is the surrogate pair D83D DD11, which
  // gives six bytes in all.
  EXPECT_EQ(
      std::string(reinterpret_cast<char*>(stored->CredentialBlob), stored->CredentialBlobSize),
      std::string("\xE9\x00\x3D\xD8\x11\xDD", 6));

  // Half a code unit, then half a surrogate pair.
  for (const DWORD size : {3, 4}) {
    // Writes the same credential back cut short: E9 00 3D, then E9 00 3D D8.
    stored->CredentialBlobSize = size;
    ASSERT_TRUE(CredWriteW(stored, 0));
    EXPECT_FALSE(read_credential(kName)) << size;
  }
}

using PrivateWrite = SystemResult<void> (*)(const Path&, std::string_view);
constexpr std::array<PrivateWrite, 2> kPrivateWrites = {write_private_file, replace_private_file};

TEST(PrivateFile, TakesAwayWhatAFormerFileAllowed) {
  for (const PrivateWrite write : kPrivateWrites) {
    const TempDir dir;
    dir.write("token", "a longer content");
    must(write(dir.at("token"), "secret"));
    EXPECT_EQ(dir.read("token"), "secret");

    // The descriptor is a structure read in place, so the bytes need the alignment of a pointer.
    alignas(void*) std::array<BYTE, 1024> descriptor{};
    DWORD size = 0;
    ASSERT_TRUE(GetFileSecurityW(extended_path(dir.at("token")).c_str(), DACL_SECURITY_INFORMATION,
                                 descriptor.data(), descriptor.size(), &size));
    char* text = nullptr;
    ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
        descriptor.data(), SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
    const std::unique_ptr<char, decltype(&LocalFree)> owner(text, LocalFree);
    // Everyone, the users, the authenticated users.
    for (const char* group : {";WD)", ";BU)", ";AU)"}) {
      EXPECT_EQ(std::string_view(text).find(group), std::string_view::npos) << text;
    }
  }
}

TEST(PrivateFile, NeverWritesIntoAFileThatSomebodyHasPlanted) {
  for (const PrivateWrite write : kPrivateWrites) {
    const TempDir dir;
    dir.write("token", "");
    // Stands for another program that opened the file in advance and waits to read the secret
    // through its handle.
    File planted = must(File::open_read(dir.at("token")));

    // Succeeds or not, as the system frees the name of an open file at once or later.
    (void)write(dir.at("token"), "secret");

    std::array<char, 16> buffer{};
    // The old handle still sees an empty file, so the secret went into a new file or nowhere.
    EXPECT_EQ(must(planted.read(buffer)), 0U);
  }
}

}  // namespace
}  // namespace nimbrale::platform
