// The ini functions called from several threads at once: one lock keeps every file's model whole.
#include "wemu/wemu-ini.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace
{

// Four threads each write 25 keys into one section of one ini file, reading each value back at
// once, and the main thread reads all 100 again after the joins. Key names carry the thread
// number, as in t2k7, so no two threads write the same key.
TEST(IniThreads, ConcurrentWritersAndReadersLoseNoKey)
{
  testsupport::TempFolder dir;
  const std::string file = dir / "shared.ini";
  constexpr int kThreads = 4, kKeys = 25;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; t++)
    threads.emplace_back(
        [&, t]
        {
          for (int k = 0; k < kKeys; k++)
          {
            const std::string key = std::string("t").append(std::to_string(t)).append("k").append(std::to_string(k));
            WritePrivateProfileString("s", key.c_str(), std::to_string(k).c_str(), file.c_str());
            // The default -1 lies outside the written values 0 to 24, so a missing key fails.
            EXPECT_EQ(GetPrivateProfileInt("s", key.c_str(), -1, file.c_str()), k);
          }
        });
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; t++)
    for (int k = 0; k < kKeys; k++)
    {
      const std::string key = std::string("t").append(std::to_string(t)).append("k").append(std::to_string(k));
      EXPECT_EQ(GetPrivateProfileInt("s", key.c_str(), -1, file.c_str()), k) << key;
    }
}

} // namespace
