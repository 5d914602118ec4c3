// An optional trace of life-cycle notifications and callbacks, for ordering tests (off by default).
//
// Lines read "FRAME WHAT NODE [DETAIL]", NODE being describeNode() ("Class#tag"):
//   "12 enter Game#1010", "12 enter-transition-finished Game#1010", "12 exit Game#1010",
//   "12 timer Game#1010 Game::mUpdate", "12 call Sprite Game::moveOver", "12 touch-began Menu T 0"
// (touch lines end with T or M for the receiver kind and the touch ids).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

namespace Trace {
void setEnabled(bool enabled);
bool enabled();
void record(std::string_view what, const Node* node, std::string_view detail = {});
const std::vector<std::string>& lines();
void clear();
}  // namespace Trace

}  // namespace engine
