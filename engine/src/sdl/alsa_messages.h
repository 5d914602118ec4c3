// ALSA's library prints its own error lines straight to standard error (a machine without a sound
// card gets a dozen before SDL reports that there is no device). This sends them to the log at
// Debug level instead, so they reach the log file and --verbose but not a player's terminal.
#pragma once

namespace engine::sdl {

// Call before SDL opens audio; harmless where ALSA is not installed. Idempotent.
void routeAlsaMessagesToLog();

}  // namespace engine::sdl
