/*
 * Makes a whole small game in memory: story, settings, pictures and sounds, with no asset files to
 * ship. Pictures are computed pixel by pixel and wrapped as uncompressed PNG; sounds are summed
 * from sine waves and wrapped as WAV. StarterGameFiles gathers the results under paths relative to
 * the game folder and leaves writing them to the caller.
 */
#include "commands/StarterGame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace tsuzuri {

namespace {

// The choice sets place to 1 or 2, both branches meet at go, and chapter 2 branches on place
// again: 2 jumps to mountain, otherwise the sea text follows. The names sky, theme and bell match
// the files made in StarterGameFiles, so rename both together.
constexpr const char* StarterStory = R"(# はじめてのゲーム: the starter story of tsuzuri new.
# After changing it, build the tables again and play:
#   tsuzuri build story.txt .
#   tsuzuri play .
# Each line is one statement; docs/authoring.md explains them all.

images sky
bgm theme
se bell
# Parameter slot 3 keeps the answer of the choice.
param place 3

chapter 0 タイトル
setTextAlignment up middleleft
fadeInImage up sky 1
playBGM theme 0.6
page title
up: はじめてのゲーム
down: 下のボタンで始めます。
dispScenarioText_Up up title
dispScenarioText_Down_Sync down title
waitClick
clearScreenText up
clearScreenText down
setTextAlignment up upperleft
playSE bell 2 0.8
fadeOutBGM 1
fadeOutImage up 0.5
moveScene_Main

chapter 1 朝
# A new story: every parameter starts at 0.
initAllParameter
setActiveScreen down
fadeInImage up sky 1
fadeInBGM theme 0.6 2
page morning
up: 晴れた朝。窓の外に、青い空が広がっている。
down: 「今日は、どこへ行こうか」
dispScenarioText_Up up morning
dispScenarioText_Down down morning
page where
down choice: どこへ行こう。#n　Ａ海へ行く#n　Ｂ山へ行く
dispSelectScenarioText_Down down where player sea mountain
*sea
setParameter place 1
page sea
down: 「海にしよう。波の音が聞きたいな」
dispScenarioText_Down down sea
jumpIndex go
*mountain
setParameter place 2
page mountain
down: 「山にしよう。歩きやすい靴で行こう」
dispScenarioText_Down down mountain
*go
playSE bell 2 0.8
loadScriptCsv 2

chapter 2 夕方
clearScreenText up
jumpEqual place 2 mountain
page sea_evening
up: 海辺で、夕日が沈むまで波を見ていた。
dispScenarioText_Up up sea_evening
jumpIndex end
*mountain
page mountain_evening
up: 山の上から、町の灯りがともるのを見ていた。
dispScenarioText_Up up mountain_evening
*end
page end
up: ― おしまい ―
down: 遊んでくれて、ありがとう。
dispScenarioText_Down down end
fadeOutBGM 2
clearScreenText up
setTextAlignment up middleleft
dispScenarioText_Up_Sync up end
waitClick
setTextAlignment up upperleft
moveScene_Title_Ending
)";

// A dark panel behind the text keeps it legible over the pale sky.
constexpr const char* StarterGameJson = R"({
  "id": "starter",
  "title": "はじめてのゲーム",
  "textBox": {
    "linePitch": 1.6,
    "panel": { "color": "#0b1020", "opacity": 0.7, "margin": [26, 14] },
    "outline": { "color": "#000000", "width": 1 }
  }
}
)";

// The inversion on entry undoes the one on exit, so a result passed back as crc continues the sum
// over further bytes. The table is filled once, on the first call.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBig32(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// Lowest byte first, for WAV fields and deflate lengths; bits above the given byte count are
// dropped. 22050 in 4 bytes becomes 22 56 00 00.
void putLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// type must have four characters. The length counts data alone, while the checksum covers type and
// data, hence the joined body.
void chunk(std::string& png, const char* type, const std::string& data) {
    putBig32(png, static_cast<uint32_t>(data.size()));
    std::string body = std::string(type, 4) + data;
    png += body;
    putBig32(png, crc32(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
}

// Pixels of a picture: an RGBA colour for each (x, y).
template <typename F> std::vector<uint8_t> draw(int32_t width, int32_t height, F&& colour) {
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (uint8_t c : colour(x, y))
                rgba.push_back(c);
    return rgba;
}

// Clamps before the cast, since converting a double outside the byte range is undefined. The
// fraction is cut: mix(200, 245, 0.5) is 222.
uint8_t mix(double a, double b, double t) {
    return static_cast<uint8_t>(std::clamp(a + (b - a) * t, 0.0, 255.0));
}

std::string skyPicture() {
    const int32_t w = 540, h = 400;
    return EncodePngStored(
        w, h, draw(w, h, [&](int32_t x, int32_t y) {
            const double t = static_cast<double>(y) / h;
            // A sky from deep to pale blue, a sun, and a green hill.
            std::array<uint8_t, 4> c = {mix(70, 190, t), mix(120, 220, t), mix(200, 245, t), 255};
            const double sx = x - 400.0, sy = y - 110.0;
            if (sx * sx + sy * sy < 45.0 * 45.0) c = {255, 236, 160, 255};
            // y grows downward, so a larger value is a lower edge: the line runs between rows 290
            // and 350. The hill is painted last and covers the sky under it.
            const double hill = 320.0 + 30.0 * std::sin(x / 90.0);
            if (y > hill) c = {mix(90, 60, t), mix(170, 130, t), mix(90, 60, t), 255};
            return c;
        }));
}

// The end-of-page icon (a square) and the continue arrow (a triangle), white on transparent.
std::string iconPicture(bool arrow) {
    const int32_t s = 24;
    return EncodePngStored(
        s, s, draw(s, s, [&](int32_t x, int32_t y) {
            // The arrow points down: with integer division its half-width shrinks from 8 at row 6
            // to 0 at row 17.
            bool on = arrow ? (y >= 6 && y < 18 && std::abs(x - 12) <= (18 - y) * 8 / 12)
                            : (x >= 6 && x < 18 && y >= 6 && y < 18);
            return std::array<uint8_t, 4>{255, 255, 255, static_cast<uint8_t>(on ? 255 : 0)};
        }));
}

constexpr int32_t Rate = 22050;
constexpr double Pi = 3.14159265358979323846;

void tone(std::vector<int16_t>& samples, double frequency, double seconds, double volume,
          double decay) {
    const size_t count = static_cast<size_t>(seconds * Rate);
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / Rate;
        // Ramps of 5 ms at both ends bring the wave to zero, so notes joined in a row do not
        // click. The overtone can lift the sum towards 1.3, and dividing by that keeps samples
        // within 16 bits for a volume up to 1.
        const double fade =
            std::min(1.0, t * 200.0) * std::exp(-decay * t) * std::min(1.0, (seconds - t) * 200.0);
        samples.push_back(static_cast<int16_t>(
            32767.0 * volume * fade *
            (std::sin(2 * Pi * frequency * t) + 0.3 * std::sin(4 * Pi * frequency * t)) / 1.3));
    }
}

// Eight notes of a pentatonic tune, a loop of four seconds.
std::string themeClip() {
    std::vector<int16_t> samples;
    for (double note : {523.25, 587.33, 659.26, 783.99, 880.0, 783.99, 659.26, 587.33})
        tone(samples, note, 0.5, 0.35, 2.0);
    return EncodeWav(samples, Rate);
}

std::string bellClip() {
    std::vector<int16_t> samples;
    tone(samples, 1318.5, 0.6, 0.5, 6.0);
    return EncodeWav(samples, Rate);
}

} // namespace

// rgba must hold width * height * 4 bytes, top row first.
std::string EncodePngStored(int32_t width, int32_t height, const std::vector<uint8_t>& rgba) {
    std::string raw;
    const size_t stride = static_cast<size_t>(width) * 4;
    for (int32_t y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        raw.append(reinterpret_cast<const char*>(rgba.data()) + static_cast<size_t>(y) * stride,
                   stride);
    }
    // A zlib stream of stored deflate blocks, each at most 65535 bytes.
    std::string z = "\x78\x01";
    // 65535 is the most a two-byte length can hold: the sky's 864400 bytes take 14 blocks, the
    // last of 12445. The at == 0 case gives empty input one final block, which the stream needs.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z += static_cast<char>(at + n >= raw.size() ? 1 : 0);
        putLittle(z, static_cast<uint32_t>(n), 2);
        putLittle(z, static_cast<uint32_t>(~n & 0xFFFF), 2);
        z.append(raw, at, n);
        if (raw.empty()) break;
    }
    // Adler-32 runs over the unpacked bytes, not over z. Taking the remainder at each step keeps
    // both sums below 65521, so each fits in 16 bits.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(z, (b << 16) | a);

    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    putBig32(header, static_cast<uint32_t>(width));
    putBig32(header, static_cast<uint32_t>(height));
    // The explicit length keeps the zero bytes; without it the string would end after the second
    // byte.
    header +=
        std::string("\x08\x06\x00\x00\x00", 5); // 8 bits, RGBA, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", "");
    return png;
}

std::string EncodeWav(const std::vector<int16_t>& samples, int32_t rate) {
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    std::string wav = "RIFF";
    // Counts everything after this field: the theme's 88200 samples are 176400 bytes, which gives
    // 176436.
    putLittle(wav, 36 + bytes, 4);
    wav += "WAVEfmt ";
    putLittle(wav, 16, 4);
    putLittle(wav, 1, 2); // PCM
    putLittle(wav, 1, 2); // mono
    putLittle(wav, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per frame and bits per sample: all three follow from 16-bit
    // mono and must change together.
    putLittle(wav, static_cast<uint32_t>(rate) * 2, 4);
    putLittle(wav, 2, 2);
    putLittle(wav, 16, 2);
    wav += "data";
    putLittle(wav, bytes, 4);
    for (int16_t s : samples)
        putLittle(wav, static_cast<uint16_t>(s), 2);
    return wav;
}

// RunNew builds the story from the StarterSourceFile entry, so that key must stay.
StoryTables StarterGameFiles() {
    return {
        {StarterSourceFile, StarterStory},
        {"game.json", StarterGameJson},
        {"Image/bg/sky.png", skyPicture()},
        {"Image/icon/icon_page.png", iconPicture(false)},
        {"Image/icon/icon_arrow.png", iconPicture(true)},
        {"Sound/bgm/theme.wav", themeClip()},
        {"Sound/se/bell.wav", bellClip()},
    };
}

} // namespace tsuzuri
