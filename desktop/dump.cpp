// Layout of the dump (top-level keys, in this order):
//   frame, mode, seed, date          where the run is: frames run so far, "headless" or "window"
//   ended, animating, paused         the director's loop state
//   frameSize, policy                the view and the resolution policy
//   runningScene, sceneStack         "Class#tag" of the running scene and of the stack, bottom first
//   transition                       kind, duration, elapsed of the running transition, or null
//   nodes                            the running scene's node tree (a transition holds the two
//                                    scenes it shows as "outgoingScene" / "incomingScene")
//   touchReceivers, keypadReceivers  in dispatch order
//   input                            every touch, key, steering change, skill key and focus change
//                                    handed to the game
//   log                              the captured log lines, in order
//   audio                            backend state and every call in order
//   store                            every key and its stored text
//   trace                            the engine trace (only with SILENTPETAL_TRACE=1)
//   then the sections game code registered through engine/dump_hooks.h.
#include "dump.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "engine/audio.h"
#include "engine/director.h"
#include "engine/dump_hooks.h"
#include "engine/kvstore.h"
#include "engine/label.h"
#include "engine/label_atlas.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/progress.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/trace.h"
#include "engine/transition.h"
#include "session.h"

namespace host {
namespace {

using engine::JsonWriter;

// Top-level names that dumpState writes itself. writeHookSections checks each registered section
// against this list, because a section of the same name would put a second key of that name into
// the root object. A new top-level field in dumpState therefore needs an entry here too. "trace"
// stays reserved even in runs where tracing is off and the key is not written.
constexpr const char* kOwnKeys[] = {
    "frame",         "mode",       "seed",   "date",  "ended", "animating", "paused",
    "frameSize",     "policy",     "runningScene", "sceneStack", "transition", "nodes",
    "touchReceivers", "keypadReceivers", "input", "log", "audio", "store", "trace",
};

std::string dateText(const engine::Date& date) {
    // A date with a four-digit year takes 10 characters plus the terminator, so year 2030, month
    // 1, day 5 gives "2030-01-05". Larger values are cut off at 15 characters by snprintf rather
    // than written past the buffer.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
    return text;
}

// The four numbers carry no names in the output, so their order is the format: x, y, width,
// height.
void writeRect(JsonWriter& out, const char* name, const engine::Rect& rect) {
    out.key(name);
    out.beginInlineArray();
    out.value(rect.origin.x);
    out.value(rect.origin.y);
    out.value(rect.size.width);
    out.value(rect.size.height);
    out.endArray();
}

// Declared ahead because the two functions call each other: writeNode asks writeEngineFields for
// the type-specific fields, and that one goes back to writeNode for the scenes a transition holds.
void writeNode(JsonWriter& out, const engine::Node& node);

// What the engine's own node classes show beyond the common fields.
void writeEngineFields(JsonWriter& out, const engine::Node& node) {
    // The type tests are separate ifs, not an else chain, so a node that passes several of them
    // gets the fields of each. Label and LabelAtlas both write "text", which works as long as no
    // class is both.
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(&node)) {
        out.key("texture");
        // A sprite without a texture still gets the key, with null as its value, so the set of
        // sprite fields does not vary.
        if (sprite->texture())
            out.value(sprite->texture()->name());
        else
            out.null();
        writeRect(out, "textureRect", sprite->textureRect());
        out.field("flipX", sprite->flipX());
        out.field("flipY", sprite->flipY());
    }
    if (auto* label = dynamic_cast<const engine::Label*>(&node)) {
        out.field("text", label->text());
        out.field("font", label->fontName());
        out.field("fontSize", label->fontSize());
    }
    if (auto* atlas = dynamic_cast<const engine::LabelAtlas*>(&node)) out.field("text", atlas->text());
    if (auto* progress = dynamic_cast<const engine::ProgressNode*>(&node)) {
        // Any type other than Radial is reported as "bar"; a further progress type would need its
        // own name here.
        out.field("progressType", progress->type() == engine::ProgressType::Radial ? "radial" : "bar");
        out.field("percentage", progress->percentage());
    }
    if (auto* layer = dynamic_cast<const engine::Layer*>(&node)) {
        out.field("touchEnabled", layer->isTouchEnabled());
        out.field("keypadEnabled", layer->isKeypadEnabled());
    }
    if (auto* colour = dynamic_cast<const engine::LayerColor*>(&node)) {
        const engine::Color4B c = colour->fillColor();
        out.key("fillColor");
        out.beginInlineArray();
        // The loop variable is an int so that value() receives each component as a number,
        // whatever narrower type the colour stores.
        for (int component : {c.r, c.g, c.b, c.a}) out.value(component);
        out.endArray();
    }
    if (auto* transition = dynamic_cast<const engine::TransitionScene*>(&node)) {
        out.field("kind", transition->kind());
        out.field("duration", transition->duration());
        out.field("elapsed", transition->elapsed());
        // Both scenes are written as complete nodes with their own subtrees, nested inside the
        // transition's object. A missing one becomes null.
        for (auto [name, scene] : {std::pair{"outgoingScene", transition->outgoing()},
                                   std::pair{"incomingScene", transition->incoming()}}) {
            out.key(name);
            if (scene)
                writeNode(out, *scene);
            else
                out.null();
        }
    }
}

// Writes one node as an object and recurses depth first, so a child's object is opened and closed
// inside its parent's "children" array. Recursion goes as deep as the tree.
void writeNode(JsonWriter& out, const engine::Node& node) {
    out.beginObject();
    out.field("class", node.className());
    out.field("tag", node.tag());
    out.field("z", node.zOrder());
    out.field("position", node.position().x, node.position().y);
    out.field("anchor", node.anchor().x, node.anchor().y);
    out.field("scaleX", node.scaleX());
    out.field("scaleY", node.scaleY());
    out.field("rotation", node.rotation());
    out.field("visible", node.isVisible());
    out.field("opacity", node.opacity());
    out.field("contentSize", node.contentSize().width, node.contentSize().height);
    out.field("running", node.isRunning());
    out.field("actions", node.runningActionCount());
    writeEngineFields(out, node);
    // Game code adds its fields to the object that is still open here, so a hook has to leave the
    // writer at this same level, and its names must differ from those already written and from
    // "children".
    engine::DumpHooks::writeNodeFields(node, out);
    // Children in the order they were added; "z" gives the drawing order.
    out.key("children");
    out.beginArray();
    for (const engine::Node* child : node.children()) writeNode(out, *child);
    out.endArray();
    out.endObject();
}

// After the director has ended, "runningScene" and "nodes" are both null and the running scene is
// not asked for. The stack and the transition are still read from the director in that case.
void writeScenes(JsonWriter& out, engine::Director& director) {
    engine::Scene* running = director.hasEnded() ? nullptr : director.runningScene();
    out.key("runningScene");
    if (running)
        out.value(engine::describeNode(running));
    else
        out.null();
    out.key("sceneStack");
    out.beginArray();
    for (const engine::Scene* scene : director.sceneStack()) out.value(engine::describeNode(scene));
    out.endArray();
    out.key("transition");
    if (const engine::TransitionScene* t = director.activeTransition()) {
        out.beginObject();
        out.field("kind", t->kind());
        out.field("duration", t->duration());
        out.field("elapsed", t->elapsed());
        out.endObject();
    } else {
        out.null();
    }
    out.key("nodes");
    if (running)
        writeNode(out, *running);
    else
        out.null();
}

// Both lists keep the order in which the dispatchers return them; nothing is sorted here, so the
// position in the array carries meaning beside the priority.
void writeReceivers(JsonWriter& out, engine::Director& director) {
    out.key("touchReceivers");
    out.beginArray();
    for (const engine::TouchReceiverInfo& r : director.touchDispatcher().receivers()) {
        out.beginObject();
        out.field("node", r.name);
        out.field("kind", r.targeted ? "targeted" : "multi");
        out.field("priority", r.priority);
        out.field("swallows", r.swallows);
        out.endObject();
    }
    out.endArray();
    out.key("keypadReceivers");
    out.beginArray();
    for (const engine::Node* node : director.keypadDispatcher().receivers()) out.value(engine::describeNode(node));
    out.endArray();
}

// Each record has frame, source and event; the remaining fields depend on the kind of event, so a
// reader has to accept that they may be absent.
void writeInput(JsonWriter& out, const Session& session) {
    out.key("input");
    out.beginArray();
    for (const InputRecord& input : session.inputs()) {
        out.beginObject();
        out.field("frame", input.frame);
        out.field("source", input.source);
        out.field("event", input.what);
        if (!input.points.empty()) {
            out.key("touches");
            out.beginInlineArray();
            for (const engine::TouchPoint& p : input.points) {
                out.beginObject();
                out.field("id", p.id);
                out.field("x", p.location.x);
                out.field("y", p.location.y);
                out.endObject();
            }
            out.endArray();
        }
        if (input.what == "steer") {
            out.key("direction");
            out.beginInlineArray();
            out.value(input.steering.dx);
            out.value(input.steering.dy);
            out.endArray();
        }
        if (input.what == "skill") out.field("number", input.skill);
        if (input.what == "resize") {
            out.field("width", input.width);
            out.field("height", input.height);
        }
        // Written only when true: a record without the key was not dropped.
        if (input.dropped) out.field("dropped", true);
        out.endObject();
    }
    out.endArray();
}

void writeStrings(JsonWriter& out, const char* name, const std::vector<std::string>& lines) {
    out.key(name);
    out.beginArray();
    for (const std::string& line : lines) out.value(line);
    out.endArray();
}

// The fields before "calls" describe the backend at the time of the dump, while each call carries
// the volumes recorded with it, so the two can differ.
void writeAudio(JsonWriter& out) {
    const engine::AudioBackend& audio = engine::Audio::instance();
    out.key("audio");
    out.beginObject();
    out.field("audible", audio.isAudible());
    out.field("music", audio.currentMusic());
    out.field("musicLooping", audio.isMusicLooping());
    out.field("musicPlaying", audio.isMusicPlaying());
    out.field("musicPaused", audio.isMusicPaused());
    out.field("effectsPaused", audio.areEffectsPaused());
    out.field("musicVolume", audio.musicVolume());
    out.field("effectsVolume", audio.effectsVolume());
    out.key("calls");
    out.beginArray();
    for (const engine::AudioCall& call : audio.calls()) {
        out.beginObject();
        out.field("op", engine::audioOpName(call.op));
        if (!call.file.empty()) out.field("file", call.file);
        // Looping is reported for PlayMusic calls alone; other operations omit the field instead
        // of showing false.
        if (call.op == engine::AudioOp::PlayMusic) out.field("loop", call.loop);
        out.field("musicVolume", call.musicVolume);
        out.field("effectsVolume", call.effectsVolume);
        out.endObject();
    }
    out.endArray();
    out.endObject();
}

void writeStore(JsonWriter& out) {
    const engine::KeyValueStore& store = engine::KeyValueStore::shared();
    out.key("store");
    out.beginObject();
    out.field("persistent", store.isPersistent());
    out.field("flushCount", store.flushCount());
    // Stored keys get an object of their own, so a game key named "persistent" or "flushCount"
    // cannot clash with the two fields above.
    out.key("keys");
    out.beginObject();
    for (const auto& [key, text] : store.dump()) out.field(key, text);
    out.endObject();
    out.endObject();
}

void writeHookSections(JsonWriter& out) {
    for (const std::string& name : engine::DumpHooks::sectionNames()) {
        // The list holds C strings and name is a std::string, so the comparison goes by content,
        // not by pointer.
        if (std::find(std::begin(kOwnKeys), std::end(kOwnKeys), name) != std::end(kOwnKeys)) {
            // By now dumpState has already written "log", so this warning cannot appear in the
            // dump that caused it.
            engine::logWarning("dump: section \"%s\" has the name of a host field; skipped", name.c_str());
            continue;
        }
        engine::DumpHooks::writeSection(name, out);
    }
}

}  // namespace

// Builds the whole document in one writer that is passed down by reference. The order of the calls
// is the order of the keys, and each helper must close whatever it opens, or the sections after it
// would land inside the wrong object.
std::string dumpState(Session& session) {
    engine::Director& director = session.runtime().director();
    JsonWriter out;
    out.beginObject();
    out.field("frame", session.frames());
    out.field("mode", session.headless() ? "headless" : "window");
    out.field("seed", session.seed());
    out.field("date", dateText(engine::Calendar::today()));
    out.field("ended", director.hasEnded());
    out.field("animating", director.isAnimating());
    out.field("paused", director.isPaused());
    out.field("frameSize", director.frameSize().width, director.frameSize().height);
    // Every policy except LetterBox is reported as "stretch".
    out.field("policy", director.resolutionPolicy() == engine::ResolutionPolicy::LetterBox ? "letter-box" : "stretch");
    writeScenes(out, director);
    writeReceivers(out, director);
    writeInput(out, session);
    writeStrings(out, "log", engine::capturedLog());
    writeAudio(out);
    writeStore(out);
    // With tracing off the key is left out altogether, which tells such a run from one that traced
    // nothing and has an empty array.
    if (engine::Trace::enabled()) writeStrings(out, "trace", engine::Trace::lines());
    writeHookSections(out);
    out.endObject();
    return out.finish();
}

}  // namespace host
