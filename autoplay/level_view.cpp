/*
 * Turns the running scene into a LevelView that the autoplayer can plan from. LevelReader::read
 * finds the game node, reads the tile grid when the map node has changed, then collects the
 * figures, the controls and stock, and last decides which screen is up. Figures are told apart by
 * class, animation file or tag, and absent nodes leave the view's defaults in place. The grid
 * lives in the reader and the view only points to it, so a view must not outlive its reader.
 */
#include "level_view.h"
#include "level/LevelTags.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "animation/ActionManager.h"
#include "screens/AwardsLayer.h"
#include "opponents/Baobiao.h"
#include "level/Game.h"
#include "hazards/Jiguang.h"
#include "screens/ShopLayer.h"
#include "app/Texts.h"
#include "controls/XControlLayer.h"
#include "engine/label.h"
#include "engine/label_atlas.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "engine/tmx_node.h"

namespace autoplay {

namespace {

using engine::Node;
using engine::Point;
using engine::Rect;

using enum LevelTags::Tag;

// Only the exact text "true" counts; a tile without properties, a missing key or a value such as
// "1" is false.
bool propertyTrue(const engine::TmxProperties* props, const char* key) {
    if (!props) return false;
    const auto it = props->find(key);
    return it != props->end() && it->second == "true";
}

// Walking and alert actions share a facing, and the alert flag is read separately; a guard in some
// other action gets None.
Facing guardFacing(int action) {
    switch (action) {
        case Baobiao::kWalkDown: case Baobiao::kAlertDown: return Facing::Down;
        case Baobiao::kWalkLeft: case Baobiao::kAlertLeft: return Facing::Left;
        case Baobiao::kWalkUp: case Baobiao::kAlertUp: return Facing::Up;
        case Baobiao::kWalkRight: case Baobiao::kAlertRight: return Facing::Right;
        default: return Facing::None;
    }
}

// The stock is taken from the text on the label: "2" gives 2, while a missing label or text that
// does not start with a number gives 0.
int stockOf(const engine::LabelAtlas* label) { return label ? std::atoi(label->text().c_str()) : 0; }

bool usable(const engine::Sprite* button) {
    return button && button->isVisible() && button->opacity() >= XControlLayer::kUsableOpacity;
}

// The figures of the map by what they show.
void readFigures(const engine::TmxMapNode& map, LevelView& view) {
    const Node* ninja = map.childByTag(Game::kTagPlayer);
    // The cast also covers a missing player node: it yields null and her fields keep their
    // defaults.
    if (const auto* she = dynamic_cast<const ActionManager*>(ninja)) {
        view.ninja = she->position();
        view.ninjaBody = she->getBodyRect(she->scaleX());
        view.ninjaAction = she->getActionIndex();
        view.ninjaOpacity = static_cast<float>(she->opacity());
    }
    // Emitters and missiles are gathered apart and joined after the loop, because a missile's
    // partner is known only by its place in the list.
    std::vector<const ActionManager*> boltEmitters, bolts, launchers, arrows;
    for (const Node* child : map.children()) {
        const auto* figure = dynamic_cast<const ActionManager*>(child);
        if (!figure) continue;
        const std::string& file = figure->getFileName();
        // Class is tested before the animation file, so a guard, boss or laser gate is recognised
        // whatever file it plays.
        if (const auto* guard = dynamic_cast<const Baobiao*>(figure)) {
            GuardView g;
            g.pos = guard->position();
            g.facing = guardFacing(guard->getActionIndex());
            g.alert = Baobiao::isAlertWalk(guard->getActionIndex());
            // The view holds one cone for a guard. If several were visible, the last in this order
            // would win, so down would replace left.
            for (int cone : {Baobiao::kLeft, Baobiao::kRight, Baobiao::kUp, Baobiao::kDown}) {
                const engine::Sprite* sprite = guard->coneSprite(cone);
                if (sprite && sprite->isVisible()) g.cone = sprite->boundingBox();
            }
            view.guards.push_back(g);
        } else if (figure->className() == "Boss") {
            BossView b;
            b.pos = figure->position();
            b.body = figure->getBodyRect(figure->scaleX());
            // Either sign is enough, the killed tag or the action, so a boss counts as dead as
            // soon as one of them appears.
            b.dead = figure->tag() == Game::kTagBossKilled || figure->getActionIndex() == 3;
            view.bosses.push_back(b);
        } else if (const auto* gate = dynamic_cast<const Jiguang*>(figure)) {
            LaserView l;
            l.gate = gate->position();
            l.charging = gate->getActionIndex() == Jiguang::kCharge;
            // The beam's box is filled only while the beam shows; charging is reported on its own,
            // so a gate can be charging with no beam to avoid yet.
            if (gate->beamSprite && gate->beamSprite->isVisible()) {
                l.beamOn = true;
                l.beam = gate->beamSprite->boundingBox();
            }
            view.lasers.push_back(l);
        } else if (file == "dianjiu.ani") {
            boltEmitters.push_back(figure);
        } else if (file == "dianliu.ani") {
            bolts.push_back(figure);
        } else if (file == "jiang.ani") {
            launchers.push_back(figure);
        } else if (file == "qiang1.ani") {
            arrows.push_back(figure);
        } else if (file == "zhuzi.ani") {
            SpikeView s;
            s.pos = figure->position();
            s.body = figure->getBodyRect(figure->scaleX());
            s.raised = figure->getActionIndex() != 0;
            view.spikes.push_back(s);
        } else if (file == "chongluan.ani") {
            EggView e;
            e.pos = figure->position();
            e.body = figure->getBodyRect(figure->scaleX());
            e.burst = figure->getActionIndex() != 0;
            view.eggs.push_back(e);
        } else if (file == "shexiangtou.ani") {
            view.cameras.push_back(CameraView{figure->position(), figure->getActionIndex()});
        } else if (file == "yun.ani") {
            if (figure->isVisible()) view.stunStars = true;
        }
    }
    // Emitters and their missiles pair up in creation order, as the map lists them.
    auto pair = [&](const std::vector<const ActionManager*>& emitters, const std::vector<const ActionManager*>& missiles,
                    float dx, float dy) {
        // With three emitters and two missiles the third dropper has no missile, and a hidden
        // missile is left out the same way. The dropper itself is listed in both cases, so its
        // position and armed state stay known.
        for (std::size_t i = 0; i < emitters.size(); ++i) {
            DropperView d;
            d.emitter = emitters[i]->position();
            d.armed = emitters[i]->getActionIndex() == 1;
            d.missileOffsetX = dx;
            d.missileOffsetY = dy;
            if (i < missiles.size() && missiles[i]->isVisible())
                d.missile = missiles[i]->getBodyRect(missiles[i]->scaleX());
            view.droppers.push_back(d);
        }
    };
    // The offsets are recorded, not applied: for a bolt emitter at (200, 300) they point to (200,
    // 250), below it since y grows upwards. Bolt droppers come before arrow droppers in the list.
    pair(boltEmitters, bolts, 0, -50);
    pair(launchers, arrows, 7, -45);

    if (const Node* door = map.childByTag(Game::kTagDoor); door && door->isVisible()) view.exitDoor = door->position();
    for (int tag : {Game::kTagCsdoor1, Game::kTagCsdoor2})
        if (const Node* door = map.childByTag(tag); door && door->isVisible()) view.teleportDoors.push_back(door->position());
    if (const Node* dart = map.childByTag(Game::kTagFeibiao); dart && dart->isVisible()) view.dartOut = true;
    if (const Node* hand = map.childByTag(Game::kTagJiaoxueArrow); hand && hand->isVisible())
        view.pointerHand = hand->position();
    view.skillsLesson = map.childByTag(Game::kTagJiaoxueMask) != nullptr;
}

void readControls(const Game& game, LevelView& view) {
    const auto* controls = dynamic_cast<const XControlLayer*>(game.childByTag(Game::kTagControlLayer));
    if (controls) {
        // This order must match the labels array below, so that skillReady[i] and stock[i] speak
        // of the same skill.
        const engine::Sprite* buttons[] = {controls->canyingBtn, controls->yinshenBtn, controls->hudunBtn,
                                           controls->feibiaoBtn, controls->bishaBtn};
        for (int i = 0; i < 5; ++i) view.skillReady[i] = usable(buttons[i]);
        for (const engine::Sprite* button : {controls->canyingBtn, controls->yinshenBtn, controls->hudunBtn,
                                             controls->feibiaoBtn, controls->bishaBtn, controls->renshuBtn,
                                             controls->shopBtn, controls->pauseBtn})
            if (button && button->isVisible()) view.buttons.push_back(button->boundingBox());
    }
    if (controls) {
        // The absence of the shop button is what marks a tutorial stage; read() relies on this
        // flag later to tell Intro from Playing.
        view.tutorial = controls->shopBtn == nullptr;
        // The lesson's mask goes dark over the map while exactly one skill button stays bright.
        const Node* mask = game.mMap ? game.mMap->childByTag(Game::kTagJiaoxueMask) : nullptr;
        if (mask && mask->opacity() > 0) {
            const engine::Sprite* lit = nullptr;
            int bright = 0;
            for (const engine::Sprite* button : {controls->canyingBtn, controls->yinshenBtn, controls->hudunBtn,
                                                 controls->feibiaoBtn, controls->bishaBtn}) {
                // Full opacity is asked for here, not the lower bound that usable() accepts, so a
                // button that is merely usable is not taken for the lit one.
                if (button && button->isVisible() && button->opacity() == 255) {
                    lit = button;
                    ++bright;
                }
            }
            // With two bright buttons or none the lesson points at nothing definite, and litButton
            // stays unset.
            if (bright == 1) view.litButton = lit->boundingBox();
        }
    }
    const engine::LabelAtlas* labels[] = {game.canyingLabel.get(), game.yinshenLabel.get(), game.hudunLabel.get(),
                                          game.feibiaoLabel.get(), game.bishaLabel.get()};
    for (int i = 0; i < 5; ++i) view.stock[i] = stockOf(labels[i]);
}

// Success, failure and reward layers decide at once, whichever comes first among the children.
// Shop and dialogue are only noted, because a later child may still outrank them: a dialogue
// followed by a built shop gives ShopReady, and a reward after both gives Reward.
Screen screenOver(const Game& game, LevelView& view) {
    bool shop = false, shopReady = false, dialogue = false;
    for (const Node* child : game.children()) {
        const std::string name = child->className();
        if (name == "SuccessLayer") return Screen::Won;
        if (name == "FaildLayer") return Screen::Lost;
        if (const auto* reward = dynamic_cast<const AwardsLayer*>(child)) {
            // Over everything, dialogues included, until it closes itself after the collect.
            if (reward->collectButton && reward->canCollect) view.collectButton = reward->collectButton->worldBoundingBox();
            // Reported even while the button cannot be collected yet; collectButton is then unset.
            return Screen::Reward;
        }
        if (const auto* s = dynamic_cast<const ShopLayer*>(child)) {
            shop = true;
            shopReady = s->isBuilt();
        }
        if (name == "XDialogueLayer") dialogue = true;
    }
    if (shop) return shopReady ? Screen::ShopReady : Screen::Shop;
    if (dialogue) return Screen::Dialogue;
    return Screen::None;
}

}  // namespace

// Rows count down from the top while y grows upwards. With 40-point tiles and a height of 480,
// (100, 450) is column 2, row 0. The casts cut towards zero and nothing is clamped, so a point
// just outside the left or top edge still lands in column or row 0.
Tile Grid::tileOf(Point p) const {
    return Tile{static_cast<int>(p.x / tile), static_cast<int>((height() - p.y) / tile)};
}

// The way back from tileOf: column 2, row 0 of that same map has its centre at (100, 460).
Point Grid::centre(Tile t) const {
    return Point(static_cast<float>(t.col) * tile + tile / 2, height() - static_cast<float>(t.row) * tile - tile / 2);
}

void LevelReader::readGrid(const engine::TmxMapNode& map) {
    gridMap_ = &map;
    grid_ = Grid{};
    const engine::TmxLayerNode* luoji = map.layerNamed("luoji");
    const engine::Size tiles = map.mapSize();
    grid_.cols = static_cast<int>(tiles.width);
    grid_.rows = static_cast<int>(tiles.height);
    // Only the width is kept, so tiles are treated as square.
    grid_.tile = map.tileSize().width;
    grid_.kinds.assign(static_cast<std::size_t>(grid_.cols * grid_.rows), TileKind::Floor);
    // Without the logic layer the whole map stays Floor.
    if (!luoji) return;
    for (int r = 0; r < grid_.rows; ++r) {
        for (int c = 0; c < grid_.cols; ++c) {
            const std::uint32_t gid = luoji->tileGidAt(c, r);
            if (gid == 0) continue;
            const engine::TmxProperties* props = map.propertiesForGid(gid);
            const bool peng = propertyTrue(props, "isPeng");
            const bool cover = propertyTrue(props, "isZhedang");
            TileKind kind = TileKind::Floor;
            // Both flags together must be tested before either alone, or a hideout would be filed
            // as plain cover. The turn mark counts only on tiles with neither flag.
            if (peng && cover) kind = TileKind::Hideout;
            else if (cover) kind = TileKind::Cover;
            else if (peng) kind = TileKind::Wall;
            else if (propertyTrue(props, "isZhuan")) kind = TileKind::Turn;
            // Stored row by row: with 20 columns, row 2, column 5 is entry 45.
            grid_.kinds[static_cast<std::size_t>(r * grid_.cols + c)] = kind;
        }
    }
}

LevelView LevelReader::read(const engine::Scene* scene) {
    LevelView view;
    // Outside a level scene the default view is returned, with no game or grid set.
    if (!scene || scene->tag() != kTagLevelScene) return view;
    auto* game = dynamic_cast<Game*>(scene->childByTag(kTagGame));
    if (!game || !game->mMap) return view;
    view.game = game;
    // The tile layer is walked once for a map node, not every frame; views handed out earlier
    // point to this same grid and see it change.
    if (gridMap_ != game->mMap) readGrid(*game->mMap);
    view.grid = &grid_;
    view.mapOffset = game->mMap->position();
    readFigures(*game->mMap, view);
    readControls(*game, view);

    // Comes after the figures and controls, so these are filled in even when an overlay covers the
    // level.
    view.screen = screenOver(*game, view);
    if (view.screen != Screen::None) return view;
    if (const auto* tip = dynamic_cast<const engine::Label*>(game->childByTag(Game::kTagTipLabel))) {
        // The tip is recognised by its wording, looked up through the same text keys, so this
        // check depends on the label being set from exactly that text.
        if (tip->isVisible() && tip->text() == Texts::get("dialogue.tap_to_continue")) {
            view.screen = Screen::TapToContinue;
            return view;
        }
        if (tip->isVisible() && tip->text() == Texts::get("level.tap_ninja")) {
            view.screen = Screen::TapHer;
            return view;
        }
    }
    // The tip label goes when the tap on her starts play (a tutorial stage keeps it, hidden); a
    // death darkens the map.
    if (game->mMap->childByTag(Game::kTagDeathOverlay)) view.screen = Screen::Lost;
    else if (game->childByTag(Game::kTagTipLabel) && !view.tutorial) view.screen = Screen::Intro;
    else view.screen = Screen::Playing;
    return view;
}

}  // namespace autoplay
