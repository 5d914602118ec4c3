// The dump's JSON writer and the hook registry game code extends the dump through.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/dump_hooks.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/ref.h"
#include "json_reader.h"

namespace e2e {
namespace {

using engine::JsonWriter;

// Checks the dump's JSON output by exact text, from single quoted strings up to whole documents
// that hooks help to write. The first tests drive a JsonWriter directly and compare what finish
// returns; the later ones go through the QuietLog fixture, which also parses the result to prove
// it is JSON. The hook registry and the log settings are shared by the whole process, so the
// fixture resets them around each of its tests. Hooks are registered first, then called while an
// object is open in the writer, and finish comes last.
std::string jsonQuoted(std::string_view text) {
    std::string out;
    JsonWriter::appendQuoted(out, text);
    return out;
}

TEST(JsonWriterTest, QuotesTextAsValidJsonAndUtf8) {
    // U+FFFD in UTF-8. The malformed cases below expect one of these for each rejected byte, not
    // one per bad sequence: the two bytes C0 AF give two, and the four bytes F4 90 80 80 give
    // four.
    const std::string replacement = "\xEF\xBF\xBD";
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
        {"\n\t\r\b\f", "\"\\n\\t\\r\\b\\f\""},
        {std::string("\x01\x1f", 2), "\"\\u0001\\u001f\""},
        {std::string("nul\0in", 6), "\"nul\\u0000in\""},
        {"点击继续", "\"点击继续\""},
        {"\xF0\x9F\x8C\xB8", "\"\xF0\x9F\x8C\xB8\""},                            // a four-byte character
        {"\xFF", "\"" + replacement + "\""},                                      // never a lead byte
        {"\xC0\xAF", "\"" + replacement + replacement + "\""},                    // overlong '/'
        {"\xED\xA0\x80", "\"" + replacement + replacement + replacement + "\""},  // a surrogate
        {"\xE7\x82", "\"" + replacement + replacement + "\""},                    // cut short
        {"\xF4\x90\x80\x80", "\"" + replacement + replacement + replacement + replacement + "\""},  // > U+10FFFF
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(jsonQuoted(text), expected);
        Json json;
        std::string error;
        // Matching the expected text is not enough if the expectation itself is wrong, so the
        // reader must accept it too. Only acceptance is checked here, not the decoded value.
        EXPECT_TRUE(JsonReader::parse(jsonQuoted(text), json, error)) << error;
    }
}

TEST(JsonWriterTest, NumbersAreShortestExactAndNeverInvalid) {
    JsonWriter out;
    out.beginInlineArray();
    // Shortest for the type passed in: widening this float to double first would give
    // 0.6000000238418579.
    out.value(0.6f);
    out.value(-0.0f);
    out.value(240.0f);
    out.value(1.0 / 3.0);
    // JSON has no spelling for NaN or infinity, so both become null and the array keeps its
    // element count.
    out.value(std::numeric_limits<float>::quiet_NaN());
    out.value(-std::numeric_limits<double>::infinity());
    // Both 64-bit limits lie beyond the range where a double holds every integer, so these digits
    // would change if integers were written through floating point.
    out.value(std::numeric_limits<std::int64_t>::min());
    out.value(std::numeric_limits<std::uint64_t>::max());
    out.value(true);
    // The cast picks the text overload; a null pointer there comes out as null, not as an empty
    // string.
    out.value(static_cast<const char*>(nullptr));
    out.endArray();
    EXPECT_EQ(out.finish(),
              "[0.6, 0, 240, 0.3333333333333333, null, null, -9223372036854775808, 18446744073709551615, true, "
              "null]\n");
}

TEST(JsonWriterTest, IndentsObjectsAndArraysTwoSpacesPerLevel) {
    JsonWriter out;
    out.beginObject();
    out.field("name", "Logo");
    // Two numbers after the key make a one-line array, unlike the arrays opened with beginArray,
    // which put each element on its own line.
    out.field("position", 400.0f, 240.5f);
    out.key("children");
    out.beginArray();
    out.beginObject();
    out.endObject();
    out.endArray();
    out.key("empty");
    out.beginArray();
    out.endArray();
    out.endObject();
    EXPECT_EQ(out.finish(),
              "{\n"
              "  \"name\": \"Logo\",\n"
              "  \"position\": [400, 240.5],\n"
              "  \"children\": [\n"
              "    {}\n"
              "  ],\n"
              "  \"empty\": []\n"
              "}\n");
}

class QuietLog : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogToStderr(false);
        engine::clearCapturedLog();
        // Hooks outlive a test, so one left behind by another would add fields to the exact text
        // expected here.
        engine::DumpHooks::clear();
    }
    void TearDown() override {
        engine::DumpHooks::clear();
        engine::setLogToStderr(true);
    }
    // Hands the text back so that the call can sit inside EXPECT_EQ. A parse failure is reported
    // with the text but does not stop the test, so the comparison still runs.
    static std::string valid(std::string text) {
        Json json;
        std::string error;
        EXPECT_TRUE(JsonReader::parse(text, json, error)) << error << "\n" << text;
        return text;
    }
};

TEST_F(QuietLog, MisuseIsDroppedWithALogLineAndTheDocumentStaysValid) {
    JsonWriter out;
    out.beginObject();
    out.field("tag", 1);
    out.key("tag");  // a duplicate, with a nested value that must vanish as a whole
    out.beginObject();
    out.field("deep", 2);
    // Ends the dropped object, not the outer one. The writer has to keep counting nesting while it
    // discards, or this call would close the document early and "list" would be lost.
    out.endObject();
    out.value(3);    // a value without a key
    out.endArray();  // the wrong kind of end
    out.key("list");
    out.beginArray();
    out.key("inArray");  // keys have no place in arrays; the value goes with it
    out.value(4);
    out.value(5);
    out.endArray();
    out.key("open");
    out.beginObject();  // left open: finish closes it
    EXPECT_EQ(valid(out.finish()),
              "{\n"
              "  \"tag\": 1,\n"
              "  \"list\": [\n"
              "    5\n"
              "  ],\n"
              "  \"open\": {}\n"
              "}\n");
    EXPECT_TRUE(engine::logContains("duplicate key \"tag\""));
    EXPECT_TRUE(engine::logContains("without a key"));
    EXPECT_TRUE(engine::logContains("unmatched end"));
}

TEST_F(QuietLog, NodeHooksWriteIntoTheNodeObjectInRegistrationOrder) {
    using engine::DumpHooks::setNodeFields;
    setNodeFields("second", [](const engine::Node& node, JsonWriter& out) { out.field("b", node.tag()); });
    setNodeFields("first", [](const engine::Node&, JsonWriter& out) {
        out.field("a", 1);
        out.endObject();  // refused: the node's object is not the hook's to close
        out.key("left");
        out.beginArray();  // closed for it
    });
    // Registering a name again replaces its hook but keeps its place: "b2" appears instead of "b",
    // and still ahead of "a".
    setNodeFields("second", [](const engine::Node& node, JsonWriter& out) { out.field("b2", node.tag()); });
    setNodeFields("gone", [](const engine::Node&, JsonWriter& out) { out.field("never", 0); });
    // A null hook removes the name, so "never" must not show up in the output.
    setNodeFields("gone", nullptr);

    engine::Node* node = engine::Node::create();
    node->setTag(7);
    JsonWriter out;
    out.beginObject();
    engine::DumpHooks::writeNodeFields(*node, out);
    // Lands beside "left", not inside it, which shows that the writer is back at the node's object
    // after a hook leaves an array open.
    out.field("after", true);
    out.endObject();
    EXPECT_EQ(valid(out.finish()),
              "{\n"
              "  \"b2\": 7,\n"
              "  \"a\": 1,\n"
              "  \"left\": [],\n"
              "  \"after\": true\n"
              "}\n");
    // Comes after the last use of the node, which must stay alive while the hooks read its tag.
    engine::ReleasePool::drain();
}

TEST_F(QuietLog, SectionsAreObjectsInRegistrationOrder) {
    engine::DumpHooks::setSection("state", [](JsonWriter& out) { out.field("blood", 3); });
    engine::DumpHooks::setSection("level", [](JsonWriter& out) { out.field("alarm", false); });
    EXPECT_EQ(engine::DumpHooks::sectionNames(), (std::vector<std::string>{"state", "level"}));

    JsonWriter out;
    out.beginObject();
    // writeSection supplies the key and the enclosing object, so a section hook writes only its
    // fields.
    for (const std::string& name : engine::DumpHooks::sectionNames()) engine::DumpHooks::writeSection(name, out);
    // An unregistered name returns false and leaves no trace in the document, not even an empty
    // object.
    EXPECT_FALSE(engine::DumpHooks::writeSection("unknown", out));
    out.endObject();
    EXPECT_EQ(valid(out.finish()),
              "{\n"
              "  \"state\": {\n"
              "    \"blood\": 3\n"
              "  },\n"
              "  \"level\": {\n"
              "    \"alarm\": false\n"
              "  }\n"
              "}\n");
}

}  // namespace
}  // namespace e2e
