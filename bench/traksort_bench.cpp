// Reading, ordering and writing at growing sizes, for random keys and for
// the shapes of ties that make equal keys move the most.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "script.h"
#include "snippet.h"
#include "snippetgen.h"
#include "waypoints.h"

namespace {

const char* const kKinds[] = {"random", "twokeys", "sqrt"};

std::FILE* filewith(const std::string& bytes) {
  std::FILE* fp = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  return fp;
}

std::vector<WP> tableof(const std::string& snippet) {
  std::FILE* in = filewith(snippet);
  std::rewind(in);
  std::FILE* out = std::tmpfile();
  DosReader reader(in);
  DosWriter writer(out);
  std::vector<WP> wp;
  readsnippet(reader, &writer, wp, nullptr);
  std::fclose(in);
  std::fclose(out);
  return wp;
}

void BM_Read(benchmark::State& state) {
  std::string snippet = makesnippet(state.range(0), kKinds[state.range(1)]);
  std::FILE* in = filewith(snippet);
  std::FILE* out = std::tmpfile();
  for (auto _ : state) {
    std::rewind(in);
    DosReader reader(in);
    DosWriter writer(out);
    std::vector<WP> wp;
    readsnippet(reader, &writer, wp, nullptr);
    benchmark::DoNotOptimize(wp.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::fclose(in);
  std::fclose(out);
}

// The read pass with the careful reading of every line, as the tool runs it;
// against BM_Read, the cost of the careful reading. "plain" is the share of
// statements that its one-pass check took (the rest are diagnosed in full).
void BM_ReadWarned(benchmark::State& state) {
  std::string snippet = makesnippet(state.range(0), kKinds[state.range(1)]);
  std::FILE* in = filewith(snippet);
  std::FILE* out = std::tmpfile();
  std::uint64_t plain = 0;
  for (auto _ : state) {
    std::rewind(in);
    DosReader reader(in);
    DosWriter writer(out);
    std::vector<WP> wp;
    Lint lint;
    readsnippet(reader, &writer, wp, &lint);
    benchmark::DoNotOptimize(wp.data());
    if (warningcount(lint) != 0) state.SkipWithError("warnings on a regular snippet");
    plain = lint.found.plainlines;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["plain"] = static_cast<double>(plain) / static_cast<double>(state.range(0));
  std::fclose(in);
  std::fclose(out);
}

// The ordering as the tool runs it: the order only, no record moved.
void BM_Order(benchmark::State& state) {
  const std::vector<WP> wp = tableof(makesnippet(state.range(0), kKinds[state.range(1)]));
  for (auto _ : state) {
    std::vector<std::uint32_t> order = orderpoints(wp.data(), wp.size());
    benchmark::DoNotOptimize(order.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The ordering with the records moved into place, as the tests see it.
void BM_Sort(benchmark::State& state) {
  const std::vector<WP> table = tableof(makesnippet(state.range(0), kKinds[state.range(1)]));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<WP> wp = table;
    state.ResumeTiming();
    sortpoints(wp.data(), wp.size());
    benchmark::DoNotOptimize(wp.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The writer as the tool runs it: the records gathered through the order.
void BM_Write(benchmark::State& state) {
  std::vector<WP> wp = tableof(makesnippet(state.range(0), kKinds[state.range(1)]));
  const std::vector<std::uint32_t> order = orderpoints(wp.data(), wp.size());
  std::FILE* out = std::fopen("/dev/null", "wb");
  DosWriter writer(out);
  for (auto _ : state) {
    writepoints(writer, wp.data(), order.data(), order.size(), 1);
    flushtext(writer);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::fclose(out);
}

// The same on one thread.
void BM_WriteOneThread(benchmark::State& state) {
  std::vector<WP> wp = tableof(makesnippet(state.range(0), kKinds[state.range(1)]));
  const std::vector<std::uint32_t> order = orderpoints(wp.data(), wp.size());
  std::FILE* out = std::fopen("/dev/null", "wb");
  DosWriter writer(out);
  for (auto _ : state) {
    writepoints(writer, wp.data(), order.data(), order.size(), 1, WriteSplit{1, 4096});
    flushtext(writer);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::fclose(out);
}

// Finding the blocks of a whole script, on this thread and with the read's
// split (real time: its workers do the work).
void BM_FindBlocks(benchmark::State& state) {
  const std::string script = makesnippet(state.range(0), kKinds[state.range(1)]);
  const ReadSplit split = state.range(2) != 0 ? readsplit() : ReadSplit{};
  for (auto _ : state) benchmark::DoNotOptimize(findblocks(script, split).size());
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void sizes(benchmark::internal::Benchmark* b) {
  for (long n : {256L, 10000L, 100000L, 1000000L}) {
    for (long kind = 0; kind < 3; ++kind) b->Args({n, kind});
  }
  b->ArgNames({"n", "kind"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Read)->Apply(sizes);
BENCHMARK(BM_ReadWarned)->Apply(sizes);
BENCHMARK(BM_Order)->Apply(sizes);
BENCHMARK(BM_Sort)->Apply(sizes);
BENCHMARK(BM_Write)->Apply(sizes)->UseRealTime();  // its threads do the work
BENCHMARK(BM_WriteOneThread)->Apply(sizes);
BENCHMARK(BM_FindBlocks)
    ->Args({1000000, 0, 0})
    ->Args({1000000, 0, 1})
    ->ArgNames({"n", "kind", "shared"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
