/*
 * Asks the service control manager about one service and can stop it. The service is opened anew
 * for each call and closed as the call ends. The existence check takes a failed opening as its
 * answer, where the other calls throw.
 */
#include "platform/testing/windows/service_probe.h"

#include <stdexcept>

#include "platform/src/system/windows/service_handle.h"
#include "platform/src/system/windows/wide.h"

namespace nimbrale::platform::test {
namespace {

// A record followed by room for the texts that it points to.
template <class Record>
struct WithTexts {
  // The system writes the texts behind the record and points the record at them, so its pointers
  // last only as long as this object.
  Record record;
  wchar_t texts[2048];
};

// Call it straight after the system call that it judges: another call in between could replace the
// last error.
void insist(BOOL succeeded) {
  if (succeeded == FALSE) throw std::runtime_error(SystemError::last().text());
}

SystemResult<ServiceHandle> open_service(const std::string& name) {
  const ServiceHandle manager =
      TRY(own_service_handle(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)));
  // The service handle stays valid once the manager's is closed on return.
  return own_service_handle(OpenServiceW(manager.get(), to_wide(name).c_str(), SERVICE_ALL_ACCESS));
}

std::string text_of(const wchar_t* wide) { return wide == nullptr ? "" : from_wide(wide); }

}  // namespace

// A failure to open for any reason counts as absence, a refusal of full access included.
bool ServiceProbe::exists() const { return open_service(name_).has_value(); }

ServiceProbe::Registration ServiceProbe::registration() const {
  const ServiceHandle service = open_service(name_).value();
  WithTexts<QUERY_SERVICE_CONFIGW> basic{};
  DWORD needed = 0;
  insist(QueryServiceConfigW(service.get(), &basic.record, sizeof basic, &needed));
  WithTexts<SERVICE_DESCRIPTIONW> description{};
  insist(QueryServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION,
                              reinterpret_cast<BYTE*>(&description), sizeof description, &needed));

  return {.display_name = text_of(basic.record.lpDisplayName),
          .description = text_of(description.record.lpDescription),
          .command = text_of(basic.record.lpBinaryPathName),
          .account = text_of(basic.record.lpServiceStartName),
          .type = basic.record.dwServiceType,
          .start_type = basic.record.dwStartType,
          .error_control = basic.record.dwErrorControl};
}

ServiceProbe::Status ServiceProbe::status() const {
  SERVICE_STATUS status{};
  // The temporary handle lives to the end of the full expression, so it is still open during the
  // query.
  insist(QueryServiceStatus(open_service(name_).value().get(), &status));
  return {status.dwCurrentState, status.dwControlsAccepted, status.dwWin32ExitCode};
}

void ServiceProbe::stop() const {
  SERVICE_STATUS status{};
  // Success means that the service took the request, not that it has stopped: poll status() for
  // that.
  insist(ControlService(open_service(name_).value().get(), SERVICE_CONTROL_STOP, &status));
}

}  // namespace nimbrale::platform::test
