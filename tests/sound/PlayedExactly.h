#pragma once

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// The disk driver writes what the device played, with silence wherever it had nothing to play
// (paused, idle, or waiting for a refill between two blocks). Checks that each of `sounds` in
// turn, cut into blocks, appears in order and complete, with nothing but silence around and
// between them.
inline ::testing::AssertionResult PlayedExactly(const std::string& output,
                                                const std::vector<std::string>& sounds, std::size_t block,
                                                char silence) {
    const auto silent = [&](std::size_t from, std::size_t to) {
        return std::all_of(output.begin() + static_cast<long>(from), output.begin() + static_cast<long>(to),
                           [&](char c) { return c == silence; });
    };
    std::size_t position = 0;
    for (std::size_t sound = 0; sound < sounds.size(); ++sound) {
        const std::string& samples = sounds[sound];
        for (std::size_t start = 0; start < samples.size(); start += block) {
            const std::string piece = samples.substr(start, block);
            const auto found = std::search(output.begin() + static_cast<long>(position), output.end(),
                                           piece.begin(), piece.end());
            if (found == output.end())
                return ::testing::AssertionFailure()
                       << "the block at " << start << " of sound " << sound << " was not played";
            const auto at = static_cast<std::size_t>(found - output.begin());
            if (!silent(position, at))
                return ::testing::AssertionFailure()
                       << "other sound before the block at " << start << " of sound " << sound;
            position = at + piece.size();
        }
    }
    if (!silent(position, output.size()))
        return ::testing::AssertionFailure() << "other sound after the end";
    return ::testing::AssertionSuccess();
}
