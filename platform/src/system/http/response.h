#pragma once

#include <memory>

#include "platform/src/system/http.h"
#include "platform/src/system/http/prepared_request.h"
#include "platform/src/system/http/transport.h"

namespace nimbrale::platform::http {

/// Holds the answer's body to its declared length, and to the request's time limit or its stall
/// limit.
std::unique_ptr<HttpResponse> make_response(const PreparedRequest& request, Answer answer);

}  // namespace nimbrale::platform::http
