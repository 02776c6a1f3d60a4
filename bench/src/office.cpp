/*
 * Sets up a test server, an index in a temporary directory and one added folder, then fills that
 * folder or runs passes over it. The members are built in the order of the header, so the server
 * and both directories exist before the engine that takes them.
 */
#include "bench/src/office.h"

#include <fmt/core.h>

#include "engine/src/scan/scan.h"
#include "engine/src/sync/sync_pass.h"
#include "platform/src/system/sha256.h"
#include "tests/support/expect.h"

namespace nimbrale::bench {

Office::Office(bool record_requests)
    : server({.record_requests = record_requests}),
      engine(must(DavClient::create(account(), client_name("PC"), system_clock())),
             must(open_index(data.at("state.db"), system_clock())), "PC", system_clock()),
      folder(must(engine.add_folder(files.path()))) {}

std::string Office::file(int n) {
  // File 12345 lies in directory 123, which gives "Clients 001/Dossier 23/Relevé de compte
  // 0012345.pdf".
  const int directory = n / kFilesPerFolder;
  return fmt::format("Clients {:03}/Dossier {:02}/Relevé de compte {:07}.pdf", directory / 100,
                     directory % 100, n);
}

void Office::pretend_sent(int count) {
  for (int n = 0; n < count; ++n) files.write(file(n), "");
  // The scan comes after the writing, so that the index records the times that the disk really
  // holds.
  const LocalScan scan = must(scan_folder(files.path()));
  // One entry serves for all items: the files are empty and share a hash, and only the kind and
  // the time change.
  Entry entry{.sha256 = platform::sha256_hex(""), .fileid = "1234567"};
  must(engine.index.write_under(folder, [&] {
    for (const ScannedItem& item : scan.entries) {
      entry.is_dir = item.state.is_dir;
      entry.mtime_ns = item.state.mtime_ns;
      must(engine.index.put_entry(folder.id, item.rel, entry));
    }
    return engine.index.set_folder_verified(folder.id);
  }));
}

Account Office::account() {
  const devserver::Access access = server.access();
  return {access.url, access.login, access.app_password, access.user_id};
}

PassContext Office::pass() {
  return {engine, folder, {}, [](const Activity&) {}};
}

PassReport Office::sync() { return must(sync_pass(pass(), std::nullopt)); }

}  // namespace nimbrale::bench
