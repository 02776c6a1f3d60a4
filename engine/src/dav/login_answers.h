#pragma once

#include <string_view>

#include "engine/src/dav/json_answer.h"
#include "engine/src/dav/login_flow.h"

// What the two answers of a login mean. A login that began over https accepts no other address,
// or the password would travel in the clear. Nor may the answers send the poll or the account to
// another server than the one that the user chose: the password and every file would go there.
namespace nimbrale::dav {

EngineResult<LoginFlow> read_login_flow(const JsonAnswer& answer, std::string_view server);
EngineResult<Credentials> read_credentials(const JsonAnswer& answer, const LoginFlow& flow);

}  // namespace nimbrale::dav
