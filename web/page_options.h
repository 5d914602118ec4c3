// The page's address may carry a few of the desktop's QA options, for testing a build in a
// browser: ?level=N, ?tutorial=STAGE, ?seed=N, ?date=YYYY-MM-DD and ?set=KEY=VALUE (repeatable),
// percent-encoded as in any query. Anything else is ignored with a log line. They are honoured only
// on a page served from this machine (127.0.0.1, localhost, ::1): elsewhere a link could rewrite a
// player's save with "set", so the page ignores them there.
#pragma once

#include <string>

#include "options.h"

namespace web {

// Reads QUERY (location.search, with or without the "?") into OPTIONS; a bad value is logged and
// leaves OPTIONS as they were.
void applyPageOptions(const std::string& query, host::Options& options);

// Whether HOSTNAME (location.hostname) is this machine, where the address options are honoured.
bool pageOptionsAllowed(const std::string& hostname);

}  // namespace web
