// The drawing code of every SDL back end: it draws a DrawList through an
// SDL_Renderer, whatever device that renderer draws to (a surface in memory
// headless, a window's accelerated renderer otherwise). It owns the pictures
// it has drawn, each the view of its picture that the picture cache made at
// the size it is shown at (a texture, or on the software renderer the view's
// pixels, and the copies of those shown larger blended up to the size they
// are shown at), and the glyph atlas.
#pragma once

#include "platform/sdl/FadeBlend.h"
#include "platform/sdl/GlyphAtlas.h"
#include "platform/sdl/PictureCache.h"

#include "platform/sdl/SdlLibrary.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace tsuzuri {

class SdlDrawing {
public:
    // `target`, when given, is the surface a software `renderer` draws into:
    // glyphs are then blended onto it directly, in SDL's own arithmetic
    // (GlyphBlend.h), where a check against SDL's drawing finds the same bytes.
    SdlDrawing(const SdlLibrary& sdl, SDL_Renderer* renderer, PictureCache& pictures,
               SDL_Surface* target = nullptr);
    SdlDrawing(const SdlDrawing&) = delete;
    SdlDrawing& operator=(const SdlDrawing&) = delete;
    ~SdlDrawing();

    // Clears the target and draws `list`, one list pixel to one target pixel
    // when the list was built at the target's size (otherwise scaled to fit);
    // nothing is drawn outside the list's canvas. The caller presents (a
    // window) or reads the pixels (off-screen). With `region` (the list's
    // pixels), only that rectangle is cleared and drawn (items that cannot
    // reach it are skipped), and the rest of the target keeps what the last
    // frame drew there.
    //
    // On the software renderer a region's pixels are exactly those that
    // drawing all of the list gives there: a picture is drawn on whole
    // pixels, one to one from its view or blended up from it where it is
    // shown larger than it is (BlendUpPixels, or its shown-size copy that
    // holds the same pixels), only the pixels inside the clip rectangle and
    // each from its place in the whole. (SDL's own
    // scaled copy samples a clipped picture from other places than a whole.)
    void Draw(const DrawList& list, const SDL_Rect* region = nullptr);

    // True when the two colours come to the same bytes, the form every
    // colour is drawn in: a sprite drawn in either draws the same pixels.
    static bool SameColorBytes(const Color& a, const Color& b);

    // True when drawing a region gives the pixels drawing all gives there.
    bool ExactRegions() const { return software_; }

    // The memory the shown-size copies may take together (see `Shown`), in
    // bytes. A smaller budget drops copies at once, the least recently
    // drawn first; a picture whose copy does not fit is blended up as it is
    // drawn, as with no copies at all.
    static constexpr size_t DefaultShownBudget = size_t{16} << 20;
    void SetShownBudget(size_t bytes);
    // A copy drawn in the last `StaleDraws` calls of `Draw` keeps its room
    // in the budget; older ones give theirs to new copies, the least
    // recently drawn first.
    static constexpr uint64_t StaleDraws = 240;
    // True once glyphs of `rgb` (0xRRGGBB, opaque) are blended onto the
    // target directly, a rule having been found to give SDL's bytes.
    bool BlendsGlyphs(uint32_t rgb) const {
        auto it = glyphRules_.find(rgb);
        return it != glyphRules_.end() && it->second >= 0;
    }
    // True once pictures at opacity `alpha` (1 to 255, white) are blended
    // onto the target directly (FadeBlend.h): from an opaque source, or
    // with `alphaSources` from any (below 255), a check having found SDL's
    // bytes.
    bool BlendsFaded(uint8_t alpha, bool alphaSources = false) const {
        return (fadeChecks_[alpha] & (alphaSources ? FadeAnyOk : FadeOpaqueOk)) != 0;
    }
    // Pictures at partial opacity are checked against SDL with `loop` and
    // then blended with it (BlendFaded until this is called: a test gives a
    // wrong one, which the check must refuse), and, `atOnce`, each opacity
    // is checked the first time it is drawn rather than once the check
    // pays. Forgets what was checked.
    using FadeLoop = void (*)(const uint32_t*, int, bool, uint8_t, int, int, uint32_t*, int, bool);
    void SetFadeChecks(FadeLoop loop, bool atOnce);
    // True once fills of `rgb` (0xRRGGBB) at opacity `alpha` are blended
    // onto the target directly (BlendFill), a check having found SDL's bytes.
    bool BlendsFill(uint32_t rgb, uint8_t alpha) const {
        auto it = fillChecks_.find(rgb << 8 | alpha);
        return it != fillChecks_.end() && it->second;
    }
    // Fills are checked against SDL with `loop` and then blended with it
    // (BlendFill until this is called: a test gives a wrong one, which the
    // check must refuse). Forgets what was checked.
    using FillLoop = void (*)(uint32_t, uint8_t, int, int, uint32_t*, int, bool);
    void SetFillLoop(FillLoop loop);
    // True once a view of `picture` at opacity `alpha` is blended onto the
    // target directly where every pixel under it is `under`: a check of
    // each of the view's own pixels over that one found SDL's bytes.
    bool BlendsFadedOver(PictureId picture, uint8_t alpha, uint32_t under) const;
    // The bytes the shown-size copies take now.
    size_t ShownBytes() const { return shownBytes_; }

private:
    // On the software renderer, a view shown larger than it is, blended up
    // to the size it is shown at (BlendUpPixels) a run of rows at a time as
    // the frames first need them, and kept, so that later frames copy its
    // pixels instead of blending them up again. Made once a view is drawn
    // at the same size twice running (a picture being zoomed keeps the
    // blend as it is drawn), dropped when the view is drawn at another size,
    // when the target changes size and past the budget.
    struct Shown {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        std::vector<uint8_t> made; // by row: whether it is blended up yet
        uint64_t drawn = 0;        // the `Draw` that drew it last
        bool opaque = true;        // every pixel blended up so far is opaque
    };

    // A check of a blend of ours against SDL's: not made yet (`state` 0,
    // `drawn` the pixels SDL has drawn meanwhile), passed (1) or failed (-1).
    struct Check {
        uint64_t drawn = 0;
        int8_t state = 0;
    };

    // A view of a picture, as it is kept to be drawn: a texture on an
    // accelerated renderer, the view's own pixels on the software renderer.
    struct Texture {
        PictureView view;
        SDL_Texture* texture = nullptr;
        SDL_Surface* pixels = nullptr;
        Shown shown;
        // The size it was last drawn at by blending up as it was drawn.
        int blendedWidth = 0, blendedHeight = 0;
        int8_t opaque = -1; // every pixel of `pixels` is opaque (1) or not (0), or not known yet
        // The distinct pixels of `pixels`, sorted, found the first time the
        // view is faded over a destination of a few colours.
        std::vector<uint32_t> colours;
        bool coloursKnown = false;
        // By opacity and destination pixel (alpha << 32 | pixel): whether
        // blending every colour of the view over that pixel at that opacity
        // gives SDL's bytes, or the pixels SDL has drawn so until it is checked.
        std::unordered_map<uint64_t, Check> over;
    };

    Texture* pictureTexture(const Sprite& sprite);
    void freeTexture(Texture& texture);
    void dropTextures();
    void dropShown(Shown& shown);
    void dropAllShown();
    bool makeRoom(size_t bytes, uint64_t before);
    Shown* shownCopy(Texture& kept, int width, int height);
    bool blendRows(Shown& shown, const SDL_Surface* source, int top, int bottom);
    void drawSprite(const Sprite& sprite);
    void drawPixels(Texture& kept, const Sprite& sprite);
    SDL_Texture* scratch(int w, int h);
    bool fadeable(const Sprite& sprite) const;
    bool viewOpaque(Texture& kept);
    bool fadesDirectly(const Sprite& sprite, bool opaque, const SDL_Rect& at);
    void blendFaded(const Sprite& sprite, const uint32_t* src, int srcPitch, bool opaque,
                    const SDL_Rect& at);
    bool fadeCheck(uint8_t alpha, bool alphaSources);
    bool clearsDirectly(const Color& colour, const SDL_Rect& clip);
    bool fadesOver(Texture& kept, const Sprite& sprite, const SDL_Rect& at);
    bool overCheck(const std::vector<uint32_t>& colours, uint8_t alpha, uint32_t under);
    bool fillsDirectly(const Sprite& sprite, const SDL_FRect& dst);
    bool fillCheck(uint32_t rgb, uint8_t alpha);
    bool fillPlace(const SDL_FRect& dst, SDL_Rect& place);
    void drawGlyphs(const GlyphRun& run);
    bool blendGlyphs(const GlyphRun& run);
    int glyphRule(uint32_t rgb);

    const SdlLibrary& sdl_;
    SDL_Renderer* renderer_;
    PictureCache& pictures_;
    GlyphAtlas atlas_;
    // A picture's views drawn lately, at most as many as the cache keeps,
    // the last drawn last.
    std::vector<std::vector<Texture>> textures_; // by picture id - 1
    const SDL_Rect* region_ = nullptr;           // the rectangle of the `Draw` under way, if any
    SDL_Rect clip_{};     // what the `Draw` under way may draw on, in the list's pixels
    bool scaled_ = false; // the list is drawn scaled to the target's size
    uint64_t generation_ = 0;
    bool software_ = false;
    // The software renderer's texture that pictures' pixels pass through on
    // their way to the target, a band of rows at a time.
    SDL_Texture* scratch_ = nullptr;
    int scratchWidth_ = 0, scratchHeight_ = 0;
    SDL_Surface* target_ = nullptr;
    // By glyph colour (0xRRGGBB): the GlyphBlendRule that gives SDL's bytes
    // on the target, or -1 where none does and SDL draws the glyphs.
    std::unordered_map<uint32_t, int> glyphRules_;
    // By colour not yet checked: the glyph pixels SDL has drawn in it. The
    // check draws twice the pixels of its 256 x 256 probe, in SDL and in ours.
    static constexpr uint64_t GlyphCheckPixels = 2 * 256 * 256;
    std::unordered_map<uint32_t, uint64_t> sdlGlyphPixels_;
    // By opacity (1 to 255): what the checks of blending pictures at it
    // directly found, and the pixels SDL has drawn at it since (by source
    // kind: opaque, any). A check draws its probe's pixels twice (in SDL
    // and in ours), the one of any source once for every source alpha.
    enum : uint8_t { FadeOpaqueOk = 1, FadeOpaqueFailed = 2, FadeAnyOk = 4, FadeAnyFailed = 8 };
    static constexpr int FadeProbeWidth = 256, FadeProbeRows = 86; // 3 x 256 x 86 >= 256 x 256
    uint8_t fadeChecks_[256] = {};
    FadeLoop fadeLoop_ = BlendFaded;
    bool fadeCheckAtOnce_ = false;
    uint64_t sdlFadePixels_[2][256] = {};
    static constexpr uint64_t FadeCheckPixels[2] = {2 * FadeProbeWidth * FadeProbeRows,
                                                    2 * 256 * FadeProbeWidth* FadeProbeRows};
    // By fill colour (0xRRGGBBAA): whether the fill loop gives SDL's bytes.
    std::unordered_map<uint32_t, bool> fillChecks_;
    FillLoop fillLoop_ = BlendFill;
    // The whole pixels SDL fills for the rectangles filled lately, the last
    // found last. Smaller fills are SDL's: finding their pixels would cost
    // more than SDL's filling them.
    std::vector<std::pair<SDL_FRect, SDL_Rect>> fillPlaces_;
    static constexpr float FillMinPixels = 4096;
    // A view with alpha faded over a destination of at most `OverColours`
    // pixel values (an icon over a panel): each of the view's colours over
    // each of those values is all there is to check, twice its colours'
    // pixels and the probe's making; for views of at most `OverViewPixels`,
    // and at most `OverChecksKept` checks a view.
    static constexpr int OverColours = 4;
    static constexpr int OverViewPixels = 256 * 256;
    static constexpr uint64_t OverCheckPixels = 1024;
    static constexpr size_t OverChecksKept = 1024;
    size_t shownBudget_ = DefaultShownBudget;
    size_t shownBytes_ = 0;
    uint64_t draws_ = 0;                     // the `Draw` calls so far
    int outputWidth_ = 0, outputHeight_ = 0; // the target's size at the last `Draw`
};

} // namespace tsuzuri
