// SlotBank: the instrument's three A/B/C sound slots, which of them is active, and the slot clipboard.
//
// Job. A slot is a whole stored sound (parameters and non-parameter record). The active slot is the one the live
// sound was recalled from; while tracking is on, every edit of the live sound is written into it as well, so that
// switching slots and back returns to the sound as last heard. The clipboard holds one whole record for copy and
// paste between slots. The bank only stores: checking a record and recalling it into the engine is the
// instrument's business (Ardelon4::RecallSlot), because a recall touches the parameters and the engine.
//
// Data. Three records, the active index (always 0..2), the clipboard record and whether it holds anything, and
// the tracking flag (off during construction and while a recall or a state restore writes the live sound).
//
// Threads. Main thread only: the audio thread never reads a slot.
#pragma once

#include "instrument/presets/Ardelon4Preset.h"

class SlotBank
{
public:
  static constexpr int kNumSlots = 3;

  static bool Valid(int slot) { return slot >= 0 && slot < kNumSlots; }

  // Slot 0..2; another index gives slot 0, so a caller that skipped its check cannot write past the bank.
  Ardelon4Preset& Slot(int slot) { return mSlots[Valid(slot) ? slot : 0]; }
  const Ardelon4Preset& Slot(int slot) const { return mSlots[Valid(slot) ? slot : 0]; }

  int Active() const { return mActive; }
  Ardelon4Preset& ActiveSlot() { return mSlots[mActive]; }
  // Another index is ignored.
  void SetActive(int slot)
  {
    if (Valid(slot)) mActive = slot;
  }

  // While on, edits of the live sound are recorded in the active slot.
  bool Tracking() const { return mTracking; }
  void SetTracking(bool on) { mTracking = on; }

  bool ClipboardFull() const { return mClipboardFull; }
  const Ardelon4Preset& Clipboard() const { return mClipboard; }
  void CopyToClipboard(int slot)
  {
    if (!Valid(slot)) return;
    mClipboard = mSlots[slot];
    mClipboardFull = true;
  }

private:
  Ardelon4Preset mSlots[kNumSlots];
  int mActive = 0;
  Ardelon4Preset mClipboard;
  bool mClipboardFull = false;
  bool mTracking = false;
};
