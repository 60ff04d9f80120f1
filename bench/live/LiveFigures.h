#pragma once
// The figures of a live resize from its samples (or frames): how many showed the layout of
// the window's size in them, the longest run that did not, and for each size the window
// reached, how long it took until the screen showed that size's layout.
//
// Plain C++20, no header of any platform: the X11 sampler and the Wayland one share it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "shared/Expectations.h"

struct Sample {
    std::chrono::steady_clock::time_point Time;
    int Round = 0;  // one drag out and back; a size reached again in the next drag is reached anew
    expectations::ClientSize Size;
    bool Drawn = false;      // the layout of Size, and nothing unpainted
    bool Unpainted = false;  // a pixel no drawn form has in the margins or the memo's far corner
};

inline double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

inline double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// Two lines for bench/live-resize's table: `live NAME key=value...`, and `delays NAME ...`
// with each drawn size's time to its layout in ms, so that runs can be pooled.
inline std::string Report(const std::string& name, const std::vector<Sample>& samples) {
    std::size_t bad = 0, unpainted = 0, sizes = 0, drawnSizes = 0;
    double longest = 0;
    std::vector<double> delays;
    const Sample* runStart = nullptr;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        const bool newRound = i == 0 || samples[i - 1].Round != s.Round;
        if (newRound && runStart) {
            longest = std::max(longest, Ms(samples[i - 1].Time - runStart->Time));
            runStart = nullptr;
        }
        if (!s.Drawn) {
            ++bad;
            if (s.Unpainted) ++unpainted;
            if (!runStart) runStart = &s;
        } else if (runStart) {
            longest = std::max(longest, Ms(s.Time - runStart->Time));
            runStart = nullptr;
        }
        // A size the drag reached: from between the last sample of the size before and the
        // first of this one, to between the last sample of it that did not show its layout
        // and the first that did (both halfway, as either moment lies anywhere between the
        // two samples). A size drawn in its first sample counts from its reaching to that
        // sample. The size a drag starts from was drawn before it.
        if (newRound || samples[i - 1].Size == s.Size) continue;
        ++sizes;
        const auto reached = samples[i - 1].Time + (s.Time - samples[i - 1].Time) / 2;
        for (std::size_t j = i; j < samples.size() && samples[j].Round == s.Round && samples[j].Size == s.Size; ++j)
            if (samples[j].Drawn) {
                ++drawnSizes;
                const auto drawn = j == i ? s.Time : samples[j - 1].Time + (samples[j].Time - samples[j - 1].Time) / 2;
                delays.push_back(Ms(drawn - reached));
                break;
            }
    }
    if (runStart) longest = std::max(longest, Ms(samples.back().Time - runStart->Time));
    double span = 0;
    std::size_t gaps = 0;
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (samples[i].Round == samples[i - 1].Round) {
            span += Ms(samples[i].Time - samples[i - 1].Time);
            ++gaps;
        }
    std::string all = "delays " + name;
    char value[32];
    for (const double d : delays) {
        std::snprintf(value, sizeof value, " %.3f", d);
        all += value;
    }
    char line[512];
    std::snprintf(line, sizeof line,
                  "live %s samples=%zu period_ms=%.3f bad=%zu unpainted=%zu longest_ms=%.1f sizes=%zu drawn_sizes=%zu "
                  "median_ms=%.2f p95_ms=%.2f max_ms=%.2f",
                  name.c_str(), samples.size(), gaps ? span / static_cast<double>(gaps) : 0.0, bad, unpainted, longest, sizes,
                  drawnSizes, Quantile(delays, 0.5), Quantile(delays, 0.95),
                  delays.empty() ? -1.0 : *std::max_element(delays.begin(), delays.end()));
    return std::string(line) + "\n" + all;
}
