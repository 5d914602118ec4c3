#include "script.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <string_view>

#include "engine/files.h"

namespace host {
namespace {

using Kind = ScriptCommand::Kind;

std::vector<std::string_view> tokens(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

bool parseFrame(std::string_view text, std::uint64_t& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseId(std::string_view text, int& out) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

bool parseCoordinate(std::string_view text, float& out) {
    if (text.empty() || text.front() == '+') return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out, std::chars_format::fixed);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && std::isfinite(out);
}

struct CommandShape {
    const char* name;
    Kind kind;
    const char* arguments;  // for messages
    std::size_t count;      // arguments after the command word
};

constexpr CommandShape kCommands[] = {
    {"down", Kind::Down, "ID X Y", 3},
    {"move", Kind::Move, "ID X Y", 3},
    {"up", Kind::Up, "ID X Y", 3},
    {"tap", Kind::Tap, "X Y", 2},
    {"key", Kind::KeyBack, "back|menu", 1},
    {"background", Kind::Background, "nothing", 0},
    {"foreground", Kind::Foreground, "nothing", 0},
    {"screenshot", Kind::Screenshot, "PATH", 1},
    {"dump", Kind::Dump, "PATH", 1},
};

// Parses the words of one non-blank line; returns the reason when they are not a command.
std::string parseLine(const std::vector<std::string_view>& words, ScriptCommand& command) {
    if (!parseFrame(words[0], command.frame))
        return "\"" + std::string(words[0]) + "\" is not a frame number (0, 1, 2, ...)";
    if (words.size() < 2) return "a command must follow the frame number";
    const CommandShape* shape = nullptr;
    for (const CommandShape& s : kCommands)
        if (words[1] == s.name) shape = &s;
    if (!shape) {
        return "unknown command \"" + std::string(words[1]) +
               "\" (down, move, up, tap, key, background, foreground, screenshot, dump)";
    }
    if (words.size() - 2 != shape->count)
        return std::string(shape->name) + " takes " + shape->arguments + ", got " + std::to_string(words.size() - 2) +
               " argument(s)";
    command.kind = shape->kind;
    const auto coordinates = [&](std::size_t first) -> std::string {
        for (std::size_t k = 0; k < 2; ++k) {
            float& target = k == 0 ? command.x : command.y;
            if (!parseCoordinate(words[first + k], target))
                return "\"" + std::string(words[first + k]) + "\" is not a coordinate in design points";
        }
        return {};
    };
    switch (shape->kind) {
        case Kind::Down:
        case Kind::Move:
        case Kind::Up:
            if (!parseId(words[2], command.id))
                return "\"" + std::string(words[2]) + "\" is not a touch id (0, 1, 2, ...)";
            return coordinates(3);
        case Kind::Tap:
            command.id = 0;
            return coordinates(2);
        case Kind::KeyBack:
            if (words[2] == "back") return {};
            if (words[2] == "menu") {
                command.kind = Kind::KeyMenu;
                return {};
            }
            return "key takes back or menu, not \"" + std::string(words[2]) + "\"";
        case Kind::Screenshot:
        case Kind::Dump:
            command.path.assign(words[2]);
            return {};
        default:
            return {};
    }
}

}  // namespace

const char* scriptCommandName(Kind kind) {
    switch (kind) {
        case Kind::Down: return "down";
        case Kind::Move: return "move";
        case Kind::Up: return "up";
        case Kind::Tap: return "tap";
        case Kind::KeyBack: return "key back";
        case Kind::KeyMenu: return "key menu";
        case Kind::Background: return "background";
        case Kind::Foreground: return "foreground";
        case Kind::Screenshot: return "screenshot";
        case Kind::Dump: return "dump";
    }
    return "?";
}

bool Script::hasScreenshots() const {
    for (const ScriptCommand& c : commands)
        if (c.kind == Kind::Screenshot) return true;
    return false;
}

std::uint64_t Script::framesNeeded() const { return commands.empty() ? 0 : commands.back().frame + 1; }

bool parseScript(const std::string& file, const std::string& text, Script& out, std::string& error) {
    out = Script{};
    out.file = file;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::vector<std::string_view> words = tokens(line);
        if (words.empty()) continue;
        ScriptCommand command;
        command.line = number;
        std::string why = parseLine(words, command);
        if (why.empty() && !out.commands.empty() && command.frame < out.commands.back().frame) {
            why = "frame " + std::to_string(command.frame) + " comes after frame " +
                  std::to_string(out.commands.back().frame) + "; lines must be in frame order";
        }
        if (!why.empty()) {
            error = file + ":" + std::to_string(number) + ": " + why;
            return false;
        }
        out.commands.push_back(std::move(command));
    }
    return true;
}

bool loadScript(const std::string& file, Script& out, std::string& error) {
    const auto bytes = engine::Files::readPath(file);
    if (!bytes) {
        error = file + ": cannot read the script";
        return false;
    }
    return parseScript(file, std::string(bytes->begin(), bytes->end()), out, error);
}

std::vector<const ScriptCommand*> ScriptCursor::take(std::uint64_t frame) {
    std::vector<const ScriptCommand*> due;
    while (next_ < script_->commands.size() && script_->commands[next_].frame <= frame)
        due.push_back(&script_->commands[next_++]);
    return due;
}

std::vector<const ScriptCommand*> ScriptCursor::remaining() const {
    std::vector<const ScriptCommand*> rest;
    for (std::size_t i = next_; i < script_->commands.size(); ++i) rest.push_back(&script_->commands[i]);
    return rest;
}

}  // namespace host
