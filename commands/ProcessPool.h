// Runs functions in processes of their own, forked from this one, and hands
// back the text each returned. A run sees this process as it was when it
// started and changes nothing in it: class-wide state (the story's) stays
// one copy a process. The only place of the program that forks.
#pragma once

#include "platform/base/Result.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tsuzuri {

class ProcessPool {
public:
    ProcessPool() = default;
    // Stops and reaps the runs still going.
    ~ProcessPool();
    ProcessPool(const ProcessPool&) = delete;
    ProcessPool& operator=(const ProcessPool&) = delete;

    // Starts a process that runs `work` and sends back what it returns; the
    // number names the run in Wait's answer. A process that cannot be made
    // is an error.
    Result<size_t> Start(const std::function<std::string()>& work);

    struct Ended {
        size_t run;
        std::string output; // all the run sent; empty or cut when it crashed
    };
    // Waits up to `timeout` for the runs to send; returns those that ended.
    std::vector<Ended> Wait(std::chrono::milliseconds timeout);

    size_t running() const { return workers_.size(); }

    // The processors this process may run on (its affinity, as `taskset`
    // or a container sets it), at least 1: how many runs keep them busy.
    static size_t UsableProcessors();

private:
    struct Worker {
        size_t run;
        pid_t pid;
        int fd; // the read end of the run's pipe
        std::string output;
    };
    std::vector<Worker> workers_;
    size_t started_ = 0;
};

} // namespace tsuzuri
