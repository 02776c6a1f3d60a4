#pragma once

#include <string_view>

#include "devserver/src/http/response.h"

// What the user sees in the browser during a login.
namespace nimbrale::devserver {

/// Its form posts the field "login" to the page's own address.
Response consent_page(std::string_view client_name, std::string_view suggested_login);
Response granted_page();
Response expired_page();
Response unknown_user_page();

}  // namespace nimbrale::devserver
