/*
 * Shows a notification with one blocking call to the `Notify` method on the session bus. Failing
 * to reach the bus and getting no answer in time both come back as errors.
 */
#include "platform/src/desktop/linux/bus_notifier.h"

#include <gio/gio.h>

#include <string>

#include "platform/src/desktop/linux/glib_helpers.h"

namespace nimbrale::platform {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kObject[] = "/org/freedesktop/Notifications";
constexpr int kCallLimitMs = 2000;
constexpr int kDefaultDuration = -1;

}  // namespace

SystemResult<void> BusNotifier::notify(std::string_view title, std::string_view body) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) return glib_failure(error);

  // The body may be read as markup, so "a < b" is sent as "a &lt; b". The title is plain text and
  // goes as it is.
  g_autofree char* markup = g_markup_escape_text(body.data(), static_cast<gssize>(body.size()));
  GVariant* arguments = g_variant_new("(susssasa{sv}i)", "", 0U, "", std::string(title).c_str(),
                                      markup, nullptr, nullptr, kDefaultDuration);
  // The call takes over the floating `arguments`, so they are not released here.
  g_autoptr(GVariant) answer =
      g_dbus_connection_call_sync(bus, kService, kObject, kService, "Notify", arguments, nullptr,
                                  G_DBUS_CALL_FLAGS_NONE, kCallLimitMs, nullptr, &error);
  if (answer == nullptr) return glib_failure(error);
  return {};
}

}  // namespace nimbrale::platform
