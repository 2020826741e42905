// SPDX-License-Identifier: MIT
// The core's own sin, cos and atan2 against the C library's, over the aims a
// virus can take across the window (a fixed sample of them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "core/trig.h"

namespace {

// Each aim holds a target offset and the C library's atan2 of it; the angle is the input for the
// sin and cos runs.
struct Aim {
    double dy, dx, angle;
};

const std::vector<Aim>& aims() {
    // Built once on first use. The grid has 178 dx values by 177 dy values, giving 31,506 aims.
    static const std::vector<Aim> sample = [] {
        std::vector<Aim> out;
        for (int dx = -620; dx <= 620; dx += 7) {
            for (int dy = -440; dy <= 440; dy += 5) {
                if (dx != 0 || dy != 0) {
                    out.push_back({double(dy), double(dx), std::atan2(double(dy), double(dx))});
                }
            }
        }
        return out;
    }();
    return sample;
}

// The function is a template argument, so each run calls one fixed function. DoNotOptimize keeps
// every result.
template <double (*F)(double, double)>
void atan2Bench(benchmark::State& state) {
    const std::vector<Aim>& sample = aims();
    for (auto _ : state) {
        for (const Aim& aim : sample) {
            benchmark::DoNotOptimize(F(aim.dy, aim.dx));
        }
    }
    // Items are calls, so the reported rate is calls per second.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sample.size()));
}

template <double (*F)(double)>
void angleBench(benchmark::State& state) {
    const std::vector<Aim>& sample = aims();
    for (auto _ : state) {
        for (const Aim& aim : sample) {
            benchmark::DoNotOptimize(F(aim.angle));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(sample.size()));
}

// Plain wrappers give a single address of the pointer type the templates take, which the
// overloaded std functions do not.
double libAtan2(double y, double x) { return std::atan2(y, x); }
double libSin(double a) { return std::sin(a); }
double libCos(double a) { return std::cos(a); }

// Paired names put each portable function beside its library counterpart.
BENCHMARK(atan2Bench<portableAtan2>)->Name("atan2/portable");
BENCHMARK(atan2Bench<libAtan2>)->Name("atan2/libm");
BENCHMARK(angleBench<portableSin>)->Name("sin/portable");
BENCHMARK(angleBench<libSin>)->Name("sin/libm");
BENCHMARK(angleBench<portableCos>)->Name("cos/portable");
BENCHMARK(angleBench<libCos>)->Name("cos/libm");

}  // namespace

BENCHMARK_MAIN();
