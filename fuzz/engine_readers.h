// Harnesses for the engine's readers of outside bytes: tile maps (and their external tilesets),
// particle descriptions, the key-value store file and pictures.
//
// Each harness owns a scratch resource root, feeds one input to the reader, then uses the result
// the way the game would (queries, a draw through the null renderer, a short simulation, reads and
// writes) and checks the promises of the reader's header. See fuzz_support.h for Outcome.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/kvstore.h"
#include "engine/particle_desc.h"
#include "engine/particle_node.h"
#include "engine/random.h"
#include "engine/runtime.h"
#include "engine/scene.h"
#include "engine/texture.h"
#include "engine/tmx.h"
#include "engine/tmx_node.h"
#include "fuzz_support.h"
#include "headless/null_renderer.h"

namespace fuzzing {

// An 8 x 8 RGBA picture (the quadrants fixture): every picture name the harnesses provide.
inline constexpr unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x08, 0x00, 0x00, 0x00, 0x08, 0x08, 0x06, 0x00, 0x00, 0x00, 0xc4, 0x0f, 0xbe, 0x8b, 0x00, 0x00, 0x00,
    0x24, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xfc, 0xcf, 0xc0, 0xf0, 0x9f, 0x01, 0x09, 0x30, 0xa2, 0xf0,
    0x18, 0x18, 0x98, 0x18, 0x08, 0x00, 0xca, 0x15, 0xb0, 0x30, 0xa2, 0x3a, 0x01, 0x8d, 0x47, 0x17, 0x37, 0x00,
    0x00, 0xfd, 0x02, 0x05, 0x0f, 0x2c, 0x53, 0xf2, 0x96, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae,
    0x42, 0x60, 0x82};

// ---- tile maps -----------------------------------------------------------------------------------

// An input is a map, optionally followed by this marker and the bytes of an external tileset.
// The map is read as "sub/fuzz.tmx"; the tileset part becomes "tilesets/fuzzed.tsx", which the map
// names as "../tilesets/fuzzed.tsx". Without the marker that file does not exist. A fixed, good
// tileset "tilesets/tiles.tsx" is always there, so maps can mix both kinds.
inline constexpr std::string_view kTsxMarker = "@@tsx@@";

// The picture size, tile size and counts agree: 64 / 32 gives 2 columns and 2 rows, so 4 tiles.
// Tiles 1 and 2 carry a property and the others none, so property lookups meet both cases; the
// second property states its type and the first does not.
inline constexpr std::string_view kFixedTileset = R"(<?xml version="1.0" encoding="UTF-8"?>
<tileset version="1.10" name="tiles" tilewidth="32" tileheight="32" tilecount="4" columns="2">
 <image source="../pictures/tiles.png" width="64" height="64"/>
 <tile id="1"><properties><property name="isPeng" value="true"/></properties></tile>
 <tile id="2"><properties><property name="isZhedang" type="bool" value="true"/></properties></tile>
</tileset>
)";

// Parses one map, checks the model it yields, then draws it. The scratch files persist between
// inputs, so whatever an input changes there has to be set again by the next one.
class TmxHarness {
public:
    TmxHarness() : root_("tmx") {
        root_.write("tilesets/tiles.tsx", kFixedTileset);
        // Every picture name the seed maps use, from "sub/" and from the tileset folder.
        for (const char* name : {"pictures/tiles.png", "pictures/marks.png", "sub/pictures/tiles.png",
                                 "sub/pictures/marks.png", "sub/tiles_compound.png", "sub/cells.png"})
            root_.write(name, kTinyPng, sizeof kTinyPng);
    }

    Outcome run(const unsigned char* data, std::size_t size) {
        startInput();
        root_.use();
        Outcome outcome;
        // Counted before parsing, so any object the input leaves behind shows up as a difference
        // at the end.
        const std::size_t liveBefore = engine::Ref::liveCount();
        const std::string_view all(reinterpret_cast<const char*>(data), size);
        const std::size_t mark = all.find(kTsxMarker);
        // Without a marker mark is npos and this takes the whole input. For
        // "<map/>@@tsx@@<tileset/>" mark is 6 and the tileset starts at 6 + 7 = 13.
        const std::string_view mapBytes = all.substr(0, mark);
        // A tileset written for an earlier input would still be there; removing it keeps the
        // result independent of the order of inputs.
        if (mark == std::string_view::npos)
            removeFile(root_.path("tilesets/fuzzed.tsx"));
        else
            root_.write("tilesets/fuzzed.tsx", all.substr(mark + kTsxMarker.size()));

        engine::TmxMap map = engine::TmxMap::parse(mapBytes, "sub/fuzz.tmx");
        outcome.accepted = !map.empty();
        // The checks come before draw(), which takes the map over by move.
        checkModel(map, outcome);
        draw(std::move(map), outcome);
        // The cache is emptied before the count, otherwise cached textures would look like leaked
        // objects.
        engine::TextureCache::removeAll();
        expectNoRefLeak(outcome, liveBefore);
        return outcome;
    }

private:
    // An empty map must be empty in every respect and answer queries with null. For other maps
    // this checks ranges, the agreement of sizes and data, and that lookups find what the lists
    // contain.
    static void checkModel(const engine::TmxMap& map, Outcome& o) {
        if (map.empty()) {
            o.expect(map.width() == 0 && map.height() == 0 && map.layers().empty() && map.tilesets().empty() &&
                         map.objectGroups().empty() && map.properties().empty(),
                     "an empty map holds data");
            o.expect(map.layer("") == nullptr && map.tilesetForGid(1) == nullptr && map.propertiesForGid(1) == nullptr,
                     "an empty map answers queries");
            return;
        }
        // Widened to 64 bits before multiplying: 70000 x 70000 is 4.9 billion, which does not fit
        // in a 32-bit int.
        o.expect(map.width() >= 1 && map.height() >= 1 &&
                     static_cast<std::int64_t>(map.width()) * map.height() <= engine::kTmxMaxCells,
                 "map size out of range");
        o.expect(map.tileWidth() >= 1 && map.tileWidth() <= engine::kTmxMaxTileSize && map.tileHeight() >= 1 &&
                     map.tileHeight() <= engine::kTmxMaxTileSize,
                 "tile size out of range");
        const auto& tilesets = map.tilesets();
        for (std::size_t i = 0; i < tilesets.size(); ++i) {
            o.expect(tilesets[i].firstGid >= 1, "tileset with first GID 0");
            // Equal first GIDs are accepted; just a descending pair is reported.
            if (i > 0) o.expect(tilesets[i - 1].firstGid <= tilesets[i].firstGid, "tilesets not sorted by first GID");
            o.expect(tilesets[i].tileWidth >= 1 && tilesets[i].tileHeight >= 1, "tileset tile size below 1");
        }
        std::int64_t cells = 0;
        std::size_t probes = 0;  // bounds the work on big maps
        for (const engine::TmxLayer& layer : map.layers()) {
            const std::int64_t count = static_cast<std::int64_t>(layer.width) * layer.height;
            // Summed over the layers, because the cell limit is checked below for the map as a
            // whole as well as for its size.
            cells += count;
            o.expect(layer.width >= 1 && layer.height >= 1, "layer size below 1");
            // gids and flips are parallel arrays with one entry per cell, and the loop below
            // indexes both with the same number.
            o.expect(layer.gids.size() == static_cast<std::size_t>(count) && layer.flips.size() == layer.gids.size(),
                     "layer data does not match its size");
            o.expect(layer.opacity >= 0 && layer.opacity <= 1, "layer opacity outside 0..1");
            // Tries the first and last cells and the positions just beyond them. A layer of 3 x 2
            // is asked for columns -1, 0, 2, 3 and rows -1, 0, 1, 2, which is 16 queries.
            for (int column : {-1, 0, layer.width - 1, layer.width})
                for (int row : {-1, 0, layer.height - 1, layer.height}) {
                    const bool inside = column >= 0 && row >= 0 && column < layer.width && row < layer.height;
                    if (!inside) o.expect(layer.gidAt(column, row) == 0 && layer.flipsAt(column, row) == 0,
                                          "a query outside the layer found a tile");
                    o.expect((layer.gidAt(column, row) & engine::TmxFlip::All) == 0, "a GID kept its flag bits");
                }
            // probes is shared by the layers: after a first layer of 3000 cells, 1096 are left for
            // the rest of the map.
            for (std::size_t i = 0; i < layer.gids.size() && probes < 4096; ++i, ++probes) {
                const std::uint32_t gid = layer.gids[i];
                // Flip flags are stored apart from the GID and must fit in four bits.
                o.expect((gid & engine::TmxFlip::All) == 0 && layer.flips[i] < 16, "cell with flag bits in its GID");
                // A cell may have no owner, which is no problem here. When there is one, its range
                // has to begin at or below the GID.
                const engine::TmxTileset* owner = map.tilesetForGid(gid);
                if (owner) o.expect(owner->firstGid <= gid, "GID given to a tileset above it");
                if (const engine::TmxProperties* properties = map.propertiesForGid(gid)) {
                    for (const auto& [key, value] : *properties) {
                        (void)engine::tmxInt(value);
                        // Property values are free text from the input, so the number readers must
                        // cope with whatever they hold; the integer result is ignored and the real
                        // one must be finite.
                        o.expect(std::isfinite(engine::tmxReal(value)), "a property reads as a non-finite number");
                        // Compares addresses, so an equal copy or a default value would not pass.
                        o.expect(&engine::tmxValue(properties, key) == &value, "a property cannot be found by key");
                    }
                }
            }
        }
        o.expect(cells <= engine::kTmxMaxCells, "the layers hold more cells than allowed");
        // Counts over all groups, so at most 256 objects are examined in a map. The break leaves
        // just the inner loop; later groups still have their name looked up.
        std::size_t objects = 0;
        for (const engine::TmxObjectGroup& group : map.objectGroups()) {
            // Names can repeat, so this asks for some group under the name, not for this very one.
            o.expect(map.objectGroup(group.name) != nullptr, "an object group cannot be found by name");
            for (const engine::TmxObject& object : group.objects) {
                if (++objects > 256) break;
                o.expect(std::isfinite(object.x) && std::isfinite(object.y) && object.width >= 0 &&
                             object.height >= 0 && std::isfinite(object.width) && std::isfinite(object.height),
                         "object with a non-finite or negative geometry");
                o.expect((object.gid & engine::TmxFlip::All) == 0, "object GID kept its flag bits");
                // Objects can share a name too, so the dictionary need not describe this object;
                // the checks on it hold for whichever object comes back.
                const engine::TmxProperties dictionary = group.object(object.name);
                o.expect(dictionary.count("x") == 1 && dictionary.count("height") == 1, "object dictionary incomplete");
                // The dictionary stores numbers as text, so each has to survive the way through
                // text and back.
                for (const char* key : {"x", "y", "width", "height"})
                    o.expect(std::isfinite(engine::tmxReal(engine::tmxValue(dictionary, key))),
                             "object dictionary number does not read back");
            }
        }
    }

    // The map node draws what the screen shows: its bottom-left corner, its top-right corner, and
    // a scaled and turned view (flipped tiles, culling through a rotated rectangle); through the
    // null renderer, then two of them through the offscreen one.
    static void draw(engine::TmxMap map, Outcome& o) {
        engine::TmxMapNode* node = engine::TmxMapNode::createWithMap(std::move(map));
        engine::NullRenderer renderer;
        // Read from the node, as the parameter has been moved from.
        const engine::Size content = node->map().contentSize();
        // For a map of 1600 x 960 the second view shifts by (-800, -480), bringing its top-right
        // corner to (800, 480). The third scales by about 0.22 and turns by about 27 degrees.
        const engine::Affine views[] = {
            engine::Affine(),
            engine::Affine::translation(800 - content.width, 480 - content.height),
            engine::Affine{0.2f, 0.1f, -0.1f, 0.2f, 300, 100},
        };
        for (const engine::Affine& view : views) {
            node->visit(renderer, view);
            for (engine::TmxLayerNode* layer : node->layerNodes()) {
                const std::size_t cells = layer->layer().gids.size();
                // Holds for each view on its own, as it is checked right after that visit. Culling
                // may lower the number, but no cell may be drawn twice.
                o.expect(layer->lastDrawnTiles() <= cells, "a layer drew more tiles than it has");
            }
        }
        drawOffscreen(*node, views[0]);
        drawOffscreen(*node, views[2]);
    }

    ScratchRoot root_;
};

// ---- particle descriptions ---------------------------------------------------------------------

class ParticleHarness {
public:
    ParticleHarness() : root_("particles") {
        for (const char* name : {"yinghua.png", "petal.png"}) root_.write(name, kTinyPng, sizeof kTinyPng);
    }

    // Parses the input, checks the values and, if they pass, runs a node with them. Being accepted
    // and being clean are separate: a description with complaints still counts as accepted when it
    // allows at least one particle.
    Outcome run(const unsigned char* data, std::size_t size) {
        startInput();
        root_.use();
        Outcome outcome;
        const std::size_t liveBefore = engine::Ref::liveCount();
        engine::ParticleDesc desc;
        const std::string_view xml(reinterpret_cast<const char*>(data), size);
        const bool clean = engine::Particles::parseDescription(xml, desc, "fuzz.plist");
        outcome.accepted = desc.maxParticles > 0;
        checkDescription(desc, clean, outcome);
        // Skipped when a check failed, so the simulation works with values known to be in range.
        if (outcome.problems.empty()) simulate(desc, outcome);
        expectNoRefLeak(outcome, liveBefore);
        return outcome;
    }

private:
    static void checkDescription(const engine::ParticleDesc& d, bool clean, Outcome& o) {
        o.expect(d.maxParticles >= 0 && d.maxParticles <= engine::Particles::kParticleLimit,
                 "maxParticles outside 0..limit");
        // The reverse is not demanded: a description that is not clean may still have particles.
        if (clean) o.expect(d.maxParticles >= 1, "a clean description without particles");
        const float values[] = {d.emissionRate, d.duration, d.lifespan, d.lifespanVariance, d.sourceVarianceX,
                                d.sourceVarianceY, d.angle, d.angleVariance, d.speed, d.speedVariance,
                                d.gravityX, d.gravityY, d.startSize, d.startSizeVariance, d.endSize,
                                d.endSizeVariance, d.spinStart, d.spinStartVariance, d.spinPerSecond,
                                d.spinPerSecondVariance};
        // Only NaN is refused here; an infinite value passes this check.
        for (float value : values) o.expect(!std::isnan(value), "a NaN value was accepted");
        // The values left out of this list, such as angles, gravity and duration, may be negative
        // as far as these checks go.
        for (float value : {d.emissionRate, d.lifespan, d.lifespanVariance, d.startSize, d.endSize})
            o.expect(value >= 0, "a value below its lowest allowed value was accepted");
        const engine::Color4F colors[] = {d.startColor, d.endColor};
        for (const engine::Color4F& c : colors)
            for (float channel : {c.r, c.g, c.b, c.a}) o.expect(channel >= 0 && channel <= 1, "colour outside 0..1");
    }

    // A node on a running scene: a second of frames (emission, update, drawing), then a long step and
    // the end of emission.
    static void simulate(const engine::ParticleDesc& desc, Outcome& o) {
        engine::Runtime runtime;
        engine::Scene* scene = engine::Scene::create();
        runtime.director().runWithScene(scene);
        // A fixed seed makes the same input produce the same random sequence on each run.
        engine::UniformRandom random(7);
        engine::ParticleNode* node = engine::ParticleNode::createWithDescription(desc, &random);
        if (!node) {
            o.expect(false, "no node for a description");
            return;
        }
        node->setPosition(400, 240);
        scene->addChild(node);
        // Raised to 0 before the cast: -1 would turn into a huge unsigned number, and the limit
        // checks could not fail.
        const std::size_t limit = static_cast<std::size_t>(std::max(desc.maxParticles, 0));
        for (int frame = 0; frame < 60; ++frame) {
            runtime.stepFrame();
            o.expect(node->particleCount() <= limit, "more particles than maxParticles");
        }
        drawOffscreen(*scene);
        // A single step of 10 seconds instead of one frame, so emission and ageing have to handle
        // a lot of time at once.
        node->update(10.0f);
        node->stopEmitting();
        // With emission stopped, a step of a million seconds takes ages and positions to extreme
        // values; the frame and the drawing after it must cope with what is left.
        node->update(1e6f);
        runtime.stepFrame();
        drawOffscreen(*scene);
        o.expect(node->particleCount() <= limit, "more particles than maxParticles");
        // Shut down here, while random, which was handed to the node by address, is still in
        // scope.
        runtime.shutdown();
    }

    ScratchRoot root_;
};

// ---- the key-value store file ------------------------------------------------------------------

// The input becomes the whole store file; the store must open (moving a damaged file aside), take
// writes, and give them back after a reopen.
class StoreHarness {
public:
    StoreHarness() : dir_("store") {}

    Outcome run(const unsigned char* data, std::size_t size) {
        startInput();
        Outcome o;
        const std::string dir = dir_ / "save";
        // The overloads with an error code do not throw, for instance when there is no folder to
        // delete on the first run.
        std::error_code ec;
        // Starts each input in an empty folder, so neither the previous store nor a file it moved
        // aside can influence this one.
        std::filesystem::remove_all(dir, ec);
        std::filesystem::create_directories(dir, ec);
        writeFile(dir + "/" + engine::KeyValueStore::kFileName, data, size);

        {
            // The scope ends the first store before the second one opens the same file.
            engine::KeyValueStore store;
            // Nothing about a regular file in a writable directory may leave the save in memory only.
            o.expect(store.open(dir), "the store did not open a writable file");
            // Accepted means the input was usable as a store where it lay. A damaged one is no
            // failure, provided the store opens and the old file still exists under its new name.
            o.accepted = store.movedAsidePath().empty();
            if (!o.accepted) o.expect(fileExists(store.movedAsidePath()), "the damaged file was not kept");
            std::size_t reads = 0;
            for (const std::string& key : store.allKeys()) {
                // Limits the work on a file with very many keys to the first 64.
                if (++reads > 64) break;
                (void)store.getInteger(key, -1);
                (void)store.getBool(key, false);
                // The input can hold keys that the store's own rule rejects. Such a key may be
                // listed, but contains() must then deny it.
                o.expect(store.contains(key) == engine::KeyValueStore::isValidKey(key),
                         "a listed key is not contained");
            }
            store.setInteger("fuzz.count", 7);
            store.setBool("fuzz.flag", true);
            store.setText("fuzz.text", "petal");
            // The defaults 0 and false differ from the written 7 and true, so a lost write cannot
            // look like a success.
            o.expect(store.getInteger("fuzz.count", 0) == 7 && store.getBool("fuzz.flag", false),
                     "a write does not read back");
            // Asked after the writes, so a fall back to memory during them is noticed too.
            o.expect(store.isPersistent(), "the store fell back to memory");
            store.close();
        }
        {
            engine::KeyValueStore again;
            o.expect(again.open(dir), "the store did not reopen");
            // The file now comes from the store itself, so it must open in place whatever the
            // input was.
            o.expect(again.movedAsidePath().empty(), "the store's own file was taken for damaged");
            o.expect(again.getInteger("fuzz.count", 0) == 7 && again.getBool("fuzz.flag", false),
                     "a completed write was lost");
            again.close();
        }
        return o;
    }

private:
    // Looks at the entry itself without following links, so a link with a missing target counts as
    // existing. An error while looking gives false.
    static bool fileExists(const std::string& path) {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    }

    ScratchDir dir_;
};

// ---- pictures ----------------------------------------------------------------------------------

class PictureHarness {
public:
    PictureHarness() : root_("png") {}

    // The bytes go through a real file, since the cache loads by name. The same name serves for
    // each input.
    Outcome run(const unsigned char* data, std::size_t size) {
        startInput();
        root_.use();
        Outcome o;
        const std::size_t liveBefore = engine::Ref::liveCount();
        root_.write("fuzz.png", data, size);
        // A null result means the picture was refused, which is a normal outcome and no problem.
        if (engine::Texture* texture = engine::TextureCache::load("fuzz.png")) {
            o.accepted = true;
            o.expect(texture->width() > 0 && texture->height() > 0, "a picture without pixels");
            // Four bytes per pixel, so a picture of 8 x 8 needs 256. Both sides are widened before
            // multiplying, which keeps the product out of int range limits.
            o.expect(texture->pixels().size() ==
                         static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()) * 4,
                     "pixel buffer does not match the size");
        }
        // Needed for the leak count, and also so that the next input under this name is read from
        // the file and not taken from the cache.
        engine::TextureCache::removeAll();
        expectNoRefLeak(o, liveBefore);
        return o;
    }

private:
    ScratchRoot root_;
};

}  // namespace fuzzing
