// Text through SDL2_ttf. Main thread only, like everything that builds textures.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "engine/files.h"
#include "engine/font.h"
#include "engine/log.h"
#include "engine/texture.h"

namespace engine::Fonts {
namespace {

// Tab stops lie this many space widths apart.
constexpr int kTabStopSpaces = 4;
// Larger texts are not drawn at all: a label of that size would need a canvas of gigabytes, and
// no text of the game comes near it (the widest is under 800 points).
constexpr int kMaxTextSide = 4096;
constexpr const char* kLastResortFile = "DejaVuSans.ttf";

// The state shared by all functions here: whether SDL_ttf runs, where to look for files, and what
// earlier lookups found. Failures are remembered along with successes, so a label drawn again and
// again neither searches the disk nor logs each time.
struct FontState {
    bool ttfReady = false;
    bool ttfFailed = false;
    std::vector<std::string> systemDirectories{"/usr/share/fonts/truetype/wqy", "/usr/share/fonts/wqy",
                                               "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype"};
    std::map<std::string, std::string> resolved;           // font name -> file path
    // The size is part of the key because a font is opened at one fixed size.
    std::map<std::pair<std::string, int>, TTF_Font*> open;  // (file, size) -> font
    std::set<std::pair<std::string, int>> failedOpens;
    bool noFontLogged = false;
    bool bundleMissingLogged = false;
};

FontState& state() {
    // Never deleted, so it stays valid for code that still runs while static objects are destroyed
    // at exit.
    static FontState* s = new FontState();
    return *s;
}

std::string lowercase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Needs at least one character before the extension, so ".ttf" alone is not a font file name. Case
// is ignored.
bool hasFontExtension(const std::string& name) {
    const std::string lower = lowercase(name);
    for (const char* ext : {".ttf", ".ttc", ".otf"})
        if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ext) == 0) return true;
    return false;
}

bool isFile(const std::string& path) {
    // With an error code, a path that cannot be examined gives false instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string findBundledFile(const std::string& fileName) {
    // Only a bare file name is accepted; a slash would lead out of the fonts/ folder itself.
    if (fileName.empty() || !Files::isSafeResourceName(fileName) || fileName.find('/') != std::string::npos)
        return {};
    if (std::string path = Files::fullPathForName("fonts/" + fileName); isFile(path)) return path;
    return {};
}

// Looks for one file name: the resource root's fonts/ first, then the system directories.
std::string findFile(const std::string& fileName) {
    if (std::string path = findBundledFile(fileName); !path.empty()) return path;
    // Checked again because an empty result above means either not found or refused, and a refused
    // name must not be joined to a system directory.
    if (fileName.empty() || !Files::isSafeResourceName(fileName) || fileName.find('/') != std::string::npos)
        return {};
    // The order of the directories is their priority: the first hit wins.
    for (const std::string& directory : state().systemDirectories)
        if (std::string path = directory + "/" + fileName; isFile(path)) return path;
    return {};
}

// Tries the name as given and in lower case. "Foo" becomes Foo.ttf, foo.ttf, Foo.ttc, foo.ttc and
// so on; "Foo.TTF" has an extension already and tries only itself and foo.ttf. Each candidate is
// looked up in all places before the next one gets its turn.
std::string findFontNamed(const std::string& name) {
    std::vector<std::string> candidates;
    if (hasFontExtension(name)) {
        candidates = {name, lowercase(name)};
    } else {
        for (const char* ext : {".ttf", ".ttc", ".otf"}) {
            candidates.push_back(name + ext);
            candidates.push_back(lowercase(name) + ext);
        }
    }
    for (const std::string& candidate : candidates)
        if (std::string path = findFile(candidate); !path.empty()) return path;
    return {};
}

// Names that always mean the CJK font: the game's Latin font names would show no Chinese.
bool isDefaultAlias(const std::string& name) {
    const std::string lower = lowercase(name);
    return lower.empty() || lower == "arial";
}

// Starts SDL_ttf on first need. Success or failure is kept until shutdown(), so a failed start is
// not tried again for each text.
bool prepareTtf() {
    FontState& s = state();
    if (s.ttfReady) return true;
    if (s.ttfFailed) return false;
    if (TTF_Init() != 0) {
        log("text: SDL_ttf does not start: %s", TTF_GetError());
        s.ttfFailed = true;
        return false;
    }
    s.ttfReady = true;
    return true;
}

TTF_Font* fontFor(const TextStyle& style) {
    if (!prepareTtf()) return nullptr;
    const std::string path = resolve(style.fontName);
    if (path.empty()) return nullptr;
    // Clamped before the key is built, so sizes 600 and 512 share one font and 0 becomes 1.
    const int size = std::clamp(style.fontSize, 1, 512);
    FontState& s = state();
    // Keyed by file and not by font name: two names that resolve to the same file share one open
    // font.
    const auto key = std::make_pair(path, size);
    if (auto it = s.open.find(key); it != s.open.end()) return it->second;
    if (s.failedOpens.count(key)) return nullptr;
    TTF_Font* font = TTF_OpenFont(path.c_str(), size);
    if (!font) {
        log("text: cannot open font \"%s\" at size %d: %s", path.c_str(), size, TTF_GetError());
        s.failedOpens.insert(key);
        return nullptr;
    }
    s.open[key] = font;
    return font;
}

int textWidth(TTF_Font* font, const std::string& text) {
    if (text.empty()) return 0;
    int width = 0;
    int height = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &width, &height) != 0) return 0;
    return width;
}

// Keeps empty parts: "a", two newlines and "b" give "a", "" and "b", so a blank line still takes
// up its height. The result has at least one part, even for an empty text.
std::vector<std::string> split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

// One run of text without tabs, placed at x within its line.
struct Run {
    std::string text;
    int x = 0;
};

struct Line {
    std::vector<Run> runs;
    int width = 0;
};

struct Layout {
    std::vector<Line> lines;
    int width = 0;
    int height = 0;
    int lineSkip = 0;
};

// Places each piece of text between tabs at its x within its line and works out the size of the
// whole block. measure() and render() both rely on it, so a measured size matches the drawn one.
// Empty text has no lines and no size.
Layout layOut(TTF_Font* font, std::string_view text) {
    Layout layout;
    if (text.empty()) return layout;
    // At least 1, since a font that reports no width for a space would cause a division by zero
    // below.
    const int tabStop = std::max(1, kTabStopSpaces * textWidth(font, " "));
    for (std::string lineText : split(text, '\n')) {
        // Drops the carriage return of a Windows line ending, which would otherwise be drawn as a
        // character.
        if (!lineText.empty() && lineText.back() == '\r') lineText.pop_back();
        Line line;
        int x = 0;
        bool first = true;
        for (std::string& piece : split(lineText, '\t')) {
            // Moves to the next stop strictly to the right: with stops every 20, x = 19 goes to 20
            // and x = 20 goes to 40.
            if (!first) x = (x / tabStop + 1) * tabStop;
            first = false;
            // Measured before the piece is moved into its run.
            const int width = textWidth(font, piece);
            if (!piece.empty()) line.runs.push_back(Run{std::move(piece), x});
            x += width;
        }
        line.width = x;
        layout.width = std::max(layout.width, x);
        layout.lines.push_back(std::move(line));
    }
    layout.lineSkip = TTF_FontLineSkip(font);
    // The last line takes the full font height, the ones before it the line skip: three lines with
    // height 20 and skip 24 need 20 + 48 = 68.
    layout.height = TTF_FontHeight(font) + layout.lineSkip * static_cast<int>(layout.lines.size() - 1);
    if (layout.width > kMaxTextSide || layout.height > kMaxTextSide) {
        log("text too large to draw (%d x %d, at most %d on a side); it is left empty", layout.width, layout.height,
            kMaxTextSide);
        // An empty layout has size 0 x 0, so measure() and render() agree that there is nothing to
        // show.
        return Layout{};
    }
    return layout;
}

// For a block 100 wide and a line of 60, left gives 0, center 20 and right 40.
int lineOffset(const Line& line, int width, TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Left: return 0;
        case TextAlignment::Right: return width - line.width;
        case TextAlignment::Center: break;
    }
    return (width - line.width) / 2;
}

// Adds a run's glyph coverage into the alpha channel of the canvas.
void blendRun(TTF_Font* font, const std::string& text, int left, int top, RenderedText& canvas) {
    // The white does not reach the canvas: only the alpha is used, and render() has already filled
    // in the color.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) {
        log("text: cannot render \"%s\": %s", text.c_str(), TTF_GetError());
        return;
    }
    // A fixed format puts the alpha in the top byte of each pixel, whatever SDL_ttf returned.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!argb) return;
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        const int canvasY = top + y;
        // A rendered glyph surface can reach past the measured block; those pixels are clipped so
        // that nothing is written outside the canvas.
        if (canvasY < 0 || canvasY >= canvas.height) continue;
        // Rows are found through the pitch because a surface may pad them beyond its width.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(argb->pixels) +
                                                          static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->pitch));
        for (int x = 0; x < argb->w; ++x) {
            const int canvasX = left + x;
            if (canvasX < 0 || canvasX >= canvas.width) continue;
            const auto alpha = static_cast<std::uint8_t>(row[x] >> 24);
            // Byte 3 of the pixel is its alpha: on a canvas 10 wide, x = 2 and y = 1 give (10 + 2)
            // * 4 + 3 = 51.
            std::uint8_t& target = canvas.rgba[(static_cast<std::size_t>(canvasY) * static_cast<std::size_t>(canvas.width) +
                                                static_cast<std::size_t>(canvasX)) * 4 + 3];
            // Keeps the stronger coverage, so the transparent part of one run does not erase a
            // neighbor it overlaps.
            target = std::max(target, alpha);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
}

}  // namespace

// Turns a font name into a file path and remembers the answer. A name that is an alias or is not
// found falls back to the bundled font, then the default file, then the last resort; an empty
// result means that none of them exists.
std::string resolve(const std::string& fontName) {
    FontState& s = state();
    if (auto it = s.resolved.find(fontName); it != s.resolved.end()) return it->second;
    std::string path;
    if (!isDefaultAlias(fontName)) path = findFontNamed(fontName);
    if (path.empty()) {
        // The subset shipped with the resources first: the game then needs no font installed.
        path = findBundledFile(kBundledFontFile);
        const bool bundled = !path.empty();
        if (path.empty()) path = findFile(kDefaultFontFile);
        if (path.empty()) path = findFile(kLastResortFile);
        if (!bundled && !path.empty() && !s.bundleMissingLogged) {
            log("text: fonts/%s is not in the resources, using %s", kBundledFontFile, path.c_str());
            s.bundleMissingLogged = true;
        }
        if (path.empty()) {
            if (!s.noFontLogged) log("text: no font file found (looked for %s and %s)", kDefaultFontFile, kLastResortFile);
            s.noFontLogged = true;
        } else if (!fontName.empty()) {
            log("text: font \"%s\" substituted by %s", fontName.c_str(), path.c_str());
        }
    }
    // An empty path is stored too, so a font installed later is noticed only once the cache is
    // cleared.
    s.resolved[fontName] = path;
    return path;
}

Size measure(std::string_view text, const TextStyle& style) {
    TTF_Font* font = fontFor(style);
    if (!font) return Size();
    const Layout layout = layOut(font, text);
    return Size(static_cast<float>(layout.width), static_cast<float>(layout.height));
}

RenderedText render(std::string_view text, const TextStyle& style) {
    RenderedText canvas;
    TTF_Font* font = fontFor(style);
    if (!font) return canvas;
    const Layout layout = layOut(font, text);
    canvas.width = layout.width;
    canvas.height = layout.height;
    canvas.rgba.resize(static_cast<std::size_t>(canvas.width) * static_cast<std::size_t>(canvas.height) * 4);
    // The text color goes into every pixel, transparent ones included, so smoothing at glyph edges
    // mixes in no foreign color. blendRun then raises only the alpha.
    for (std::size_t i = 0; i < canvas.rgba.size(); i += 4) {
        canvas.rgba[i] = style.color.r;
        canvas.rgba[i + 1] = style.color.g;
        canvas.rgba[i + 2] = style.color.b;
        canvas.rgba[i + 3] = 0;
    }
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line& line = layout.lines[i];
        // Shifts the whole line; the x of each run is relative to it, so tab positions move along.
        const int left = lineOffset(line, layout.width, style.alignment);
        const int top = static_cast<int>(i) * layout.lineSkip;
        for (const Run& run : line.runs) blendRun(font, run.text, left + run.x, top, canvas);
    }
    return canvas;
}

Texture* renderTexture(std::string_view text, const TextStyle& style) {
    RenderedText rendered = render(text, style);
    return Texture::createWithPixels("text:" + std::string(text), rendered.width, rendered.height,
                                     std::move(rendered.rgba));
}

// Refills the given texture instead of making a new one, so those who hold it need no new pointer.
void renderInto(Texture& texture, std::string_view text, const TextStyle& style) {
    RenderedText rendered = render(text, style);
    texture.replacePixels(rendered.width, rendered.height, std::move(rendered.rgba));
}

void setSystemFontDirectories(std::vector<std::string> directories) {
    // Cached paths depend on the directories and are dropped with them. Open fonts are keyed by
    // file and stay usable.
    state().systemDirectories = std::move(directories);
    state().resolved.clear();
    state().noFontLogged = false;
    state().bundleMissingLogged = false;
}

const std::vector<std::string>& systemFontDirectories() { return state().systemDirectories; }

void shutdown() {
    FontState& s = state();
    // Fonts have to be closed before TTF_Quit. Resetting the flags and caches lets a later call
    // start SDL_ttf afresh; the system directories are kept.
    for (auto& entry : s.open) TTF_CloseFont(entry.second);
    s.open.clear();
    s.failedOpens.clear();
    s.resolved.clear();
    s.noFontLogged = false;
    s.bundleMissingLogged = false;
    if (s.ttfReady) TTF_Quit();
    s.ttfReady = false;
    s.ttfFailed = false;
}

}  // namespace engine::Fonts
