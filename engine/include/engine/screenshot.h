// PNG files of RGBA pixel buffers (screenshots of the offscreen renderer, golden images).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Renderer;

namespace Screenshot {

// Writes width x height RGBA rows (top first) as a PNG; false with a log line on failure.
bool writePng(const std::string& path, const std::vector<std::uint8_t>& rgba, int width, int height);
// The renderer's last finished frame as a PNG; false (with a log line) when it keeps no pixels.
bool saveFrame(Renderer& renderer, const std::string& path);

}  // namespace Screenshot
}  // namespace engine
