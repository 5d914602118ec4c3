// What the host's --dump writes beyond the engine's own view of the node tree.
//
// The host dumps every node with its class, tag, geometry and visibility; game code adds what only
// it knows through two kinds of hook:
//   - node fields: called for every node, inside that node's JSON object; writes "key": value pairs
//     for the nodes it recognises (an animated figure's action and frame) and nothing for the rest;
//   - sections: a whole top-level object of the dump ("state" for the game-state record, "level"
//     for the level-wide flags).
//
//     engine::DumpHooks::setNodeFields("figure", [](const engine::Node& node, engine::JsonWriter& out) {
//         if (auto* f = dynamic_cast<const Figure*>(&node)) {
//             out.field("action", f->actionName());
//             out.field("frame", f->frameIndex());
//         }
//     });
//     engine::DumpHooks::setSection("state", [](engine::JsonWriter& out) { out.field("blood", blood); });
//
// Hooks run in the order they were first registered, so the same run gives the same bytes.
// A hook cannot break the file: duplicate keys and misplaced values are dropped with a log line,
// and containers a hook leaves open are closed after it.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Node;

// A minimal streaming JSON writer with two-space indentation. Strings are UTF-8; invalid bytes
// become U+FFFD so the output is always valid UTF-8. Floating-point numbers are written in their
// shortest exact form (0.6f as 0.6); NaN and infinities as null; -0 as 0.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    // Elements one per line.
    void beginArray();
    // Elements on one line ([400, 240]); containers nested inside stay on that line too.
    void beginInlineArray();
    void endArray();

    // Inside an object: the key of the next value.
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text);  // null pointer: JSON null
    void value(const std::string& text) { value(std::string_view(text)); }
    void value(bool flag);
    void value(double number);
    void value(float number);
    template <std::integral T>
        requires(!std::same_as<T, bool> && !std::same_as<T, char>)
    void value(T number) {
        if constexpr (std::is_signed_v<T>)
            writeInteger(static_cast<std::int64_t>(number));
        else
            writeUnsigned(static_cast<std::uint64_t>(number));
    }
    void null();

    template <class T>
    void field(std::string_view name, const T& v) {
        key(name);
        value(v);
    }
    // "name": [x, y]
    void field(std::string_view name, float x, float y);

    // Open containers; closeTo(d) ends containers until only d are open.
    int depth() const { return static_cast<int>(stack_.size()); }
    void closeTo(int depth);
    // Ends below this depth are refused, so a hook cannot close the object it was given.
    void setFloor(int depth) { floor_ = depth; }
    int floor() const { return floor_; }

    // The text so far.
    const std::string& text() const { return out_; }
    // Closes whatever is open and returns the document with a final newline.
    std::string finish();

    // TEXT as a quoted JSON string (control characters, quotes and backslashes escaped).
    static void appendQuoted(std::string& out, std::string_view text);

private:
    struct Level {
        bool object = false;
        bool inlined = false;
        int count = 0;
        std::vector<std::string> keys;  // objects: keys written so far
    };

    // Before a value or a container: separators, indentation and the key; false to drop it.
    bool beforeValue();
    void newline();
    void writeRaw(std::string_view token);
    void writeInteger(std::int64_t number);
    void writeUnsigned(std::uint64_t number);
    void open(bool object, bool inlined);
    void close(bool object);

    std::string out_;
    std::vector<Level> stack_;
    std::string pendingKey_;
    bool hasKey_ = false;
    bool rootDone_ = false;
    int discarding_ = 0;        // depth inside a dropped container
    bool discardNext_ = false;  // the next value belongs to a dropped key
    int floor_ = 0;
};

namespace DumpHooks {

// Writes fields into the object of NODE; must not end that object.
using NodeFields = std::function<void(const Node& node, JsonWriter& out)>;
// Writes the fields of a top-level section object.
using Section = std::function<void(JsonWriter& out)>;

// Registers (or replaces, keeping its place) the hook of that name; an empty function removes it.
void setNodeFields(const std::string& name, NodeFields writer);
void setSection(const std::string& name, Section writer);

// Every node-field hook for NODE, in registration order.
void writeNodeFields(const Node& node, JsonWriter& out);
// Section names in registration order.
std::vector<std::string> sectionNames();
// "name": { ... } for one section; false when no section has that name.
bool writeSection(const std::string& name, JsonWriter& out);

// Removes every hook (tests).
void clear();

}  // namespace DumpHooks
}  // namespace engine
