/*
 * Reports a failed start on standard error, in the log and, for the two causes that the user can
 * repair, in a message; then gives the exit code.
 */
#include "app/src/startup/failure.h"

#include <cstdio>
#include <optional>
#include <string>

#include "app/src/configuration.h"
#include "platform/src/desktop/fatal_message.h"

namespace nimbrale {
namespace {

// Differs from the 0 that a second launch returns.
constexpr int kStartFailure = 101;

std::optional<std::string_view> what_to_install(platform::WindowError::Kind kind) {
  switch (kind) {
    case platform::WindowError::Kind::LoaderMissing:
      return "Nimbrale ne peut pas démarrer : le fichier WebView2Loader.dll est absent ou "
             "inutilisable.\n\n"
             "Réinstallez Nimbrale, ou placez ce fichier de Microsoft dans le dossier du "
             "programme.";
    case platform::WindowError::Kind::RuntimeMissing:
      return "Nimbrale ne peut pas démarrer : un composant de Windows est absent.\n\n"
             "Installez « Microsoft Edge WebView2 Runtime » depuis le site de Microsoft, puis "
             "relancez Nimbrale.";
    // Named rather than left to a default, so that a compiler can warn when a new kind is not
    // handled here.
    case platform::WindowError::Kind::Other:
      break;
  }
  return std::nullopt;
}

}  // namespace

int report_start_failure(const platform::WindowError& error) {
  const std::string line = "démarrage de Nimbrale : " + error.text();
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);

  // A windowed program seldom has anybody reading its error output.
  kShellLog.error("{}", line);
  if (const auto advice = what_to_install(error.kind)) {
    // Comes after both records, so that they exist however long the message stays up.
    platform::show_fatal_message(kWindowTitle, *advice);
  }
  return kStartFailure;
}

}  // namespace nimbrale
