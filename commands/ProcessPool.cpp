/*
 * Each run is a forked child that writes its text into a pipe and exits, while the parent keeps
 * the read end in `workers_`. Start adds an entry. Wait gathers output piece by piece and drops
 * the entry once its pipe ends, so callers repeat Wait until `running()` is 0. The destructor
 * kills what remains.
 */
#include "commands/ProcessPool.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <thread>

#include <poll.h>
#if defined(__linux__)
#include <sched.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

namespace tsuzuri {

namespace {

void writeAll(int fd, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += static_cast<size_t>(n);
    }
}

void reap(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

size_t ProcessPool::UsableProcessors() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
#endif
    // `hardware_concurrency` may return 0 when the count is unknown; the result still stays at
    // least 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

ProcessPool::~ProcessPool() {
    for (const Worker& worker : workers_) {
        // Killed first, since `waitpid` would otherwise block until the run finished by itself.
        kill(worker.pid, SIGKILL);
        reap(worker.pid);
        close(worker.fd);
    }
}

Result<size_t> ProcessPool::Start(const std::function<std::string()>& work) {
    // What this process has buffered is not written twice, once by the run.
    std::fflush(stdout);
    std::fflush(stderr);
    int fds[2];
    if (pipe(fds) != 0) return Fail(std::string("cannot make a pipe: ") + std::strerror(errno));
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // The run ends here whatever happens: it never returns into the
        // caller's code, and leaves this process's buffers and exit handlers
        // to the process that forked it.
        try {
            writeAll(fds[1], work());
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    // Saved before `close`, which may overwrite `errno`.
    const int error = errno;
    // While the parent held this write end, its read end would never report the end of the output.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return Fail(std::string("cannot start a process: ") + std::strerror(error));
    }
    workers_.push_back({started_, pid, fds[0], {}});
    return started_++;
}

std::vector<ProcessPool::Ended> ProcessPool::Wait(std::chrono::milliseconds timeout) {
    std::vector<Ended> ended;
    if (workers_.empty()) return ended;
    std::vector<pollfd> polls;
    for (const Worker& worker : workers_)
        polls.push_back({worker.fd, POLLIN, 0});
    poll(polls.data(), polls.size(), static_cast<int>(timeout.count()));
    // Backwards, so that `polls[i]` keeps matching `workers_[i]`: erasing 1 of 0, 1, 2 shifts only
    // 2, already handled.
    for (size_t i = workers_.size(); i-- > 0;) {
        if (!(polls[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        Worker& worker = workers_[i];
        char buffer[65536];
        // One read a call: 150000 bytes need at least three, then one returning 0.
        ssize_t n = read(worker.fd, buffer, sizeof buffer);
        if (n > 0) {
            worker.output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The end of the pipe: the run has sent all it will.
        reap(worker.pid);
        close(worker.fd);
        ended.push_back({worker.run, std::move(worker.output)});
        workers_.erase(workers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return ended;
}

} // namespace tsuzuri
