#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run when an invariant of the code under test does not hold, so
// that the fuzzer keeps the input as a crash and the test suite fails on it.
#define FUZZ_CHECK(condition)                                                                          \
    do {                                                                                               \
        if (!(condition)) {                                                                            \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                              \
        }                                                                                              \
    } while (false)
