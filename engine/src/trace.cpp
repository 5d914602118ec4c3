/*
 * Collects text lines about engine events in one process-wide list while tracing is switched on,
 * each made of the current frame number, an event name, a node description and an optional detail.
 */
#include "engine/trace.h"

#include "engine/director.h"
#include "engine/node.h"

namespace engine::Trace {
namespace {
struct State {
    bool enabled = false;
    std::vector<std::string> lines;
};
State& state() {
    static State s;
    return s;
}
}  // namespace

void setEnabled(bool enabled) { state().enabled = enabled; }
bool enabled() { return state().enabled; }

void record(std::string_view what, const Node* node, std::string_view detail) {
    State& s = state();
    if (!s.enabled) return;
    // Without a current director the line gets frame number 0.
    const Director* director = Director::current();
    std::string line = std::to_string(director ? director->frameNumber() : 0);
    line += ' ';
    line += what;
    line += ' ';
    line += describeNode(node);
    if (!detail.empty()) {
        line += ' ';
        line += detail;
    }
    s.lines.push_back(std::move(line));
}

const std::vector<std::string>& lines() { return state().lines; }
void clear() { state().lines.clear(); }

}  // namespace engine::Trace
