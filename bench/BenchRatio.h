#pragma once
// Benchmarks report ratios against a baseline measured in the same run, so
// the figures mean the same on any machine.
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

// Median wall time in milliseconds of `runs` runs of fn.
inline double medianMs(const std::function<void()> &fn, int runs = 5)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        fn();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

inline void printRatio(const char *what, double ms, double baselineMs)
{
    std::printf("%-48s %10.2f ms   ratio to baseline %8.2f\n", what, ms, baselineMs > 0 ? ms / baselineMs : 0.0);
}
