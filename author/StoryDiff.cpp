/*
 * Compares two sets of played paths and reports, for each path, the first point where its events
 * part from those of its counterpart. DiffStories pairs paths by their answers, compare classifies
 * the first mismatch, and groupKey merges equal differences so that one change met on many paths
 * is reported once with all those paths. Events after the first mismatch of a pair are not looked
 * at.
 */
#include "author/StoryDiff.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace tsuzuri {

const char* StoryEventKindName(StoryEvent::Kind kind) {
    switch (kind) {
    case StoryEvent::Kind::Page:
        return "page";
    case StoryEvent::Kind::Choice:
        return "answer";
    case StoryEvent::Kind::Bgm:
        return "BGM";
    case StoryEvent::Kind::Se:
        return "SE";
    case StoryEvent::Kind::Picture:
        return "picture";
    case StoryEvent::Kind::End:
        return "end";
    }
    // Reached only by a value outside the enumerators, so the caller still gets a printable name.
    return "page";
}

const char* StoryDifferenceKindName(StoryDifference::Kind kind) {
    switch (kind) {
    case StoryDifference::Kind::Changed:
        return "changed";
    case StoryDifference::Kind::Gone:
        return "no longer met";
    case StoryDifference::Kind::Added:
        return "newly met";
    case StoryDifference::Kind::LeadsElsewhere:
        return "answer leads elsewhere";
    case StoryDifference::Kind::EndMoved:
        return "ending moved";
    case StoryDifference::Kind::PathGone:
        return "path gone";
    case StoryDifference::Kind::PathNew:
        return "new path";
    }
    return "changed";
}

namespace {

bool isMedia(StoryEvent::Kind kind) {
    return kind == StoryEvent::Kind::Bgm || kind == StoryEvent::Kind::Se ||
           kind == StoryEvent::Kind::Picture;
}

// The path of `paths` with these answers, or the one sharing most first answers.
const StoryPathEvents* counterpart(const std::vector<StoryPathEvents>& paths,
                                   const std::vector<int32_t>& answers, bool& exact) {
    // Stays null when `paths` is empty; compare then treats that side as having no events.
    const StoryPathEvents* best = nullptr;
    size_t bestShared = 0;
    exact = false;
    for (const StoryPathEvents& path : paths) {
        if (path.answers == answers) {
            exact = true;
            return &path;
        }
        auto [a, b] =
            std::mismatch(path.answers.begin(), path.answers.end(), answers.begin(), answers.end());
        size_t shared = static_cast<size_t>(a - path.answers.begin());
        // The strict comparison lets the earlier path win a tie. For answers 0,1,2 the candidates
        // 0,2 and 0,1 share one and two first answers, so the second is taken.
        if (!best || shared > bestShared) {
            best = &path;
            bestShared = shared;
        }
    }
    return best;
}

// The first difference of two paths, or none.
std::optional<StoryDifference> compare(const StoryPathEvents* before, const StoryPathEvents* after,
                                       bool exact, bool beforeIsThePath) {
    static const std::vector<StoryEvent> none;
    const std::vector<StoryEvent>& a = before ? before->events : none;
    const std::vector<StoryEvent>& b = after ? after->events : none;
    auto [x, y] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    // Without an exact counterpart a difference is returned even if the events are all equal,
    // because the path itself is gone or new.
    if (x == a.end() && y == b.end() && exact) return std::nullopt;
    StoryDifference difference;
    if (x != a.end()) difference.before = *x;
    if (y != b.end()) difference.after = *y;
    // The events before this index are equal on both sides, so b[at - 1] below stands for the last
    // common event of either path.
    const size_t at = static_cast<size_t>(x - a.begin());
    const StoryEvent* beforeEvent = x != a.end() ? &*x : nullptr;
    const StoryEvent* afterEvent = y != b.end() ? &*y : nullptr;
    using Kind = StoryDifference::Kind;
    const bool endInPlace =
        beforeEvent && afterEvent && beforeEvent->kind == StoryEvent::Kind::End &&
        afterEvent->kind == StoryEvent::Kind::End && beforeEvent->chapter == afterEvent->chapter &&
        beforeEvent->row == afterEvent->row;
    // Tested first: when the answers differ, the mismatch only shows where the path leaves its
    // nearest relative and says nothing of a changed row.
    if (!exact) {
        difference.kind = beforeIsThePath ? Kind::PathGone : Kind::PathNew;
    } else if (endInPlace) {
        // The row that ends the path ends it otherwise now.
        difference.kind = Kind::EndMoved;
    } else if (at > 0 && b[at - 1].kind == StoryEvent::Kind::Choice &&
               !(beforeEvent && afterEvent && beforeEvent->kind == afterEvent->kind &&
                 beforeEvent->chapter == afterEvent->chapter &&
                 beforeEvent->row == afterEvent->row)) {
        // What follows the answer is met at another row, or is another kind
        // of thing: the answer goes elsewhere. The same row showing another
        // text is a change of that text.
        difference.kind = Kind::LeadsElsewhere;
        difference.answer = b[at - 1];
    } else if (!beforeEvent || !afterEvent || beforeEvent->kind == StoryEvent::Kind::End ||
               afterEvent->kind == StoryEvent::Kind::End) {
        // One path stops where the other goes on, or just one of the two events is an end.
        difference.kind = Kind::EndMoved;
    } else if (beforeEvent->kind == afterEvent->kind) {
        // The same kind of event with other content, such as another text on a page. Its row may
        // differ too, as long as no answer comes directly before it.
        difference.kind = Kind::Changed;
    } else if (isMedia(afterEvent->kind) && !isMedia(beforeEvent->kind)) {
        // A sound or picture now stands where a page or answer stood, which is read as an
        // insertion: page A, page B against page A, BGM, page B differs at index 1 and gives
        // Added.
        difference.kind = Kind::Added;
    } else {
        // Takes the reverse case, a sound or picture dropped before a page, and also a mismatch
        // between two different media kinds or between a page and an answer.
        difference.kind = Kind::Gone;
    }
    // Exactly one path is stored here, which DiffStories relies on when it takes paths.front()
    // while merging. The side chosen is the path being examined, so its pointer is not null even
    // if the counterpart is.
    difference.paths.push_back(beforeIsThePath ? before->answers : after->answers);
    return difference;
}

// What groups differences: the kind and the events, with their rows.
auto groupKey(const StoryDifference& d) {
    // The leading flag keeps an absent event apart from a present one whose fields are all zero or
    // empty. Chapter and row are part of the key, so the same change at two rows makes two groups.
    auto event = [](const std::optional<StoryEvent>& e) {
        return e ? std::make_tuple(true, static_cast<int32_t>(e->kind), e->screen, e->what,
                                   e->chapter, e->row)
                 : std::make_tuple(false, 0, 0, std::string(), 0, 0);
    };
    return std::make_tuple(static_cast<int32_t>(d.kind), event(d.before), event(d.after),
                           event(d.answer));
}

} // namespace

std::vector<StoryDifference> DiffStories(const std::vector<StoryPathEvents>& before,
                                         const std::vector<StoryPathEvents>& after) {
    std::vector<StoryDifference> groups;
    std::map<decltype(groupKey(StoryDifference())), size_t> groupOf;
    auto add = [&](std::optional<StoryDifference> difference) {
        if (!difference) return;
        auto key = groupKey(*difference);
        // groups.size() is the index the new group gets if the key is new; for a known key emplace
        // changes nothing and returns the existing entry. Groups therefore keep the order in which
        // they were first met.
        auto [it, added] = groupOf.emplace(key, groups.size());
        if (added)
            groups.push_back(std::move(*difference));
        else
            groups[it->second].paths.push_back(std::move(difference->paths.front()));
    };
    for (const StoryPathEvents& path : before) {
        bool exact = false;
        const StoryPathEvents* other = counterpart(after, path.answers, exact);
        add(compare(&path, other, exact, true));
    }
    for (const StoryPathEvents& path : after) {
        bool exact = false;
        const StoryPathEvents* other = counterpart(before, path.answers, exact);
        // Exact pairs were already compared in the first loop, so only paths whose answers do not
        // occur in `before` are added here, as new paths.
        if (!exact) add(compare(other, &path, false, false));
    }
    return groups;
}

} // namespace tsuzuri
