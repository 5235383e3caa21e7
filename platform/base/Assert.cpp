/*
 * Reports a broken invariant on standard error and aborts, flushing standard output first because
 * abort need not.
 */
#include "platform/base/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace tsuzuri {

void AssertionFailed(const char* condition, const char* file, int line) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s:%d: internal error: %s does not hold\n", file, line, condition);
    std::abort();
}

} // namespace tsuzuri
