/*
 * Keeps the bookkeeping of a depth-first search over answer lists, while the caller does the runs.
 * Next moves lists from the queue to the caller, and each one must come back through Finish or
 * Requeue, which keeps the running count true. Finish either stores a completed path or queues one
 * longer list per answer. TakeReport then moves the gathered results out, so it belongs after the
 * last Finish.
 */
#include "commands/AnswerSearch.h"

#include "app/StoryLoad.h"
#include "platform/base/Assert.h"

#include <algorithm>

namespace tsuzuri {

const char* OutcomeName(ExplorePath::Outcome outcome) {
    switch (outcome) {
    case ExplorePath::Outcome::Ending:
        return "ending";
    case ExplorePath::Outcome::Ticket:
        return "ticket";
    case ExplorePath::Outcome::Title:
        return "title";
    case ExplorePath::Outcome::DeadEnd:
        return "dead end";
    case ExplorePath::Outcome::Loop:
        return "loop";
    case ExplorePath::Outcome::Cut:
        return "cut";
    case ExplorePath::Outcome::Choice:
        return "choice";
    }
    return "dead end";
}

// NaN fails the `> 0` test just as zero and negatives do, so the deadline becomes `start` itself.
AnswerSearch::AnswerSearch(size_t maxPaths, double maxSeconds, Clock::time_point start)
    : maxPaths_(maxPaths) {
    // Bounded before the cast: a double of seconds past the clock's range
    // does not convert to its ticks.
    const double seconds = maxSeconds > 0 ? std::min(maxSeconds, MaxExploreSeconds) : 0.0;
    deadline_ =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

bool AnswerSearch::outOfBounds(Clock::time_point now) const {
    // Running lists count as if each will yield a path: with a limit of 5, 3 finished and 2
    // running leave no room for another.
    return report_.paths.size() + running_ >= maxPaths_ || now >= deadline_;
}

std::vector<std::vector<int32_t>> AnswerSearch::Next(size_t slots, Clock::time_point now) {
    std::vector<std::vector<int32_t>> next;
    // The time is read once for the lot: a list handed out is on its way.
    bool bounded = outOfBounds(now);
    while (!queue_.empty() && !bounded && next.size() < slots) {
        next.push_back(std::move(queue_.front()));
        queue_.pop_front();
        ++running_;
        bounded = report_.paths.size() + running_ >= maxPaths_;
    }
    // Reaching the bound just as the queue empties drops nothing, so the report isn't marked as
    // truncated.
    if (bounded && !queue_.empty()) Stop();
    return next;
}

void AnswerSearch::Requeue(std::vector<int32_t> answers) {
    TSUZURI_ASSERT(running_ > 0);
    --running_;
    queue_.push_front(std::move(answers));
}

void AnswerSearch::Stop() {
    if (queue_.empty()) return;
    report_.truncated = true;
    queue_.clear();
}

void AnswerSearch::Finish(ExplorePath path) {
    TSUZURI_ASSERT(running_ > 0);
    --running_;
    rowsRun_.insert(path.rowsRun.begin(), path.rowsRun.end());
    // The answers are copied, not moved, because the code below still needs them.
    if (!path.notes.empty()) report_.notes.push_back({path.answers, std::move(path.notes)});
    if (path.outcome != ExplorePath::Outcome::Choice) {
        report_.paths.push_back(std::move(path));
        return;
    }
    // Pushing to the front reverses the order, hence the countdown: {1} with 3 answers leaves
    // {1,0}, {1,1}, {1,2}.
    for (int32_t k = path.answerCount - 1; k >= 0; --k) {
        std::vector<int32_t> next = path.answers;
        next.push_back(k);
        queue_.push_front(std::move(next));
    }
}

ExploreReport AnswerSearch::TakeReport(const LoadedStory& story) {
    ExploreReport report = std::move(report_);
    // Moving leaves plain members such as `truncated` unchanged, so they are reset here.
    report_ = {};
    for (const std::string& file : story.scriptFiles)
        report.scriptFiles.push_back(file);
    // Runs finish in any order; the report lists paths by their answers.
    std::sort(report.paths.begin(), report.paths.end(),
              [](const ExplorePath& a, const ExplorePath& b) { return a.answers < b.answers; });
    for (int32_t chapter = 0; chapter < 6; ++chapter) {
        const auto& chapterRows = story.input.chapters[chapter];
        for (int32_t row = 0; row < static_cast<int32_t>(chapterRows.size()); ++row)
            if (!rowsRun_.count({chapter, row})) report.rowsNeverRun.push_back({chapter, row});
    }
    // Moved only now, since the loop above looks rows up in this set.
    report.rowsRun = std::move(rowsRun_);
    rowsRun_.clear();
    return report;
}

} // namespace tsuzuri
