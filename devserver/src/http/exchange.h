#pragma once

#include <functional>

#include "devserver/src/http/connection.h"
#include "devserver/src/http/fault_rules.h"
#include "devserver/src/http/request_log.h"
#include "devserver/src/http/response.h"

namespace nimbrale::devserver {

/// Need not read the whole body.
using Handler = std::function<Response(const Request& head, const ByteSource& body)>;

/// Answers one request after the other, recording each and playing its faults, until the client
/// leaves or a fault cuts it off.
void serve(Connection& connection, const Handler& handler, RequestLog& log, FaultRules& faults);

}  // namespace nimbrale::devserver
