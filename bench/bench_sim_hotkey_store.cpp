// Queries of the simulated desktop's shared hotkey store when its file has grown large (a damaged
// or padded file): each query should cost a look at the file's identity, not a read of it.
#include "platform/sim/SymbolicHotKeyStore.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using trevlin::sim::SymbolicHotKeyStore;

// A store folder with a file of `megabytes` MB, removed afterwards.
struct Store {
    fs::path folder;

    explicit Store(long megabytes) {
        std::string pattern = (fs::temp_directory_path() / "trevlin-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder = pattern;
        std::ofstream out(folder / SymbolicHotKeyStore::fileName, std::ios::binary);
        out << R"({"disabled":[1,2,6],"padding":")"
            << std::string(static_cast<std::size_t>(megabytes) << 20, 'x') << R"("})";
        out.close();
        // Let the file's time stamps settle, as for a file left there by an earlier run.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ~Store() {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

void BM_QueryLargeStore(benchmark::State& state) {
    Store store(state.range(0));
    SymbolicHotKeyStore hotKeys(store.folder);
    benchmark::DoNotOptimize(hotKeys.isEnabled(1)); // the first query reads the file
    for (auto _ : state)
        benchmark::DoNotOptimize(hotKeys.isEnabled(1));
}
BENCHMARK(BM_QueryLargeStore)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace
