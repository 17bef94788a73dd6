// KIT_DirScan: a small iterator over the entries of one folder, with the entry's kind resolved through links.
#pragma once

#include "KIT/KIT_String.h"

// Usage:
//   KIT_DirScan scan;
//   for (int r = scan.First("/some/folder"); r == 0; r = scan.Next())
//     use(scan.GetCurrentFN(), scan.GetCurrentIsDirectory());
//
// Entries come in the order the file system gives them, "." and ".." included. Paths are bytes, joined with
// "/". A path longer than kMaxPathLen bytes is beyond what the scanner forms: such entries read as no folder and
// GetCurrentFullFN reports them. Destroying the scanner closes the folder. Not thread-safe.
class KIT_DirScan
{
public:
  // Longest full path the scanner forms, bytes without the terminating NUL.
  static constexpr int kMaxPathLen = 2047;

  // What GetCurrentIsDirectory answers.
  enum EKind
  {
    kNotFolder = 0,
    kFolder = 1,
    kLinkToFolder = 2,
    kLinkToAncestor = 4, // a link to the scanned folder or one of its ancestors: descending would loop
  };

  KIT_DirScan() = default;
  ~KIT_DirScan() { Close(); }
  KIT_DirScan(const KIT_DirScan&) = delete;
  KIT_DirScan& operator=(const KIT_DirScan&) = delete;

  // Opens path (a trailing "/" or "\\" is dropped) at its first entry: 0; 1 when it cannot be opened or is
  // empty; -1 for a null or empty path.
  int First(const char* path);
  // The next entry: 0; 1 when there is none.
  int Next();
  // The current entry's name; "" without one.
  const char* GetCurrentFN() const;
  // An EKind for the current entry; kNotFolder without one.
  int GetCurrentIsDirectory() const;
  // out = base path + "/" + name; false (out still set, cut) when that is longer than kMaxPathLen.
  bool GetCurrentFullFN(KIT_String& out) const;
  // The scanned folder without its trailing separator ("" for the root).
  const char* GetBasePath() const { return mBasePath.Get(); }

private:
  void Close();

  void* mDirHandle = nullptr;   // DIR*
  const void* mEntry = nullptr; // const dirent*
  KIT_String mBasePath;
  KIT_String mRealBasePath; // mBasePath with links resolved, for the ancestor test
};
