#pragma once
// Benchmarks report ratios against a baseline measured in the same run, so
// the figures mean the same on any machine.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

// The calling thread's CPU time in milliseconds: on a busy machine the wall
// time also holds the other programs' turns on the core, which swamps the
// ratios; the page faults and the work of the thread itself stay in.
inline double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Median CPU time of this thread in milliseconds of `runs` runs of fn.
inline double medianMs(const std::function<void()> &fn, int runs = 5)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = threadCpuMs();
        fn();
        times.push_back(threadCpuMs() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void printRatio(const char *what, double ms, double baselineMs)
{
    std::printf("%-48s %10.2f ms   ratio to baseline %8.2f\n", what, ms, baselineMs > 0 ? ms / baselineMs : 0.0);
}
