// What a traced operation costs. With logging off (normal use) a scope and a write inside it
// must cost about as much as the empty loop; with logging on, every record is a file append.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "foundation/trace/trace_log.h"

namespace {

void EmptyLoop(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(++n);
}
BENCHMARK(EmptyLoop);

void ScopeWhileOff(benchmark::State& state) {
    vqr::SetTraceEnabled(false);
    for (auto _ : state) {
        vqr::TraceScope scope("CDetail::OnTimer");
        benchmark::DoNotOptimize(&scope);
    }
}
BENCHMARK(ScopeWhileOff);

void ScopeAndWriteWhileOff(benchmark::State& state) {
    vqr::SetTraceEnabled(false);
    for (auto _ : state) {
        vqr::TraceScope scope("CDetail::OnTimer");
        vqr::TraceWrite(scope, "status %d\n", 16);
        benchmark::DoNotOptimize(&scope);
    }
}
BENCHMARK(ScopeAndWriteWhileOff);

// For scale: one record on disk per iteration, in a private root.
void WriteWhileOn(benchmark::State& state) {
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("vqr-trace-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root);
    ::setenv("VQR_ROOT", root.c_str(), 1);
    vqr::SetTraceEnabled(true);
    {
        vqr::TraceScope scope("CDetail::OnTimer");
        for (auto _ : state) vqr::TraceWrite(scope, "status %d\n", 16);
    }
    vqr::SetTraceEnabled(false);
    std::filesystem::remove_all(root);
}
BENCHMARK(WriteWhileOn);

}  // namespace

BENCHMARK_MAIN();
