// The preferences dialog's resource: its size, its 33 control records and the create function that makes them.
#pragma once

#include "wemu/wemu.h"

struct WEMU_DialogItemRecord;

namespace iplugin
{

// Control ids of the preferences dialog.
enum
{
  kPrefsDialogId = 40002,
  kIdDriver = 40009,
  kIdAudioIn = 40010,
  kIdAudioOut = 40011,
  kIdBufferSize = 40012,
  kIdSampleRate = 40013,
  kIdIn1 = 40014,
  kIdIn2 = 40015,
  kIdOut2 = 40016,
  kIdOut1 = 40017,
  kIdMidiIn = 40018,
  kIdMidiOut = 40019,
  kIdMidiInChannel = 40020,
  kIdMidiOutChannel = 40021,
  kIdAudioSetup = 40022,
  kIdApply = 40024,
  kIdBufferSizeNote = 40025, // under Buffer Size: who set the size shown, when not the user
};

// The resource record of the dialog (not linked into any list: the application registers it).
WEMU_DialogResourceIndex* PreferencesDialogResource();
// The control records, after the list's leading empty record; kPrefsControlCount of them.
const WEMU_DialogItemRecord* PreferencesDialogControls();
constexpr int kPrefsControlCount = 33;

} // namespace iplugin
