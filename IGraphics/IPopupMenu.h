// IPopupMenu: the platform-independent model of a popup menu, a tree of items that the platform or the drawn
// menu shows and hands back with the chosen index set.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "KIT/KIT_String.h"

namespace iplugin::igraphics
{

// The menu owns its items and each item its submenu: destroying the root destroys the tree. When the user picks
// an item inside a submenu, that submenu (not the root) gets the chosen index and is handed back; its selection
// function runs with it. Main thread only.
class IPopupMenu
{
public:
  using IPopupFunction = std::function<void(IPopupMenu* menu)>;

  enum EItemFlags
  {
    kNoFlags = 0,
    kDisabled = 1,  // greyed, not selectable
    kTitle = 2,     // a title line
    kChecked = 4,   // carries the check mark
    kSeparator = 8, // a separator line instead of an item
  };

  class Item
  {
  public:
    Item(const char* text, int flags = kNoFlags, int tag = -1) : mText(text), mFlags(flags), mTag(tag) {}
    // Takes ownership of submenu.
    Item(const char* text, IPopupMenu* submenu) : mText(text), mSubmenu(submenu) {}
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;

    const char* GetText() const { return mText.Get(); }
    void SetText(const char* text) { mText.Set(text); }
    int GetFlags() const { return mFlags; }
    int GetTag() const { return mTag; }
    void SetTag(int tag) { mTag = tag; }
    IPopupMenu* GetSubmenu() const { return mSubmenu.get(); }
    bool GetChecked() const { return mFlags & kChecked; }
    bool GetEnabled() const { return !(mFlags & kDisabled); }
    bool GetIsTitle() const { return mFlags & kTitle; }
    bool GetIsSeparator() const { return mFlags & kSeparator; }
    void SetChecked(bool on) { SetFlag(kChecked, on); }
    void SetEnabled(bool on) { SetFlag(kDisabled, !on); }
    void SetTitle(bool on) { SetFlag(kTitle, on); }

  private:
    void SetFlag(int flag, bool on) { mFlags = on ? (mFlags | flag) : (mFlags & ~flag); }

    KIT_String mText;
    std::unique_ptr<IPopupMenu> mSubmenu;
    int mFlags = kNoFlags;
    int mTag = -1;
  };

  // Insertion indices of AddItem besides 0..count (clamped; other negatives insert at 0).
  static constexpr int kAppend = -1;
  static constexpr int kSorted = -2; // case-insensitive order

  // prefix numbers the item texts when shown: 0 none, 1 "1: ", 2 "01: ", 3 "001: ".
  explicit IPopupMenu(const char* rootTitle = "", int prefix = 0, bool multiCheck = false,
                      std::initializer_list<const char*> items = {});
  IPopupMenu(const char* rootTitle, std::initializer_list<const char*> items, IPopupFunction func = nullptr);
  IPopupMenu(const IPopupMenu&) = delete;
  IPopupMenu& operator=(const IPopupMenu&) = delete;

  // Each returns the item added. The menu takes ownership of item and submenu.
  Item* AddItem(Item* item, int index = kAppend);
  Item* AddItem(const char* text, int index = kAppend, int flags = kNoFlags);
  // The submenu gets a copy of this menu's selection function, when it has one.
  Item* AddItem(const char* text, int index, IPopupMenu* submenu);
  Item* AddItem(const char* text, IPopupMenu* submenu, int index = kAppend) { return AddItem(text, index, submenu); }

  int NItems() const { return static_cast<int>(mItems.size()); }
  // Null outside 0..NItems()-1.
  Item* GetItem(int index) const;
  const char* GetItemText(int index) const;
  // Sets or clears the check mark of item index; nothing outside the list.
  void CheckItem(int index, bool checked);
  void SetItemEnabled(int index, bool enabled);
  bool IsItemChecked(int index) const;

  // Over the whole tree: only item keeps a check mark (none when it is not in the tree); items that open
  // submenus never keep one.
  void CheckItemAlone(const Item* item);
  void CheckItemAlone(int index) { CheckItemAlone(GetItem(index)); }
  // Destroys every item of this menu (not of its submenus) whose submenu has no items.
  void RemoveEmptySubmenus();
  // Prefix 0, no choice, single check, no selection function, no items; the title stays.
  void Clear();

  int GetChosenItemIdx() const { return mChosenIndex; }
  void SetChosenItemIdx(int index) { mChosenIndex = index; }
  Item* GetChosenItem() const { return GetItem(mChosenIndex); }
  int GetPrefix() const { return mPrefix; }
  void SetPrefix(int prefix) { mPrefix = prefix; }
  bool GetCanMultiCheck() const { return mMultiCheck; }
  void SetMultiCheck(bool multi) { mMultiCheck = multi; }
  const char* GetRootTitle() const { return mTitle.Get(); }
  void SetRootTitle(const char* title) { mTitle.Set(title); }
  void SetFunction(IPopupFunction func) { mSelectionFunc = std::move(func); }
  const IPopupFunction& GetFunction() const { return mSelectionFunc; }
  // Runs the selection function with this menu when one is set.
  void ExecFunction();

private:
  int InsertionPoint(const char* text, int index) const;

  int mPrefix = 0;
  int mChosenIndex = -1;
  bool mMultiCheck = false;
  std::vector<std::unique_ptr<Item>> mItems;
  IPopupFunction mSelectionFunc;
  KIT_String mTitle;
};

} // namespace iplugin::igraphics
