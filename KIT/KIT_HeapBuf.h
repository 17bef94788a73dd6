// KIT_HeapBuf: a growable heap byte buffer that grows by a granularity and shrinks only on request.
#pragma once

// Owns one malloc'd block. The used size may be smaller than the allocation; growth is by at least half the
// new size (or the granularity), so repeated appends are amortised. Large-granularity buffers (4096 and up)
// keep their allocation 96 bytes below a 4096-byte boundary to leave the allocator room for its header.
//
// Never throws: when memory runs out, Resize leaves the old contents and size in place, so callers compare
// GetSize() with what they asked for before writing. Not thread-safe; one owner at a time.
class KIT_HeapBuf
{
public:
  explicit KIT_HeapBuf(int granularity = 4096) : mGranul(granularity > 0 ? granularity : 1) {}
  ~KIT_HeapBuf();

  // Copies duplicate the used bytes; a copy that cannot allocate is left empty.
  KIT_HeapBuf(const KIT_HeapBuf& other);
  KIT_HeapBuf& operator=(const KIT_HeapBuf& other);
  KIT_HeapBuf(KIT_HeapBuf&& other) noexcept;
  KIT_HeapBuf& operator=(KIT_HeapBuf&& other) noexcept;

  // Sets the used size to newSize bytes (negative counts as 0) and returns the data, null for size 0.
  // With resizeDown the allocation is given back when it would fall below half or by more than four granules.
  void* Resize(int newSize, bool resizeDown = true);

  void* Get() const { return mSize > 0 ? mBuf : nullptr; }
  int GetSize() const { return mSize; }
  int GetAlloc() const { return mAlloc; }
  int GetGranularity() const { return mGranul; }

private:
  void CopyFrom(const KIT_HeapBuf& other);
  void Release();

  void* mBuf = nullptr;
  int mAlloc = 0;
  int mSize = 0;
  int mGranul;
};
