#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/src/dav/account_info.h"
#include "engine/src/dav/requester.h"

// The calls behind `DavClient` that concern the account rather than its files.
namespace nimbrale::dav {

EngineResult<std::string> ask_user_id(const Requester& requester);
EngineResult<AccountInfo> account_info(const Requester& requester, const std::string& login);
EngineResult<std::optional<std::uint64_t>> free_space(const Requester& requester);
EngineResult<void> post_status(const Requester& requester, std::string_view report_json);
EngineResult<void> revoke_app_password(const Requester& requester);

}  // namespace nimbrale::dav
