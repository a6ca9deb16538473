#pragma once

#include <string>

#include "hotkeys/UserRequests.h"

namespace brisko::desktop {

/// The results page of the service for the term, the term URL-encoded (UTF-8).
std::string SearchUrl(SearchService service, const std::string& term);

}  // namespace brisko::desktop
