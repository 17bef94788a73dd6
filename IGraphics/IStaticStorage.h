// StaticStorage: a locked cache of owned resources found by name and scale, shared by every graphics object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace iplugin::igraphics
{

// Entries are kept oldest first; Find returns the oldest match. The scale must match exactly (the key text
// rounds it to one decimal only to speed the search). Every graphics object is a user; when the last one goes,
// every entry is deleted, so an editor opened again decodes its images again. Each operation holds the cache's
// recursive mutex, so that a loading sequence may hold the Accessor while it calls Find and Add.
template <class T, class Deleter = std::default_delete<T>> class StaticStorage
{
public:
  // Holds the cache's lock for its scope.
  class Accessor
  {
  public:
    explicit Accessor(StaticStorage& storage) : mStorage(storage), mLock(storage.mMutex) {}
    T* Find(const char* name, double scale) { return mStorage.Find(name, scale); }
    void Add(T* data, const char* name, double scale) { mStorage.Add(data, name, scale); }
    void Remove(T* data) { mStorage.RemoveData(data); }

  private:
    StaticStorage& mStorage;
    std::lock_guard<std::recursive_mutex> mLock;
  };

  StaticStorage() = default;
  ~StaticStorage() { Clear(); }
  StaticStorage(const StaticStorage&) = delete;
  StaticStorage& operator=(const StaticStorage&) = delete;

  T* Find(const char* name, double scale)
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const std::string n = name ? name : "";
    const size_t hash = Hash(n, scale);
    for (const auto& e : mEntries)
      if (e->hash == hash && e->scale == scale && e->name == n) return e->data.get();
    return nullptr;
  }

  // Takes ownership of data; a second entry under the same name and scale is kept after the first.
  void Add(T* data, const char* name, double scale)
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    const std::string n = name ? name : "";
    mEntries.push_back(std::make_unique<DataKey>(DataKey{Hash(n, scale), n, scale, std::unique_ptr<T, Deleter>(data)}));
  }

  // Deletes the first entry holding data; nothing when none does.
  void RemoveData(T* data)
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it)
      if ((*it)->data.get() == data)
      {
        mEntries.erase(it);
        return;
      }
  }

  void AddUser()
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    ++mUseCount;
  }

  // The last user empties the cache.
  void DropUser()
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (--mUseCount <= 0)
    {
      mUseCount = 0;
      Clear();
    }
  }

  int UseCount()
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return mUseCount;
  }
  int Size()
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    return static_cast<int>(mEntries.size());
  }

  // The text the hash is made from: knob.png at scale 2 gives "knob.png-2.0x".
  static std::string KeyText(const std::string& name, double scale)
  {
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, "-%.1fx", scale);
    return name + suffix;
  }

private:
  struct DataKey
  {
    size_t hash;
    std::string name;
    double scale;
    std::unique_ptr<T, Deleter> data;
  };

  static size_t Hash(const std::string& name, double scale) { return std::hash<std::string>()(KeyText(name, scale)); }

  // The last entry goes first.
  void Clear()
  {
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    while (!mEntries.empty()) mEntries.pop_back();
  }

  int mUseCount = 0;
  std::recursive_mutex mMutex;
  std::vector<std::unique_ptr<DataKey>> mEntries;
};

} // namespace iplugin::igraphics
