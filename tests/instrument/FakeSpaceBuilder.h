// A stand-in for the space-table registry's builder, for tests of what the instrument does while tables are built.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "instrument/space/SpaceRegistry.h"

namespace instrumenttest
{

// Stands in for the registry's table builder for its scope (the builder found there is put back after); made after
// the instrument, whose construction installs the real one. It builds
// the keys it is given waves for into tables of one frame, fails every other key with kBuildFailure, counts what it
// was asked for and, while held, waits at half way until it is released.
class FakeBuilder
{
public:
  static constexpr const char* kBuildFailure = "need ephe/ast0/se00000.se1";

  FakeBuilder() : mPrevious(spacetables::SpaceRegistry::Instance().Builder())
  {
    // The worker may still hold a copy of the builder after this object is gone: the state is shared.
    spacetables::SpaceRegistry::Instance().SetBuilder(
        [state = mState](const spacetables::SpaceTableKey& key, const std::function<void(float)>& progress,
                         std::string& error) { return state->Build(key, progress, error); });
  }
  ~FakeBuilder()
  {
    Release();
    spacetables::SpaceRegistry::Instance().SetBuilder(mPrevious);
  }

  void Makes(const spacetables::SpaceTableKey& key, std::vector<double> wave)
  {
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->waves[key] = std::move(wave);
  }
  void Hold()
  {
    std::lock_guard<std::mutex> lock(mState->mutex);
    mState->held = true;
  }
  void Release()
  {
    {
      std::lock_guard<std::mutex> lock(mState->mutex);
      mState->held = false;
    }
    mState->released.notify_all();
  }
  // How often key was built; all builds.
  int Builds(const spacetables::SpaceTableKey& key)
  {
    std::lock_guard<std::mutex> lock(mState->mutex);
    const auto it = mState->builds.find(key);
    return it == mState->builds.end() ? 0 : it->second;
  }
  int Builds()
  {
    std::lock_guard<std::mutex> lock(mState->mutex);
    int n = 0;
    for (const auto& [key, count] : mState->builds) n += count;
    return n;
  }

private:
  struct State
  {
    std::mutex mutex;
    std::condition_variable released;
    bool held = false;
    std::map<spacetables::SpaceTableKey, std::vector<double>> waves;
    std::map<spacetables::SpaceTableKey, int> builds;

    spacetables::SharedSpaceTable Build(const spacetables::SpaceTableKey& key,
                                        const std::function<void(float)>& progress, std::string& error)
    {
      std::unique_lock<std::mutex> lock(mutex);
      ++builds[key];
      progress(0.5f);
      released.wait(lock, [this] { return !held; });
      const auto it = waves.find(key);
      if (it == waves.end())
      {
        error = kBuildFailure;
        return nullptr;
      }
      auto table = std::make_shared<spacetables::SpaceTable>();
      table->key = key;
      table->frames = 1;
      table->scale = 0.5;
      table->periodDays = 29.53;
      table->data.assign(it->second.size() + 3, 0.0);
      std::copy(it->second.begin(), it->second.end(), table->data.begin() + 1);
      spacetables::FinishSpaceTable(*table);
      return table;
    }
  };

  std::shared_ptr<State> mState = std::make_shared<State>();
  spacetables::SpaceTableBuilder mPrevious;
};

} // namespace instrumenttest
