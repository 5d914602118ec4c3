/*
 * Builds JSON text and lets named hooks add fields to nodes or whole sections to a dump. Values
 * and containers pass through beforeValue(), which decides whether they may appear and writes the
 * comma, line break and key in front of them. Misplaced calls are logged and dropped together with
 * their content, so the output keeps its structure. The hook registry is shared by the whole
 * process, and a floor on the nesting depth stops a hook from closing containers that it did not
 * open.
 */
#include "engine/dump_hooks.h"

#include <charconv>
#include <cmath>
#include <utility>

#include "engine/log.h"
#include "engine/number_text.h"

namespace engine {
namespace {

// Length of the valid UTF-8 sequence at TEXT[i], or 0 when the bytes there are not one
// (overlong forms, surrogates and code points above U+10FFFF are invalid too).
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    // Plain char may be signed, which would make the range comparisons below fail.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // The narrowed second byte rules out the remaining bad forms. For example, ED A0 80 would
        // be the surrogate U+D800; A0 is above the limit 9F, so the result is 0.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

template <class Integer>
void appendInteger(std::string& out, Integer number) {
    // A 64-bit integer takes at most 20 characters, sign included, so the conversion cannot run
    // out of room.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

template <class Real>
std::string realToken(Real number) {
    // JSON has no notation for NaN or infinity.
    if (!std::isfinite(number)) return "null";
    if (number == 0) return "0";  // also -0
    return shortestText(number);  // shortest form that reads back exactly
}

}  // namespace

// --- JsonWriter ---------------------------------------------------------------------------------

void JsonWriter::appendQuoted(std::string& out, std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    // The loop header has no increment because the branches advance by different lengths.
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 0xF];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";  // U+FFFD for each byte that starts no valid sequence
            // Moving on by one byte lets valid text after a broken sequence survive.
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

void JsonWriter::newline() {
    out_ += '\n';
    // Indents two spaces for each open container, so the stack must already have its final depth
    // when this is called.
    out_.append(stack_.size() * 2, ' ');
}

// Returns false if the value must be dropped. Otherwise the separator and any pending key are
// already in the output, and the caller has to write the value directly after.
bool JsonWriter::beforeValue() {
    if (discarding_ > 0) return false;
    // Covers exactly one value, the one that belongs to a dropped key. If it is a container,
    // open() skips its content as well.
    if (discardNext_) {
        discardNext_ = false;
        return false;
    }
    if (stack_.empty()) {
        if (rootDone_) {
            log("dump: a value after the end of the document is dropped");
            return false;
        }
        rootDone_ = true;
        return true;
    }
    Level& level = stack_.back();
    if (level.object && !hasKey_) {
        log("dump: a value without a key is dropped");
        return false;
    }
    // The count holds written values alone, so a dropped one leaves no stray comma.
    if (level.count > 0) out_ += level.inlined ? ", " : ",";
    if (!level.inlined) newline();
    if (level.object) {
        appendQuoted(out_, pendingKey_);
        out_ += ": ";
        hasKey_ = false;
    }
    ++level.count;
    return true;
}

void JsonWriter::key(std::string_view name) {
    if (discarding_ > 0) return;
    if (stack_.empty() || !stack_.back().object) {
        log("dump: key \"%.*s\" outside an object is dropped, with its value", static_cast<int>(name.size()),
            name.data());
        discardNext_ = true;
        return;
    }
    if (hasKey_) log("dump: key \"%s\" has no value; dropped", pendingKey_.c_str());
    Level& level = stack_.back();
    // Names are compared within the current object, and the first use wins.
    for (const std::string& used : level.keys) {
        if (used == name) {
            log("dump: duplicate key \"%.*s\" is dropped, with its value", static_cast<int>(name.size()),
                name.data());
            hasKey_ = false;
            discardNext_ = true;
            return;
        }
    }
    level.keys.emplace_back(name);
    pendingKey_.assign(name);
    hasKey_ = true;
}

void JsonWriter::writeRaw(std::string_view token) {
    if (beforeValue()) out_.append(token);
}

void JsonWriter::value(std::string_view text) {
    if (!beforeValue()) return;
    appendQuoted(out_, text);
}

void JsonWriter::value(const char* text) {
    if (!text) {
        null();
        return;
    }
    value(std::string_view(text));
}

void JsonWriter::value(bool flag) { writeRaw(flag ? "true" : "false"); }
void JsonWriter::value(double number) { writeRaw(realToken(number)); }
void JsonWriter::value(float number) { writeRaw(realToken(number)); }
void JsonWriter::null() { writeRaw("null"); }

void JsonWriter::writeInteger(std::int64_t number) {
    std::string token;
    appendInteger(token, number);
    writeRaw(token);
}

void JsonWriter::writeUnsigned(std::uint64_t number) {
    std::string token;
    appendInteger(token, number);
    writeRaw(token);
}

// Writes a pair on one line, such as "size": [1, 2]. If the key is refused, the array goes with
// it.
void JsonWriter::field(std::string_view name, float x, float y) {
    key(name);
    beginInlineArray();
    value(x);
    value(y);
    endArray();
}

void JsonWriter::open(bool object, bool inlined) {
    if (!beforeValue()) {
        // Counts nested containers inside a dropped one, so that writing resumes only after the
        // matching close.
        ++discarding_;
        return;
    }
    out_ += object ? '{' : '[';
    Level level;
    level.object = object;
    // A container inside an inlined one is inlined too, as a line break there would split the
    // line.
    level.inlined = inlined || (!stack_.empty() && stack_.back().inlined);
    stack_.push_back(std::move(level));
}

void JsonWriter::close(bool object) {
    if (discarding_ > 0) {
        --discarding_;
        return;
    }
    // The floor makes containers that were open before a hook ran impossible for it to close.
    if (stack_.empty() || stack_.back().object != object || depth() <= floor_) {
        log("dump: an unmatched end of %s is ignored", object ? "object" : "array");
        return;
    }
    if (hasKey_) {
        log("dump: key \"%s\" has no value; dropped", pendingKey_.c_str());
        hasKey_ = false;
    }
    const Level level = std::move(stack_.back());
    // Popped before newline(), so the closing bracket lines up with the line that opened it. Empty
    // containers stay on one line.
    stack_.pop_back();
    if (level.count > 0 && !level.inlined) newline();
    out_ += object ? '}' : ']';
}

void JsonWriter::beginObject() { open(true, false); }
void JsonWriter::endObject() { close(true); }
void JsonWriter::beginArray() { open(false, false); }
void JsonWriter::beginInlineArray() { open(false, true); }
void JsonWriter::endArray() { close(false); }

void JsonWriter::closeTo(int wanted) {
    // Forgets unfinished drops, so they cannot swallow what is written afterwards. The floor is
    // lifted for the duration, as close() would otherwise refuse.
    discarding_ = 0;
    discardNext_ = false;
    const int savedFloor = floor_;
    floor_ = 0;
    while (depth() > wanted && depth() > 0) close(stack_.back().object);
    floor_ = savedFloor;
}

// Closes what is still open and returns the text. A document without a value becomes null, since
// empty text is not valid JSON. The state is reset so that the writer can be used again.
std::string JsonWriter::finish() {
    if (depth() > 0) log("dump: %d unclosed containers closed at the end", depth());
    closeTo(0);
    if (!rootDone_) out_ += "null";
    out_ += '\n';
    std::string text = std::move(out_);
    // A moved-from string has unspecified content, so it is cleared explicitly.
    out_.clear();
    rootDone_ = false;
    return text;
}

// --- Hook registry ------------------------------------------------------------------------------

namespace DumpHooks {
namespace {

template <class Fn>
struct Named {
    std::string name;
    Fn fn;
};

struct Registry {
    std::vector<Named<NodeFields>> nodeFields;
    std::vector<Named<Section>> sections;
};

Registry& registry() {
    // Created on first use, so hooks can be registered while other static objects are still being
    // set up.
    static Registry r;
    return r;
}

template <class Fn>
void setNamed(std::vector<Named<Fn>>& list, const std::string& name, Fn fn) {
    // Keeps at most one entry per name. A new function takes the old one's place in the order, and
    // an empty function removes the entry.
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->name != name) continue;
        if (fn)
            it->fn = std::move(fn);
        else
            list.erase(it);
        return;
    }
    if (fn) list.push_back(Named<Fn>{name, std::move(fn)});
}

}  // namespace

void setNodeFields(const std::string& name, NodeFields writer) {
    setNamed(registry().nodeFields, name, std::move(writer));
}

void setSection(const std::string& name, Section writer) { setNamed(registry().sections, name, std::move(writer)); }

void writeNodeFields(const Node& node, JsonWriter& out) {
    // A copy: a hook that registers another hook must not invalidate this loop.
    const std::vector<Named<NodeFields>> hooks = registry().nodeFields;
    const int depth = out.depth();
    const int savedFloor = out.floor();
    // Hooks may add to the node's open object but cannot end it.
    out.setFloor(depth);
    for (const auto& hook : hooks) {
        hook.fn(node, out);
        if (out.depth() != depth) log("dump: node fields \"%s\" left containers open", hook.name.c_str());
        // Done after each hook, so that containers left open by one do not enclose the fields of
        // the next.
        out.closeTo(depth);
    }
    out.setFloor(savedFloor);
}

std::vector<std::string> sectionNames() {
    std::vector<std::string> names;
    for (const auto& section : registry().sections) names.push_back(section.name);
    return names;
}

bool writeSection(const std::string& name, JsonWriter& out) {
    // A copy, so the running function survives if the section is replaced or removed during the
    // call.
    Section fn;
    for (const auto& section : registry().sections)
        if (section.name == name) fn = section.fn;
    if (!fn) return false;
    out.key(name);
    const int depth = out.depth();
    out.beginObject();
    const int savedFloor = out.floor();
    // One above the starting depth, which protects the section's own object as well.
    out.setFloor(depth + 1);
    fn(out);
    if (out.depth() != depth + 1) log("dump: section \"%s\" left containers open", name.c_str());
    out.setFloor(savedFloor);
    // Ends the section's object together with anything left open inside it.
    out.closeTo(depth);
    return true;
}

void clear() {
    registry().nodeFields.clear();
    registry().sections.clear();
}

}  // namespace DumpHooks
}  // namespace engine
