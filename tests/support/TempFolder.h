// Test helpers: a temporary folder removed with its contents, and whole-file reads and writes.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport
{

class TempFolder
{
public:
  TempFolder()
  {
    // mkdtemp writes the folder's real name over the X's, so it needs a writable string; mPath
    // stays empty when it fails.
    std::string pattern = (std::filesystem::temp_directory_path() / "ardelon4-test-XXXXXX").string();
    if (mkdtemp(pattern.data())) mPath = pattern;
  }
  ~TempFolder()
  {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& Path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }

private:
  std::string mPath;
};

// A file that cannot be opened gives "", just as an empty one does.
inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteFile(const std::string& path, const std::string& text)
{
  // The unnamed stream closes within this statement, so its buffer is flushed before the function
  // returns.
  std::ofstream(path, std::ios::binary) << text;
}

inline bool CreateParentFolders(const std::string& path)
{
  std::error_code error;
  // The return value is also false when the folders already exist, so only the error code tells
  // failure.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
  return !error;
}

} // namespace testsupport
