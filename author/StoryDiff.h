// Two versions of a story compared path by path: what a reader meets along
// each path of the reader's answers (complete pages, answers, BGM and sound
// effects started, pictures shown, where the path ends), and for each path
// the first of those that differs between the versions, grouped by what
// changed so that one change met by many paths is one entry with a count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tsuzuri {

// What a reader meets along a path, in order. Each carries the script row
// that was running when it happened, which says where it is but is not
// compared: a row added above it moves it without changing the story.
struct StoryEvent {
    enum class Kind : int32_t { Page, Choice, Bgm, Se, Picture, End };
    Kind kind = Kind::Page;
    int32_t screen = 0;           // Page, Picture: the screen
    std::string what;             // the page text, the answer, the clip, the picture, the end
    int32_t chapter = 0, row = 0; // the script row running then
    bool operator==(const StoryEvent& other) const {
        return kind == other.kind && screen == other.screen && what == other.what;
    }
};

const char* StoryEventKindName(StoryEvent::Kind kind);

struct StoryPathEvents {
    std::vector<int32_t> answers;
    std::vector<StoryEvent> events;
};

struct StoryDifference {
    enum class Kind : int32_t {
        Changed,        // the same kind of event, another page text, clip or picture
        Gone,           // a clip or picture (or page) of the old version is no longer met here
        Added,          // a clip or picture the new version starts here
        LeadsElsewhere, // an answer now goes on to something else
        EndMoved,       // the path ends elsewhere, or earlier or later
        PathGone,       // the old version's path of these answers is not in the new one
        PathNew,        // the new version has a path of answers the old one had not
    };
    Kind kind = Kind::Changed;
    std::optional<StoryEvent> before, after; // the differing events, old and new
    std::optional<StoryEvent> answer;        // LeadsElsewhere: the answer (new version's row)
    std::vector<std::vector<int32_t>> paths; // the answers of every path it was met on
};

const char* StoryDifferenceKindName(StoryDifference::Kind kind);

// The differences, grouped, in the order of the first path each was met on.
// Each path of either version is compared with the other version's path of
// the same answers, or, when it has none, with the one that shares most of
// its first answers.
std::vector<StoryDifference> DiffStories(const std::vector<StoryPathEvents>& before,
                                         const std::vector<StoryPathEvents>& after);

} // namespace tsuzuri
