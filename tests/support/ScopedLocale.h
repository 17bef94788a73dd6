// Test helper: one locale category switched to a language's UTF-8 locale for a scope, compiled into a temporary
// folder when the machine has not installed it, and put back afterwards.
#pragma once

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/TempFolder.h"

namespace testsupport
{

class ScopedLocale
{
public:
  // language as "tr_TR"; category as LC_CTYPE or LC_NUMERIC.
  ScopedLocale(int category, const std::string& language) : mCategory(category)
  {
    mOld = std::setlocale(category, nullptr);
    const std::string name = language + ".UTF-8";
    if (std::setlocale(category, name.c_str())) return;
    mCompiled.emplace();
    const std::string cmd = "localedef -i " + language + " -f UTF-8 '" + (*mCompiled / name) + "' >/dev/null 2>&1";
    if (mCompiled->Path().empty() || std::system(cmd.c_str()) != 0) return;
    setenv("LOCPATH", mCompiled->Path().c_str(), 1);
    std::setlocale(category, name.c_str());
  }
  ~ScopedLocale()
  {
    std::setlocale(mCategory, mOld.c_str());
    if (mCompiled) unsetenv("LOCPATH");
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

  // False when neither an installed nor a compiled locale could be had: the category stays as it was.
  bool Taken() const { return std::string(std::setlocale(mCategory, nullptr)) != mOld; }

private:
  int mCategory;
  std::string mOld;
  std::optional<TempFolder> mCompiled;
};

} // namespace testsupport
