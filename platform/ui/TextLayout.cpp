#include "platform/ui/TextLayout.h"

#include "platform/base/Unicode.h"

#include <algorithm>
#include <cmath>

namespace tsuzuri {

namespace {

// Texts longer than this are refused so that code unit indices fit in int32_t.
constexpr size_t kMaxCodeUnits = size_t{1} << 24;
// How far an advance may pass the box edge and still fit: absorbs float noise only.
constexpr float kFitTolerance = 1e-3f;

// Characters between which a line may break freely: CJK ideographs, kana,
// Hangul, CJK and full-width punctuation and forms, and the symbols that
// Japanese fonts draw full width (ellipsis, dashes, arrows, shapes).
bool IsWideBreakable(char32_t c) {
    if (c < 0x1100) return false;
    if (c <= 0x115F) return true;
    if (c < 0x2014) return false;
    if (c <= 0x2015 || c == 0x2025 || c == 0x2026 || c == 0x203B) return true;
    if (c >= 0x2190 && c <= 0x21FF) return true;
    if (c >= 0x2460 && c <= 0x24FF) return true;
    if (c >= 0x2500 && c <= 0x26FF) return true;
    if (c >= 0x2E80 && c <= 0x303F) return true;
    if (c >= 0x3041 && c <= 0x33FF) return true;
    if (c >= 0x3400 && c <= 0x4DBF) return true;
    if (c >= 0x4E00 && c <= 0x9FFF) return true;
    if (c >= 0xA000 && c <= 0xA4CF) return true;
    if (c >= 0xAC00 && c <= 0xD7A3) return true;
    if (c >= 0xF900 && c <= 0xFAFF) return true;
    if (c >= 0xFE30 && c <= 0xFE4F) return true;
    if (c >= 0xFF00 && c <= 0xFF9F) return true; // full-width forms and half-width kana
    if (c >= 0xFFE0 && c <= 0xFFE6) return true;
    if (c >= 0x1F000 && c <= 0x1FAFF) return true;
    if (c >= 0x20000 && c <= 0x3FFFD) return true;
    return false;
}

int hexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

bool matchesIgnoringCase(std::u16string_view text, size_t at, std::u16string_view lower) {
    if (text.size() - at < lower.size()) return false;
    for (size_t k = 0; k < lower.size(); ++k) {
        char16_t c = text[at + k];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != lower[k]) return false;
    }
    return true;
}

// The length of "<color=#rrggbb>" or "<color=#rrggbbaa>" at `at`, or 0.
size_t parseOpenTag(std::u16string_view text, size_t at, Color32& color) {
    constexpr std::u16string_view prefix = u"<color=#";
    if (!matchesIgnoringCase(text, at, prefix)) return 0;
    size_t digits = 0;
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t k = at + prefix.size(); k < text.size() && digits < 8; ++k, ++digits) {
        const int value = hexDigit(text[k]);
        if (value < 0) break;
        bytes[digits / 2] =
            static_cast<uint8_t>(digits % 2 == 0 ? value << 4 : bytes[digits / 2] | value);
    }
    const size_t close = at + prefix.size() + digits;
    if ((digits != 6 && digits != 8) || close >= text.size() || text[close] != u'>') return 0;
    color = {bytes[0], bytes[1], bytes[2], bytes[3]};
    return close + 1 - at;
}

size_t parseCloseTag(std::u16string_view text, size_t at) {
    constexpr std::u16string_view tag = u"</color>";
    return matchesIgnoringCase(text, at, tag) ? tag.size() : 0;
}

bool isFinite(float v) {
    return std::isfinite(v);
}

} // namespace

void TextGenerator::findTags(std::u16string_view text) {
    tags_.clear();
    tagStack_.clear();
    for (size_t i = 0; i < text.size();) {
        if (text[i] != u'<') {
            ++i;
            continue;
        }
        Tag tag{static_cast<int32_t>(i), 0, -1, true, {}};
        size_t length = parseOpenTag(text, i, tag.color);
        if (length == 0) {
            length = parseCloseTag(text, i);
            tag.opens = false;
        }
        if (length == 0) {
            ++i;
            continue;
        }
        tag.end = static_cast<int32_t>(i + length);
        const auto index = static_cast<int32_t>(tags_.size());
        if (tag.opens) {
            tagStack_.push_back(index);
        } else if (!tagStack_.empty()) {
            tag.partner = tagStack_.back();
            tags_[static_cast<size_t>(tag.partner)].partner = index;
            tagStack_.pop_back();
        }
        tags_.push_back(tag);
        i += length;
    }
}

void TextGenerator::failed(size_t count, const TextSettings& settings) {
    const float ppu = isFinite(settings.pixelsPerUnit) ? settings.pixelsPerUnit : 0.0f;
    const float left = isFinite(settings.width * ppu) ? -settings.width * ppu / 2 : 0.0f;
    const float top = isFinite(settings.height * ppu) ? settings.height * ppu / 2 : 0.0f;
    lines_.assign(1, TextLineInfo{0, top, 0});
    verts_.assign(count * 4, TextVertex{left, top, 0, 0, 0, 0});
    contentWidth_ = 0;
    contentHeight_ = 0;
}

bool TextGenerator::Populate(std::u16string_view text, const TextSettings& settings,
                             Color32 defaultColor) {
    if (text.size() > kMaxCodeUnits) {
        failed(0, settings);
        return false;
    }
    const float ppu = settings.pixelsPerUnit;
    const bool usable = settings.font && settings.fontSize >= Font::kMinPixelSize &&
                        settings.fontSize <= Font::kMaxPixelSize && isFinite(ppu) && ppu > 0 &&
                        isFinite(settings.width * ppu) && isFinite(settings.height * ppu) &&
                        isFinite(settings.lineSpacing);
    if (!usable) {
        failed(text.size(), settings);
        return false;
    }
    if (settings.richText) {
        findTags(text);
    } else {
        tags_.clear();
    }
    Font::Sized sized = settings.font->AtSize(settings.fontSize);
    layoutLines(text, settings, sized, defaultColor);

    const FontLineMetrics& metrics = sized.lineMetrics();
    const float lineHeight = metrics.lineHeight * settings.lineSpacing;
    const float boxLeft = -settings.width * ppu / 2;
    const float blockHeight = lineHeight * static_cast<float>(lines_.size());
    const float firstTop =
        settings.alignment == TextAnchor::MiddleLeft ? blockHeight / 2 : settings.height * ppu / 2;
    for (size_t k = 0; k < lines_.size(); ++k) {
        lines_[k].topY = firstTop - lineHeight * static_cast<float>(k);
        lines_[k].height = lineHeight;
    }
    contentHeight_ = blockHeight;
    contentWidth_ = 0;
    for (float end : lineEnds_)
        contentWidth_ = std::max(contentWidth_, end);

    verts_.resize(text.size() * 4);
    for (size_t i = 0; i < placed_.size(); ++i) {
        const Placed& p = placed_[i];
        const float x = boxLeft + p.penX;
        const float y = lines_[static_cast<size_t>(p.line)].topY - metrics.ascender;
        const auto [r, g, b, a] = p.color;
        TextVertex* quad = &verts_[i * 4];
        if (p.glyph && p.glyph->width > 0) {
            const float x0 = x + static_cast<float>(p.glyph->left);
            const float y0 = y + static_cast<float>(p.glyph->top);
            const float x1 = x0 + static_cast<float>(p.glyph->width);
            const float y1 = y0 - static_cast<float>(p.glyph->height);
            quad[0] = {x0, y0, r, g, b, a};
            quad[1] = {x1, y0, r, g, b, a};
            quad[2] = {x1, y1, r, g, b, a};
            quad[3] = {x0, y1, r, g, b, a};
        } else {
            quad[0] = quad[1] = quad[2] = quad[3] = {x, y, r, g, b, a};
        }
    }
    return true;
}

// Places every code unit on a line at a pen position; line tops come after,
// once the number of lines is known.
void TextGenerator::layoutLines(std::u16string_view text, const TextSettings& settings,
                                Font::Sized& sized, Color32 defaultColor) {
    const auto count = static_cast<int32_t>(text.size());
    const float lineWidth = std::max(0.0f, settings.width * settings.pixelsPerUnit);
    placed_.resize(text.size());
    lines_.clear();
    lineEnds_.clear();
    colorStack_.clear();
    lines_.push_back({0, 0, 0});

    Color32 color = defaultColor;
    float pen = 0;
    int32_t line = 0;
    int32_t lineStart = 0;
    int32_t prevEnd = 0;    // just after the last drawn character
    int32_t lastBreak = -1; // the latest break opportunity on this line
    bool lineHasCharacters = false;
    bool prevSpace = false;
    bool prevWide = false;
    size_t nextTag = 0;

    auto startLine = [&](int32_t start, float endOfPrevious) {
        lineEnds_.push_back(endOfPrevious);
        lines_.push_back({start, 0, 0});
        ++line;
        lineStart = start;
        lastBreak = -1;
    };

    for (int32_t i = 0; i < count;) {
        if (nextTag < tags_.size() && tags_[nextTag].start == i) {
            const Tag& tag = tags_[nextTag++];
            if (tag.partner >= 0) {
                for (int32_t k = tag.start; k < tag.end; ++k)
                    placed_[static_cast<size_t>(k)] = {pen, line, nullptr, color};
                if (tag.opens) {
                    colorStack_.push_back(color);
                    color = tag.color;
                } else if (!colorStack_.empty()) {
                    color = colorStack_.back();
                    colorStack_.pop_back();
                }
                i = tag.end;
                continue;
            }
        }

        const char16_t unit = text[static_cast<size_t>(i)];
        int32_t units = 1;
        char32_t cp = unit;
        if (IsHighSurrogate(unit) && i + 1 < count &&
            IsLowSurrogate(text[static_cast<size_t>(i) + 1])) {
            cp = CombineSurrogates(unit, text[static_cast<size_t>(i) + 1]);
            units = 2;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            cp = 0xFFFD;
        }

        if (cp == u'\n') {
            placed_[static_cast<size_t>(i)] = {pen, line, nullptr, color};
            startLine(i + 1, pen);
            pen = 0;
            lineHasCharacters = false;
            ++i;
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) {
            // Other control characters (a carriage return before a line feed) take no space.
            placed_[static_cast<size_t>(i)] = {pen, line, nullptr, color};
            ++i;
            continue;
        }

        const GlyphMetrics& glyph = sized.glyph(cp);
        const bool space = cp == u' ';
        const bool wide = IsWideBreakable(cp);
        if (!space && lineHasCharacters && (prevSpace || prevWide || wide)) lastBreak = prevEnd;
        // Spaces never wrap: they hang past the edge and the break comes after them.
        while (settings.horizontalWrap && !space && lineHasCharacters &&
               pen + glyph.advance > lineWidth + kFitTolerance) {
            const int32_t breakAt = lastBreak > lineStart ? lastBreak : prevEnd;
            const float endOfLine = breakAt < i ? placed_[static_cast<size_t>(breakAt)].penX : pen;
            // The moved part is measured again from zero, adding advances in the order a
            // line feed at `breakAt` would, so that such a line feed changes no position.
            float moved = 0;
            for (int32_t k = breakAt; k < i; ++k) {
                Placed& p = placed_[static_cast<size_t>(k)];
                p.penX = moved;
                p.line = line + 1;
                if (p.glyph) moved += p.glyph->advance;
            }
            startLine(breakAt, endOfLine);
            pen = moved;
            lineHasCharacters = breakAt < prevEnd;
        }

        placed_[static_cast<size_t>(i)] = {pen, line, &glyph, color};
        pen += glyph.advance;
        if (units == 2) placed_[static_cast<size_t>(i) + 1] = {pen, line, nullptr, color};
        i += units;
        prevEnd = i;
        prevSpace = space;
        prevWide = wide;
        lineHasCharacters = true;
    }
    lineEnds_.push_back(pen);
}

} // namespace tsuzuri
