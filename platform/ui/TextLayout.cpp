#include "platform/ui/TextLayout.h"

#include "platform/base/Unicode.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// How much of the source a line-by-line layout takes in at a time, code units.
constexpr size_t kSourcePiece = 256;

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

bool TextGenerator::usable(const TextSettings& settings) {
    const float ppu = settings.pixelsPerUnit;
    return settings.font && settings.fontSize >= Font::kMinPixelSize &&
           settings.fontSize <= Font::kMaxPixelSize && isFinite(ppu) && ppu > 0 &&
           isFinite(settings.width * ppu) && isFinite(settings.height * ppu) &&
           isFinite(settings.lineSpacing);
}

void TextGenerator::failed(size_t count, const TextSettings& settings) {
    const float ppu = isFinite(settings.pixelsPerUnit) ? settings.pixelsPerUnit : 0.0f;
    const float left = isFinite(settings.width * ppu) ? -settings.width * ppu / 2 : 0.0f;
    const float top = isFinite(settings.height * ppu) ? settings.height * ppu / 2 : 0.0f;
    lines_.assign(1, TextLineInfo{0, top, 0});
    verts_.assign(count * 4, TextVertex{left, top, 0, 0, 0, 0});
    contentHeight_ = 0;
}

bool TextGenerator::Populate(std::u16string_view text, const TextSettings& settings,
                             Color32 defaultColor) {
    return layOut(text, settings, defaultColor, true);
}

bool TextGenerator::Measure(std::u16string_view text, const TextSettings& settings) {
    return layOut(text, settings, Color32{}, false);
}

bool TextGenerator::layOut(std::u16string_view text, const TextSettings& settings,
                           Color32 defaultColor, bool vertices) {
    if (text.size() > kMaxCodeUnits) {
        failed(0, settings);
        return false;
    }
    if (!usable(settings)) {
        failed(vertices ? text.size() : 0, settings);
        return false;
    }
    const float ppu = settings.pixelsPerUnit;
    startLayout(text, settings, defaultColor);
    tagLimit_ = tags_.size();
    placed_.resize(text.size());
    Font::Sized sized = settings.font->AtSize(settings.fontSize);
    placeUnits(text, static_cast<int32_t>(text.size()), settings, sized,
               std::numeric_limits<size_t>::max(), false, !vertices);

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

    if (!vertices) {
        verts_.clear();
        return true;
    }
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

void TextGenerator::startLayout(std::u16string_view text, const TextSettings& settings,
                                Color32 defaultColor) {
    if (settings.richText) {
        findTags(text);
    } else {
        tags_.clear();
    }
    state_ = LayoutState{};
    state_.color = defaultColor;
    colorNodes_.clear();
    snapshots_.clear();
    lines_.assign(1, TextLineInfo{0, 0, 0});
}

// Places code units on lines at pen positions, from state_.next up to `end`,
// and stops early once `lineLimit` lines exist. Line tops come after, once the
// number of lines is known. The state before a unit depends only on the text
// before it, so a layout can go on later from where it stopped, or from a
// snapshot, the state at the first unit placed on each line.
void TextGenerator::placeUnits(std::u16string_view text, int32_t end, const TextSettings& settings,
                               Font::Sized& sized, size_t lineLimit, bool keepSnapshots,
                               bool advancesOnly) {
    const float lineWidth = std::max(0.0f, settings.width * settings.pixelsPerUnit);
    LayoutState s = state_;
    int32_t snappedLine = snapshots_.empty() ? -1 : snapshots_.back().line;

    auto startLine = [&](int32_t start) {
        lines_.push_back({start, 0, 0});
        ++s.line;
        s.lineStart = start;
        s.lastBreak = -1;
    };

    int32_t i = s.next;
    while (i < end && lines_.size() < lineLimit) {
        if (keepSnapshots && s.line != snappedLine) {
            s.next = i;
            snapshots_.push_back(s);
            snappedLine = s.line;
        }
        if (s.nextTag < tagLimit_ && tags_[s.nextTag].start == i) {
            const Tag& tag = tags_[s.nextTag++];
            if (tag.partner >= 0) {
                for (int32_t k = tag.start; k < tag.end; ++k)
                    placed_[static_cast<size_t>(k)] = {s.pen, s.line, nullptr, s.color};
                if (tag.opens) {
                    colorNodes_.push_back({s.color, s.colorTop});
                    s.colorTop = static_cast<int32_t>(colorNodes_.size()) - 1;
                    s.color = tag.color;
                } else if (s.colorTop >= 0) {
                    const ColorNode& below = colorNodes_[static_cast<size_t>(s.colorTop)];
                    s.color = below.color;
                    s.colorTop = below.below;
                }
                i = tag.end;
                continue;
            }
        }

        size_t after = static_cast<size_t>(i);
        const char32_t cp = DecodeUtf16(text, after);
        const auto units = static_cast<int32_t>(after) - i;

        if (cp == u'\n') {
            placed_[static_cast<size_t>(i)] = {s.pen, s.line, nullptr, s.color};
            startLine(i + 1);
            s.pen = 0;
            s.lineHasCharacters = false;
            ++i;
            continue;
        }
        if (cp < 0x20 || cp == 0x7F) {
            // Other control characters (a carriage return before a line feed) take no space.
            placed_[static_cast<size_t>(i)] = {s.pen, s.line, nullptr, s.color};
            ++i;
            continue;
        }

        // Breaking lines needs the advances alone; the box only places a vertex.
        const GlyphMetrics& glyph = advancesOnly ? sized.advance(cp) : sized.glyph(cp);
        const bool space = cp == u' ';
        const bool wide = IsWideBreakable(cp);
        if (!space && s.lineHasCharacters && (s.prevSpace || s.prevWide || wide))
            s.lastBreak = s.prevEnd;
        // Spaces never wrap: they hang past the edge and the break comes after them.
        while (settings.horizontalWrap && !space && s.lineHasCharacters &&
               s.pen + glyph.advance > lineWidth + kFitTolerance) {
            const int32_t breakAt = s.lastBreak > s.lineStart ? s.lastBreak : s.prevEnd;
            // The moved part is measured again from zero, adding advances in the order a
            // line feed at `breakAt` would, so that such a line feed changes no position.
            float moved = 0;
            for (int32_t k = breakAt; k < i; ++k) {
                Placed& p = placed_[static_cast<size_t>(k)];
                p.penX = moved;
                p.line = s.line + 1;
                if (p.glyph) moved += p.glyph->advance;
            }
            startLine(breakAt);
            s.pen = moved;
            s.lineHasCharacters = breakAt < s.prevEnd;
        }

        placed_[static_cast<size_t>(i)] = {s.pen, s.line, &glyph, s.color};
        s.pen += glyph.advance;
        if (units == 2) placed_[static_cast<size_t>(i) + 1] = {s.pen, s.line, nullptr, s.color};
        i += units;
        s.prevEnd = i;
        s.prevSpace = space;
        s.prevWide = wide;
        s.lineHasCharacters = true;
    }
    s.next = i;
    state_ = s;
}

// ---- line by line ----

bool TextGenerator::BeginLines(std::u16string_view text, const TextSettings& settings) {
    lineSized_.reset();
    lineSettings_ = settings;
    source_ = text;
    ownedSource_.clear();
    sourceUsed_ = 0;
    work_.clear();
    placed_.clear();
    linesFailed_ = text.size() > kMaxCodeUnits || !usable(settings);
    if (linesFailed_) {
        lines_.assign(1, TextLineInfo{0, 0, 0});
        return false;
    }
    startLayout(source_, settings, Color32{});
    tagLimit_ = 0; // tags are moved to the edited text's positions as it takes them in
    lineSized_.emplace(settings.font->AtSize(settings.fontSize));
    return true;
}

// Takes the next piece of the source into the edited text, never cutting a
// surrogate pair or a tag. False when the source is used up.
bool TextGenerator::takeSource() {
    if (sourceUsed_ >= source_.size()) return false;
    size_t upTo = std::min(source_.size(), sourceUsed_ + kSourcePiece);
    if (upTo < source_.size() && IsHighSurrogate(source_[upTo - 1])) ++upTo;
    const auto shift = static_cast<int32_t>(work_.size() - sourceUsed_);
    for (; tagLimit_ < tags_.size() && static_cast<size_t>(tags_[tagLimit_].start) < upTo;
         ++tagLimit_) {
        Tag& tag = tags_[tagLimit_];
        upTo = std::max(upTo, static_cast<size_t>(tag.end));
        tag.start += shift;
        tag.end += shift;
    }
    work_.append(source_.substr(sourceUsed_, upTo - sourceUsed_));
    sourceUsed_ = upTo;
    placed_.resize(work_.size());
    return true;
}

bool TextGenerator::LayOutToLine(size_t index) {
    while (lines_.size() <= index) {
        if (linesFailed_) return false;
        if (static_cast<size_t>(state_.next) >= work_.size() && !takeSource()) return false;
        // Lines laid out one by one are never drawn.
        placeUnits(work_, static_cast<int32_t>(work_.size()), lineSettings_, *lineSized_, index + 1,
                   true, true);
    }
    return true;
}

void TextGenerator::InsertLineFeed(size_t at) {
    at = std::min(at, work_.size());
    work_.insert(work_.begin() + static_cast<std::ptrdiff_t>(at), u'\n');
    placed_.resize(work_.size());
    if (linesFailed_) return;
    if (work_.size() + (source_.size() - sourceUsed_) > kMaxCodeUnits) {
        // As Populate would: the text is now too long to lay out.
        linesFailed_ = true;
        lines_.assign(1, TextLineInfo{0, 0, 0});
        return;
    }
    for (size_t t = tagLimit_; t-- > 0 && static_cast<size_t>(tags_[t].end) > at;) {
        if (static_cast<size_t>(tags_[t].start) < at) {
            // The line feed cuts a tag in two. An unpaired tag is drawn as text
            // anyway, and losing it pairs no other tag anew; losing a paired one
            // may change how every tag pairs up, so the layout starts over.
            if (tags_[t].partner < 0) break;
            restartLines();
            return;
        }
        ++tags_[t].start;
        ++tags_[t].end;
    }
    // Everything before `at` is as it was, so the layout goes on from the last
    // snapshot before it: a few lines are laid out again, not the whole text.
    auto after = std::upper_bound(snapshots_.begin(), snapshots_.end(), at,
                                  [](size_t value, const LayoutState& state) {
                                      return value < static_cast<size_t>(state.next);
                                  });
    if (after == snapshots_.begin()) return; // nothing laid out yet
    snapshots_.erase(after, snapshots_.end());
    state_ = snapshots_.back();
    lines_.resize(static_cast<size_t>(state_.line) + 1);
}

void TextGenerator::restartLines() {
    std::u16string whole = work_;
    whole.append(source_.substr(sourceUsed_));
    ownedSource_ = std::move(whole);
    source_ = ownedSource_;
    sourceUsed_ = 0;
    work_.clear();
    placed_.clear();
    startLayout(source_, lineSettings_, Color32{});
    tagLimit_ = 0;
}

std::u16string TextGenerator::EndLines() {
    work_.append(source_.substr(sourceUsed_));
    std::u16string text = std::move(work_);
    work_.clear();
    source_ = {};
    ownedSource_.clear();
    sourceUsed_ = 0;
    lineSized_.reset();
    lineSettings_.font.reset();
    return text;
}

} // namespace tsuzuri
