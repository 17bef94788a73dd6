// Tests of the heap buffer's growth and shrinking, the typed buffer, the pointer list and the recursive mutex.
#include "KIT/KIT_HeapBuf.h"
#include "KIT/KIT_Mutex.h"
#include "KIT/KIT_PtrList.h"
#include "KIT/KIT_TypedBuf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <thread>
#include <vector>

namespace
{

struct GrowthCase
{
  int granularity;
  int fromSize;
  int toSize;
  int expectedAlloc;
};

TEST(HeapBuf, GrowsByHalfTheSizeOrTheGranularity)
{
  // Expected allocations worked out by hand: small granularities add max(granularity, size / 2); large ones
  // round up to 96 bytes below a 4096-byte boundary, over-allocating at most 4 MiB.
  const GrowthCase cases[] = {
      {128, 0, 10, 138}, {128, 10, 300, 450}, {4096, 0, 1, 4000}, {4096, 0, 5000, 8096}, {4096, 0, 20000000, 24190880},
  };
  for (const GrowthCase& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "granularity " << c.granularity << ", " << c.fromSize << " -> " << c.toSize);
    KIT_HeapBuf buf(c.granularity);
    buf.Resize(c.fromSize);
    EXPECT_NE(buf.Resize(c.toSize), nullptr);
    EXPECT_EQ(buf.GetSize(), c.toSize);
    EXPECT_EQ(buf.GetAlloc(), c.expectedAlloc);
  }
}

TEST(HeapBuf, KeepsContentAcrossGrowthAndShrinking)
{
  KIT_HeapBuf buf(128);
  char* p = static_cast<char*>(buf.Resize(100));
  for (int i = 0; i < 100; ++i) p[i] = (char)i;

  p = static_cast<char*>(buf.Resize(3000));
  ASSERT_EQ(buf.GetAlloc(), 4500);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(p[i], (char)i);

  // Without resizeDown the allocation stays; with it, falling below half gives the memory back.
  buf.Resize(50, false);
  EXPECT_EQ(buf.GetAlloc(), 4500);
  buf.Resize(3000);
  p = static_cast<char*>(buf.Resize(50, true));
  EXPECT_EQ(buf.GetAlloc(), 50 + 128);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(p[i], (char)i);
}

TEST(HeapBuf, ZeroAndNegativeSizes)
{
  KIT_HeapBuf buf(128);
  buf.Resize(10);
  EXPECT_EQ(buf.Resize(0, false), nullptr);
  EXPECT_EQ(buf.GetSize(), 0);
  EXPECT_EQ(buf.GetAlloc(), 138);

  buf.Resize(10);
  EXPECT_EQ(buf.Resize(-5, true), nullptr);
  EXPECT_EQ(buf.GetSize(), 0);
  EXPECT_EQ(buf.GetAlloc(), 0);
}

TEST(HeapBuf, RefusesAnAllocationBeyondIntRange)
{
  for (int granularity : {128, 4096})
  {
    KIT_HeapBuf buf(granularity);
    void* data = buf.Resize(16);
    memset(data, 7, 16);
    EXPECT_EQ(buf.Resize(INT_MAX), data);
    EXPECT_EQ(buf.GetSize(), 16);
    EXPECT_EQ(static_cast<char*>(buf.Get())[15], 7);
  }
}

TEST(HeapBuf, CopiesAreIndependent)
{
  KIT_HeapBuf a(128);
  memcpy(a.Resize(4), "abcd", 4);
  KIT_HeapBuf b(a);
  static_cast<char*>(a.Get())[0] = 'x';
  ASSERT_EQ(b.GetSize(), 4);
  EXPECT_EQ(memcmp(b.Get(), "abcd", 4), 0);

  KIT_HeapBuf c(4096);
  c = b;
  EXPECT_EQ(c.GetGranularity(), 128);
  EXPECT_EQ(memcmp(c.Get(), "abcd", 4), 0);
}

TEST(TypedBuf, AddAppendsAndResizeRefusesUnaddressableCounts)
{
  KIT_TypedBuf<double> buf;
  for (int i = 0; i < 1000; ++i) ASSERT_NE(buf.Add(i * 0.5), nullptr);
  ASSERT_EQ(buf.GetSize(), 1000);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(buf.Get()[i], i * 0.5);

  EXPECT_EQ(buf.Resize(INT_MAX / 4), nullptr);
  EXPECT_EQ(buf.GetSize(), 1000);
  EXPECT_EQ(buf.Get()[999], 499.5);
}

// Records the order in which elements are destroyed.
struct Tracked
{
  Tracked(int id, std::vector<int>* log) : mId(id), mLog(log) {}
  ~Tracked() { mLog->push_back(mId); }
  int mId;
  std::vector<int>* mLog;
};

TEST(PtrList, InsertDeleteAndIndexing)
{
  int a = 1, b = 2, c = 3, d = 4;
  KIT_PtrList<int> list;
  EXPECT_EQ(list.Get(0), nullptr);
  list.Add(&b);
  list.Insert(-7, &a); // clamped to the front
  list.Insert(99, &d); // clamped to the end
  list.Insert(2, &c);
  ASSERT_EQ(list.GetSize(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(*list.Get(i), i + 1);
  EXPECT_EQ(list.Get(4), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);

  list.Delete(1);
  list.Delete(10);
  ASSERT_EQ(list.GetSize(), 3);
  EXPECT_EQ(list.Get(0), &a);
  EXPECT_EQ(list.Get(1), &c);
  EXPECT_EQ(list.Get(2), &d);
}

TEST(PtrList, EmptyWithDeletionGoesLastToFirst)
{
  std::vector<int> log;
  KIT_PtrList<Tracked> list;
  for (int i = 0; i < 3; ++i) list.Add(new Tracked(i, &log));
  list.Add(nullptr);
  list.Empty(true);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(log, (std::vector<int>{2, 1, 0}));

  // Without deletion the elements are left alone (deleting these would be caught as a bad free).
  static std::vector<int> sDeleted;
  int x = 10, y = 11;
  KIT_PtrList<int> ints;
  ints.Add(&x);
  ints.Add(&y);
  ints.Empty(false);
  EXPECT_EQ(ints.GetSize(), 0);
  ints.Add(&x);
  ints.Add(&y);
  ints.Empty(true, [](void* p) { sDeleted.push_back(*static_cast<int*>(p)); });
  EXPECT_EQ(sDeleted, (std::vector<int>{11, 10}));
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
  KIT_Mutex mutex;
  {
    KIT_MutexLock outer(&mutex);
    KIT_MutexLock inner(&mutex); // the holder may lock again
    KIT_MutexLock none(nullptr);
  }

  long counter = 0;
  auto work = [&]
  {
    for (int i = 0; i < 20000; ++i)
    {
      KIT_MutexLock lock(&mutex);
      ++counter;
    }
  };
  std::thread t1(work), t2(work);
  t1.join();
  t2.join();
  EXPECT_EQ(counter, 40000);
}

} // namespace
