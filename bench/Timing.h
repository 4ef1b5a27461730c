#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

// How long `work` took, in milliseconds of the steady clock.
template <class Work> double Milliseconds(Work work) {
    const std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

inline double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
