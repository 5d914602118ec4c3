// A strict little JSON reader for the host's dumps: it rejects anything that is not one valid
// document (trailing text, bad escapes, invalid UTF-8 inside strings), so a test that reads a dump
// also checks that the dump is valid.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// One node of a parsed document. `type` says which field holds the value; the others keep their
// defaults, so reading the wrong field gives 0, false or empty text instead of an error. Where 0
// or false is the expected value, has() or `type` tells a real one from a missing key.
struct Json {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string text;
    std::vector<Json> items;                            // arrays
    std::vector<std::pair<std::string, Json>> members;  // objects, in document order

    // True both for a literal null and for a missing key; only has() tells them apart.
    bool isNull() const { return type == Type::Null; }
    bool has(std::string_view key) const {
        for (const auto& m : members)
            if (m.first == key) return true;
        return false;
    }
    // A missing key or index reads as null.
    const Json& operator[](std::string_view key) const {
        // The reader rejects duplicate keys, so there is at most one match in a parsed document.
        for (const auto& m : members)
            if (m.first == key) return m.second;
        return missing();
    }
    const Json& operator[](std::size_t index) const { return index < items.size() ? items[index] : missing(); }
    // Strings, numbers, booleans and null have no members, so their size is 0.
    std::size_t size() const { return type == Type::Array ? items.size() : members.size(); }

private:
    // One shared null that lives until the program ends, so the reference stays valid and lookups
    // can be chained: with no "level" key, dump["level"]["beginMove"].boolean passes through it
    // twice and reads false.
    static const Json& missing() {
        static const Json none;
        return none;
    }
};

// A recursive-descent reader over a single cursor, `at_`. value() looks at the first character and
// hands over to the method for that type; object() and array() call value() again for their
// contents. On success a method leaves the cursor just past what it read. On failure false goes
// straight up to parse() without backtracking, so the cursor still marks the place of the problem.
class JsonReader {
public:
    // Parses TEXT into OUT; false with ERROR (and the byte offset) on the first problem.
    static bool parse(std::string_view text, Json& out, std::string& error) {
        // OUT should be a fresh Json, since strings, items and members are appended to what it
        // already holds. After a failure it may be partly filled.
        JsonReader reader(text);
        if (!reader.value(out, 0)) {
            error = reader.error_ + " at byte " + std::to_string(reader.at_);
            return false;
        }
        // Blanks may follow the document but nothing else may: "{} x" stops at byte 3.
        reader.blanks();
        if (reader.at_ != text.size()) {
            error = "text after the document at byte " + std::to_string(reader.at_);
            return false;
        }
        return true;
    }

private:
    explicit JsonReader(std::string_view text) : s_(text) {}

    bool fail(const char* why) {
        // Keeps the first reason, because callers may report their own while the failure travels
        // up: a bad escape in a key stays "bad escape" although object() then fails with "expected
        // a key".
        if (error_.empty()) error_ = why;
        return false;
    }
    void blanks() {
        while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t')) ++at_;
    }
    bool literal(std::string_view word) {
        // substr cuts off at the end of the text, so a shortened word such as "tru" simply
        // compares unequal.
        if (s_.substr(at_, word.size()) != word) return fail("bad literal");
        at_ += word.size();
        return true;
    }

    bool value(Json& out, int depth) {
        // Limits the recursion so that deep nesting ends in an error and not in an exhausted
        // stack. The outermost value has depth 0, so 201 nested arrays pass and the 202nd fails.
        if (depth > 200) return fail("nested too deeply");
        blanks();
        if (at_ >= s_.size()) return fail("unexpected end");
        const char c = s_[at_];
        if (c == '{') return object(out, depth);
        if (c == '[') return array(out, depth);
        if (c == '"') {
            out.type = Json::Type::String;
            return string(out.text);
        }
        if (c == 't' || c == 'f') {
            out.type = Json::Type::Bool;
            out.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out.type = Json::Type::Null;
            return literal("null");
        }
        // Any other character is tried as a number, so a stray one is reported as "bad value".
        return numberValue(out);
    }

    bool object(Json& out, int depth) {
        out.type = Json::Type::Object;
        ++at_;
        blanks();
        // An empty object is accepted only here, before the loop. After a comma the loop insists
        // on another key, which rejects {"a":1,}.
        if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
        for (;;) {
            blanks();
            std::string key;
            if (at_ >= s_.size() || s_[at_] != '"' || !string(key)) return fail("expected a key");
            for (const auto& m : out.members)
                if (m.first == key) return fail("duplicate key");
            blanks();
            if (at_ >= s_.size() || s_[at_] != ':') return fail("expected ':'");
            ++at_;
            Json member;
            if (!value(member, depth + 1)) return false;
            out.members.emplace_back(std::move(key), std::move(member));
            blanks();
            if (at_ < s_.size() && s_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
            return fail("expected ',' or '}'");
        }
    }

    bool array(Json& out, int depth) {
        out.type = Json::Type::Array;
        ++at_;
        blanks();
        if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
        for (;;) {
            Json item;
            // After a comma a value must follow: in [1,] the bracket reaches numberValue() and
            // fails as "bad value" at byte 3.
            if (!value(item, depth + 1)) return false;
            out.items.push_back(std::move(item));
            blanks();
            if (at_ < s_.size() && s_[at_] == ',') {
                ++at_;
                continue;
            }
            if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
            return fail("expected ',' or ']'");
        }
    }

    bool numberValue(Json& out) {
        const std::size_t start = at_;
        if (at_ < s_.size() && s_[at_] == '-') ++at_;
        // Skips a run of digits and tells whether there was at least one, which is what rejects
        // "-", "1." and "1e".
        const auto digits = [&] {
            const std::size_t from = at_;
            while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
            return at_ > from;
        };
        // A leading zero stands alone. For "012" only the 0 is taken, and the caller then rejects
        // the "12" that is left.
        if (at_ < s_.size() && s_[at_] == '0') {
            ++at_;
        } else if (!digits()) {
            return fail("bad value");
        }
        if (at_ < s_.size() && s_[at_] == '.') {
            ++at_;
            if (!digits()) return fail("bad fraction");
        }
        if (at_ < s_.size() && (s_[at_] == 'e' || s_[at_] == 'E')) {
            ++at_;
            if (at_ < s_.size() && (s_[at_] == '+' || s_[at_] == '-')) ++at_;
            if (!digits()) return fail("bad exponent");
        }
        out.type = Json::Type::Number;
        // std::stod would also take hexadecimal, "inf" and leading spaces, so the scan above
        // decides what counts as a number and stod only converts it.
        out.number = std::stod(std::string(s_.substr(start, at_ - start)));
        return true;
    }

    // Expects a code point up to 0x10FFFF that is not a surrogate, which string() ensures. U+00E9
    // takes two bytes: 0xC0 | 3 gives C3 and 0x80 | 0x29 gives A9.
    static void appendUtf8(std::string& out, std::uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    bool hex4(std::uint32_t& out) {
        // Checks all four characters at once, so the loop can advance without testing for the end.
        if (at_ + 4 > s_.size()) return fail("short \\u escape");
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[at_++];
            out <<= 4;
            if (h >= '0' && h <= '9') out |= static_cast<std::uint32_t>(h - '0');
            else if (h >= 'a' && h <= 'f') out |= static_cast<std::uint32_t>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') out |= static_cast<std::uint32_t>(h - 'A' + 10);
            else return fail("bad \\u escape");
        }
        return true;
    }

    // One valid UTF-8 sequence copied from the input.
    bool utf8(std::string& out) {
        const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s_[k]); };
        const unsigned char lead = byte(at_);
        std::size_t length = 0;
        // The range allowed for the second byte, narrowed after four leads: E0 and F0 raise the
        // lower limit to shut out overlong forms, ED lowers the upper one to exclude surrogates,
        // and F4 to stay within U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, low = lead == 0xF0 ? 0x90 : 0x80, high = lead == 0xF4 ? 0x8F : 0xBF;
        else return fail("invalid UTF-8");
        // The length is tested first, so the byte reads here and in the loop below stay inside the
        // text.
        if (at_ + length > s_.size() || byte(at_ + 1) < low || byte(at_ + 1) > high) return fail("invalid UTF-8");
        for (std::size_t k = 2; k < length; ++k)
            if (byte(at_ + k) < 0x80 || byte(at_ + k) > 0xBF) return fail("invalid UTF-8");
        out.append(s_.substr(at_, length));
        at_ += length;
        return true;
    }

    // Called with the cursor on the opening quote; appends the decoded text to OUT and stops after
    // the closing quote.
    bool string(std::string& out) {
        ++at_;  // the opening quote
        while (at_ < s_.size()) {
            const unsigned char c = static_cast<unsigned char>(s_[at_]);
            if (c == '"') return ++at_, true;
            if (c < 0x20) return fail("control character in a string");
            if (c >= 0x80) {
                if (!utf8(out)) return false;
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            // A backslash at the very end leaves the loop and is reported as an unterminated
            // string.
            if (at_ >= s_.size()) break;
            const char e = s_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t cp = 0;
                    if (!hex4(cp)) return false;
                    if (cp >= 0xD800 && cp <= 0xDBFF) {
                        std::uint32_t low = 0;
                        if (s_.substr(at_, 2) != "\\u") return fail("lone surrogate");
                        at_ += 2;
                        if (!hex4(low) || low < 0xDC00 || low > 0xDFFF) return fail("bad surrogate pair");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                        return fail("lone surrogate");
                    }
                    appendUtf8(out, cp);
                    break;
                }
                default: return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }

    // Only a view, so the text must outlive the reader. The results don't depend on it, because
    // strings are copied into the Json.
    std::string_view s_;
    std::size_t at_ = 0;
    std::string error_;
};

}  // namespace e2e
