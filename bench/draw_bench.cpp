// Drawing the busiest level: a 60 x 40 map of 40-point tiles in three layers (one hidden), 300
// moving figure pieces cut from a sheet, and the HUD (labels, digit labels, progress nodes), visited
// once per frame through the null renderer (the node tree's own cost) and through the offscreen SDL
// renderer (software rasterising of the 800 x 480 frame included).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/files.h"
#include "engine/label.h"
#include "engine/label_atlas.h"
#include "engine/log.h"
#include "engine/progress.h"
#include "engine/ref.h"
#include "engine/render_backends.h"
#include "engine/sprite.h"
#include "engine/texture.h"
#include "engine/tmx_node.h"
#include "headless/null_renderer.h"

namespace {

using namespace engine;

constexpr int kMapWidth = 60, kMapHeight = 40, kPieces = 300;

// Three layers in the shape the levels use: a full floor, a sparse canopy above the actors, the
// hidden collision layer. GIDs follow a fixed pattern, some of them flipped.
std::string busyMapXml() {
    auto layer = [](int id, const char* name, bool visible, auto gidAt) {
        std::string data;
        for (int row = 0; row < kMapHeight; ++row)
            for (int column = 0; column < kMapWidth; ++column) {
                if (row || column) data += ',';
                data += std::to_string(gidAt(column, row));
            }
        return " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"60\" height=\"40\"" +
               (visible ? "" : " visible=\"0\"") + ">\n  <data encoding=\"csv\">" + data + "</data>\n </layer>\n";
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" orientation=\"orthogonal\" "
        "renderorder=\"right-down\" width=\"60\" height=\"40\" tilewidth=\"40\" tileheight=\"40\">\n"
        " <tileset firstgid=\"1\" name=\"compound\" tilewidth=\"40\" tileheight=\"40\" tilecount=\"92\" columns=\"8\">\n"
        "  <image source=\"tiles_compound.png\" width=\"320\" height=\"480\"/>\n </tileset>\n";
    xml += layer(1, "floor", true, [](int c, int r) {
        const unsigned gid = 1 + static_cast<unsigned>(c * 7 + r * 13) % 60;
        return (c + r) % 11 == 0 ? gid | 0x80000000u : gid;
    });
    xml += layer(2, "canopy", true, [](int c, int r) { return (c * 3 + r * 5) % 10 < 3 ? 61 + (c + r) % 24 : 0; });
    xml += layer(3, "luoji", false, [](int c, int r) { return (c + r) % 4 == 0 ? 89 : 0; });
    return xml + "</map>\n";
}

struct Level {
    RefPtr<Node> root;
    TmxMapNode* map = nullptr;
    std::vector<Sprite*> pieces;
    LabelAtlas* count = nullptr;
    ProgressNode* clock = nullptr;
    int frame = 0;

    Level() {
        Files::setResourceRoot(SP_RESOURCE_ROOT);
        setLogToStderr(false);
        root = Node::create();
        map = TmxMapNode::createWithMap(TmxMap::parse(std::string_view(busyMapXml()), "busy.tmx"));
        root->addChild(map, -1);

        // Figure pieces: 64 x 64 cells of the guard sheet, spread over the map around the camera.
        Texture* sheet = TextureCache::load("baobiao.png");
        for (int i = 0; i < kPieces; ++i) {
            const float x = 40.0f * static_cast<float>(i % 30) + 20, y = 40.0f * static_cast<float>(i / 30 % 20) + 20;
            Sprite* piece = Sprite::createWithTexture(
                sheet, Rect(static_cast<float>(64 * (i % 9)), static_cast<float>(64 * (i / 9 % 8)), 64, 64));
            piece->setPosition(x * 1.7f, y * 1.9f);
            piece->setScale(0.5f + 0.1f * static_cast<float>(i % 6));
            piece->setFlipX(i % 2 == 0);
            map->addChild(piece, i % 3 == 0 ? 49 : 0);
            pieces.push_back(piece);
        }

        // The HUD.
        for (int i = 0; i < 4; ++i) {
            Label* label = Label::create(i == 0 ? "点击主角开始游戏" : "连续" + std::to_string(i) + "天登陆！", "", 24);
            label->setPosition(400, 60.0f + 90.0f * static_cast<float>(i));
            root->addChild(label, 10);
        }
        for (int i = 0; i < 3; ++i) {
            count = LabelAtlas::create("12", "25.png", 26, 32, '0');
            count->setPosition(40.0f + 120.0f * static_cast<float>(i), 420);
            root->addChild(count, 10);
        }
        clock = ProgressNode::createWithFile("07.png");
        clock->setReverseDirection(true);
        clock->setPosition(700, 400);
        root->addChild(clock, 10);
        for (int i = 0; i < 4; ++i) {
            ProgressNode* cooldown = ProgressNode::createWithFile("cd_1.png");
            cooldown->setPercentage(25.0f * static_cast<float>(i + 1));
            cooldown->setPosition(500.0f + 70.0f * static_cast<float>(i), 50);
            root->addChild(cooldown, 10);
        }
        ReleasePool::drain();
    }

    ~Level() {
        root.reset();
        ReleasePool::drain();
        TextureCache::shutdown();
    }

    // What a frame of play changes: the camera pans, the pieces walk and turn, the clock runs.
    void animate() {
        ++frame;
        const float t = static_cast<float>(frame) / 60.0f;
        map->setPosition(-600 + 300 * std::sin(t * 0.3f), -500 + 200 * std::cos(t * 0.2f));
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            Sprite* piece = pieces[i];
            piece->setRotation(std::fmod(t * 90.0f + static_cast<float>(i) * 7.0f, 360.0f));
            piece->setPosition(piece->position() + Point(std::sin(t + static_cast<float>(i)) * 0.5f, 0));
        }
        clock->setPercentage(100.0f - std::fmod(t * 10.0f, 100.0f));
        count->setString(std::to_string(frame % 100));
    }

    void drawFrame(Renderer& renderer) {
        animate();
        renderer.beginFrame();
        root->visit(renderer, Affine());
        renderer.endFrame();
    }
};

void BM_BusyLevelNullRenderer(benchmark::State& state) {
    Level level;
    NullRenderer renderer;
    for (auto _ : state) level.drawFrame(renderer);
    state.counters["visible_floor_tiles"] = static_cast<double>(level.map->layerNamed("floor")->lastDrawnTiles());
}
BENCHMARK(BM_BusyLevelNullRenderer)->Unit(benchmark::kMicrosecond);

void BM_BusyLevelOffscreenSdl(benchmark::State& state) {
    Level level;
    std::unique_ptr<OutputRenderer> renderer = createOffscreenRenderer(800, 480);
    if (!renderer) {
        state.SkipWithError("no offscreen renderer");
        return;
    }
    for (auto _ : state) level.drawFrame(*renderer);
    state.counters["visible_floor_tiles"] = static_cast<double>(level.map->layerNamed("floor")->lastDrawnTiles());
}
BENCHMARK(BM_BusyLevelOffscreenSdl)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
