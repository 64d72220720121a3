// Cost of the preferences store on the real file system: durable single writes, a save point's
// group of 13 writes, and reads. The store file lives under $TMPDIR (default /tmp); point TMPDIR
// at the device you care about, since the writes cost what its fsync costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/platform/Md5.h"
#include "engine/scene/Log.h"
#include "engine/store/PreferencesStore.h"

namespace {

using eng::PreferencesStore;

// A fresh store file in its own temporary folder, removed afterwards.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern = (std::filesystem::temp_directory_path() / "prefs-bench-XXXXXX").string();
    if (mkdtemp(pattern.data())) folder_ = pattern;
    log_.SetEcho(false);
    store_ = PreferencesStore::Open(folder_ + "/prefs.sqlite", log_);
  }
  ~BenchStore() {
    store_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  PreferencesStore& operator*() { return *store_; }
  PreferencesStore* operator->() { return store_.get(); }

 private:
  std::string folder_;
  eng::Log log_;
  std::unique_ptr<PreferencesStore> store_;
};

void BM_SetIntDurable(benchmark::State& state) {
  BenchStore store;
  int value = 0;
  for (auto _ : state) store->SetInt("SystemCounter", ++value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetIntDurable)->UseRealTime();

// What a save point of the game writes: the ten theme flags, best score, total, then the digest.
void BM_GroupCommit13Keys(benchmark::State& state) {
  BenchStore store;
  const std::string digest = eng::Md5Hex("salt");
  int value = 0;
  for (auto _ : state) {
    ++value;
    auto group = store->BeginGroup();
    for (int theme = 0; theme < 10; ++theme) store->SetInt("LevelID_" + std::to_string(theme), value);
    store->SetInt("BestScore", value);
    store->SetInt("ScoreTotal", value);
    store->SetText("Hash", digest);
    benchmark::DoNotOptimize(group.Commit());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GroupCommit13Keys)->UseRealTime();

void BM_GetInt(benchmark::State& state) {
  BenchStore store;
  for (int theme = 0; theme < 10; ++theme) store->SetInt("LevelID_" + std::to_string(theme), theme);
  store->SetInt("BestScore", 57);
  int sum = 0;
  for (auto _ : state) benchmark::DoNotOptimize(sum += store->GetInt("BestScore"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetInt);

}  // namespace

BENCHMARK_MAIN();
