// Model reading speed: RMDL_Read against one bulk read of the same bytes
// into a buffer that is already there, and how RMDL_Read grows with size.
// Files live in /dev/shm, so both sides measure the same thing: copying the
// file's bytes into memory. BM_FreshBulkRead allocates its buffer each time,
// as RMDL_Read must, to show what fresh memory costs on this machine.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "rmdl/rmdl.h"

namespace {

std::string modelFile(int64_t vertices)
{
    const std::string path = "/dev/shm/skyhop-bench-" + std::to_string(vertices) + ".rmdl";
    if (FILE* f = fopen(path.c_str(), "rb")) {
        fclose(f);
        return path;
    }
    std::vector<Vertex> data(static_cast<size_t>(vertices));
    for (size_t i = 0; i < data.size(); ++i) {
        const float x = static_cast<float>(i);
        data[i] = Vertex{{x, x + 1, x + 2}, {0, 0, 1}, {x, -x}};
    }
    Mesh mesh{static_cast<uint32_t>(vertices), data.data()};
    if (RMDL_Write(&mesh, path.c_str()) != 0) abort();
    return path;
}

void BM_RMDL_Read(benchmark::State& state)
{
    const std::string path = modelFile(state.range(0));
    for (auto _ : state) {
        Mesh mesh;
        if (RMDL_Read(&mesh, path.c_str()) != 0) abort();
        benchmark::DoNotOptimize(mesh.vertices);
        RMDL_Free_Mesh(&mesh);
    }
    state.SetBytesProcessed(state.iterations() * (rmdlHeaderSize + state.range(0) * int64_t(sizeof(Vertex))));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RMDL_Read)->RangeMultiplier(10)->Range(10000, 10000000)->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The same file in one fread into a buffer allocated beforehand.
void BM_BulkRead(benchmark::State& state)
{
    const std::string path = modelFile(state.range(0));
    const size_t bytes = rmdlHeaderSize + static_cast<size_t>(state.range(0)) * sizeof(Vertex);
    std::vector<char> ready(bytes);
    for (auto _ : state) {
        FILE* f = fopen(path.c_str(), "rb");
        if (!f || fread(ready.data(), 1, bytes, f) != bytes) abort();
        fclose(f);
        benchmark::DoNotOptimize(ready.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_BulkRead)->RangeMultiplier(10)->Range(10000, 10000000)->Unit(benchmark::kMillisecond);

void BM_FreshBulkRead(benchmark::State& state)
{
    const std::string path = modelFile(state.range(0));
    const size_t bytes = rmdlHeaderSize + static_cast<size_t>(state.range(0)) * sizeof(Vertex);
    for (auto _ : state) {
        char* fresh = static_cast<char*>(malloc(bytes));
        FILE* f = fopen(path.c_str(), "rb");
        if (!fresh || !f || fread(fresh, 1, bytes, f) != bytes) abort();
        fclose(f);
        benchmark::DoNotOptimize(fresh);
        free(fresh);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
}
BENCHMARK(BM_FreshBulkRead)->RangeMultiplier(10)->Range(10000, 10000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
