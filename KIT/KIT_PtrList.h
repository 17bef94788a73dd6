// KIT_PtrList: an ordered list of object pointers kept in a KIT_HeapBuf.
#pragma once

#include "KIT/KIT_HeapBuf.h"

#include <climits>
#include <cstring>

// The list does not own its elements: destroying it deletes nothing. Owners that do own them empty the list
// with Empty(true) (last element first) before they go. Adding never throws: when memory runs out nothing is
// added and null is returned. Not thread-safe.
template <class T> class KIT_PtrList
{
public:
  using Deleter = void (*)(void*);

  KIT_PtrList() : mHeap(4096) {}
  // Copying would share elements that one owner deletes; lists are passed by reference.
  KIT_PtrList(const KIT_PtrList&) = delete;
  KIT_PtrList& operator=(const KIT_PtrList&) = delete;

  int GetSize() const { return mHeap.GetSize() / (int)sizeof(T*); }
  T* Get(int index) const { return index >= 0 && index < GetSize() ? Items()[index] : nullptr; }
  T* const* GetList() const { return Items(); }

  T* Add(T* item) { return Insert(GetSize(), item); }

  // Inserts before index, clamped to 0..size; returns the item, or null when the list could not grow.
  T* Insert(int index, T* item)
  {
    const int count = GetSize();
    if (count >= INT_MAX / (int)sizeof(T*)) return nullptr;
    mHeap.Resize((count + 1) * (int)sizeof(T*), false);
    if (GetSize() != count + 1) return nullptr;
    if (index < 0) index = 0;
    if (index > count) index = count;
    T** items = Items();
    memmove(items + index + 1, items + index, (size_t)(count - index) * sizeof(T*));
    items[index] = item;
    return item;
  }

  // Removes one entry keeping the order of the rest; deletes it when asked (with deleter when one is given).
  void Delete(int index, bool wantDelete = false, Deleter deleter = nullptr)
  {
    const int count = GetSize();
    if (index < 0 || index >= count) return;
    T** items = Items();
    T* item = items[index];
    memmove(items + index, items + index + 1, (size_t)(count - index - 1) * sizeof(T*));
    mHeap.Resize((count - 1) * (int)sizeof(T*), false);
    if (wantDelete) Destroy(item, deleter);
  }

  // Empties the list; with wantDelete, destroys the elements from the last to the first, shrinking the list by
  // one before each goes. The allocation stays.
  void Empty(bool wantDelete = false, Deleter deleter = nullptr)
  {
    if (wantDelete)
    {
      for (int i = GetSize() - 1; i >= 0; --i)
      {
        T* item = Items()[i];
        mHeap.Resize(i * (int)sizeof(T*), false);
        Destroy(item, deleter);
      }
    }
    mHeap.Resize(0, false);
  }

private:
  T** Items() const { return static_cast<T**>(mHeap.Get()); }

  static void Destroy(T* item, Deleter deleter)
  {
    if (!item) return;
    if (deleter)
      deleter(item);
    else
      delete item;
  }

  KIT_HeapBuf mHeap;
};
