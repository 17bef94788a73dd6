// The host's MIDI side: the input and output clients, port choice and the input callback.
#include "IPlugin/APP/IPluginAPPHost.h"

#include "IPlugin/APP/AppMidiClock.h"

#include <algorithm>
#include <cstring>

namespace iplugin
{

namespace
{
constexpr const char* kProductName = "Ardelon4";
constexpr unsigned kMidiWatchMs = 500;
constexpr const char* kMidiSettingsHint = "Please check your MIDI settings in Preferences";
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kSustainController = 64, kAllNotesOffController = 123;
constexpr int kMidiChannels = 16;
} // namespace

MidiClient* IPluginAPPHost::Client(ERoute route) const
{
  return route == kMidiInput ? static_cast<MidiClient*>(mMidiInPort.get()) : mMidiOutPort.get();
}

bool IPluginAPPHost::InitMidi()
{
  mMidiInPort.reset();
  mMidiOutPort.reset();
  if (mServices.mMakeMidiIn) mMidiInPort = mServices.mMakeMidiIn();
  if (!mMidiInPort) return false;
  if (mServices.mMakeMidiOut) mMidiOutPort = mServices.mMakeMidiOut();
  if (!mMidiOutPort) return false;
  mMidiInPort->SetCallback(&IPluginAPPHost::MidiThunk, this);
  // System exclusive and active sensing arrive; clock and time code are filtered out.
  mMidiInPort->IgnoreTypes(false, true, false);
  return true;
}

void IPluginAPPHost::ProbeMidiIO()
{
  if (!mMidiInPort || !mMidiOutPort) return;
  mMidiInPort->Refresh();
  mMidiOutPort->Refresh();
  mMidiInputNames = {"off", "virtual input"};
  mMidiOutputNames = {"off", "virtual output"};
  for (unsigned i = 0, n = mMidiInPort->GetPortCount(); i < n; i++)
    mMidiInputNames.push_back(mMidiInPort->GetPortName(i));
  for (unsigned i = 0, n = mMidiOutPort->GetPortCount(); i < n; i++)
    mMidiOutputNames.push_back(mMidiOutPort->GetPortName(i));
}

int IPluginAPPHost::GetMIDIPortNumber(ERoute route, const char* name) const
{
  if (!name) return -1;
  if (strcmp(name, "off") == 0) return 0;
  if (strcmp(name, route == kMidiInput ? "virtual input" : "virtual output") == 0) return 1;
  MidiClient* client = Client(route);
  if (!client) return -1;
  const int index = client->FindPort(name);
  return index < 0 ? -1 : index + 2;
}

bool IPluginAPPHost::NamesAPort(ERoute route, const std::string& name)
{
  // "no input" and "no output", what a fresh settings file holds, name no port either.
  return !name.empty() && name != "off" && name != (route == kMidiInput ? "no input" : "no output");
}

bool IPluginAPPHost::SelectMIDIDevice(ERoute route, const char* name, bool keepMissing)
{
  // Without a client nothing can be told about the name, so the stored one stays for the next launch.
  MidiClient* client = Client(route);
  const std::string asked = name ? name : "";
  const bool wanted = NamesAPort(route, asked);
  if (!client)
  {
    mMidiWatched[route] = {};
    if (route == kMidiInput) NoteMidiInput(asked, !wanted, false, false);
    if (!mOpeningDevices) WatchMidiPorts();
    return false;
  }
  int port = GetMIDIPortNumber(route, name);
  const bool notFound = port == -1 && wanted;
  // A port missing at the start is awaited and stays the choice: a keyboard or a sound module the player plugs in
  // afterwards, on this run or the next, is taken without a visit to Preferences. So is one the player keeps in
  // Preferences while it is not plugged in.
  const bool kept = notFound && (mOpeningDevices || keepMissing);
  KIT_String& stored = route == kMidiInput ? mSettings.mMidiInDevice : mSettings.mMidiOutDevice;
  std::string chosen = asked;
  if (port == -1)
  {
    if (!kept)
    {
      stored.Set("off");
      UpdateINI();
    }
    port = 0;
  }
  else if (port >= 2)
  {
    // A device back under other sequencer numbers is kept under the name it has now, the one Preferences lists.
    const std::string now = client->GetPortName(unsigned(port - 2));
    if (!now.empty() && now != asked)
    {
      chosen = now;
      if (asked == stored.Get())
      {
        stored.Set(now.c_str());
        UpdateINI();
      }
    }
  }
  client->ClosePort();
  bool opened = true;
  if (port == 1)
    opened = client->OpenVirtualPort(std::string(route == kMidiInput ? "To " : "From ") + kProductName);
  else if (port >= 2)
    opened = client->OpenPort(unsigned(port - 2), route == kMidiInput ? "RtMidi Input" : "RtMidi Output");
  // One kept while missing is watched as if it had gone away, so that it is taken the moment it appears.
  const bool awaited = opened && kept;
  mMidiWatched[route] = {(opened && port >= 2) || awaited ? chosen : std::string(), awaited};
  if (route == kMidiInput) NoteMidiInput(chosen, opened, notFound, awaited);
  // The opener keeps off the main loop's timers: FinishOpeningDevices starts the watch.
  if (!mOpeningDevices) WatchMidiPorts();
  return true;
}

void IPluginAPPHost::NoteMidiInput(const std::string& name, bool opened, bool notFound, bool awaited)
{
  const std::string quoted = "\"" + name + "\"";
  std::string status, message;
  if (!opened)
  {
    status = "MIDI input did not open";
    message = "The MIDI input " + quoted + " could not be opened.\n" + kMidiSettingsHint;
  }
  else if (notFound)
  {
    status = "MIDI input not found";
    message =
        "The MIDI input " + quoted +
        (awaited ? " was not found; it plays as soon as it is plugged in.\n" : " was not found and is now off.\n") +
        kMidiSettingsHint;
  }
  const bool changed = status != mMidiInStatus;
  mMidiInStatus = status;
  if (mOpeningDevices)
  {
    // The opener keeps off the window layer: FinishOpeningDevices shows the line and the message.
    mMidiInMessage = message;
    return;
  }
  if (changed) ShowDevicesLine();
  // One kept in Preferences was listed there as not connected: the status line is enough.
  if (!message.empty() && !awaited && mServices.mShowMessage) mServices.mShowMessage(message.c_str(), "MIDI");
}

void IPluginAPPHost::WatchMidiPorts()
{
  if (mMidiWatched[kMidiInput].name.empty() && mMidiWatched[kMidiOutput].name.empty())
  {
    if (mMidiWatch) mMidiWatch->Stop();
    return;
  }
  if (!mMidiWatch || !mMidiWatch->IsRunning())
    mMidiWatch = std::make_unique<platform::Timer>([this] { CheckMidiPorts(); }, kMidiWatchMs, true);
}

void IPluginAPPHost::CheckMidiPorts()
{
  if (mOpeningDevices) return;
  for (ERoute route : {kMidiInput, kMidiOutput})
  {
    MidiClient* client = Client(route);
    MidiPortWatch& watch = mMidiWatched[route];
    if (watch.name.empty() || !client) continue;
    // A port its server closed (a JACK server that stopped) counts as gone; Preferences' OK opens it again.
    const bool present = !client->PortLost() && client->HasPortNow(watch.name);
    if (present != watch.gone) continue;
    if (!present)
    {
      watch.gone = true;
      if (route == kMidiOutput) continue; // taken again once back; nothing of it sounds here
      // Its note-offs will never come: the notes it holds are released once what it sent before has played.
      mReleaseHeldNotes.store(true, std::memory_order_release);
      mMidiInStatus = "MIDI input gone";
      ShowDevicesLine();
      continue;
    }
    // Back: listed anew (its place in the list may have changed) and opened as chosen.
    const std::string name = watch.name;
    client->Refresh();
    SelectMIDIDevice(route, name.c_str());
  }
}

void IPluginAPPHost::ReopenLostMidiPorts()
{
  for (ERoute route : {kMidiInput, kMidiOutput})
  {
    MidiClient* client = Client(route);
    if (!client || !client->PortLost()) continue;
    // The server that is back lists its ports anew: another program's port has to be found again, and may come
    // back later than the server (its program reconnects on its own time): until then it stays the choice, awaited.
    client->Refresh();
    SelectMIDIDevice(route, (route == kMidiInput ? mSettings.mMidiInDevice : mSettings.mMidiOutDevice).Get(), true);
  }
}

bool IPluginAPPHost::SendMidiOut(const uint8_t* bytes, int size)
{
  // While the devices open, the output port is the opener's.
  if (mOpeningDevices || !mMidiOutPort || !bytes || size <= 0) return false;
  return mMidiOutPort->SendMessage(bytes, size_t(size));
}

void IPluginAPPHost::MidiThunk(const uint8_t* bytes, size_t size, int64_t timeNs, void* host)
{
  static_cast<IPluginAPPHost*>(host)->MIDICallback(bytes, size, timeNs);
}

void IPluginAPPHost::MIDICallback(const uint8_t* bytes, size_t size, int64_t timeNs)
{
  if (!bytes || size == 0 || mShuttingDown || !mPlug) return;
  // A full queue loses the message.
  const uint64_t arrival = mArrivals++;
  if (size <= 3)
  {
    mTimedMidi.Push(
        TimedMidiMsg{IMidiMsg(0, bytes[0], size >= 2 ? bytes[1] : 0, size == 3 ? bytes[2] : 0), timeNs, arrival});
    return;
  }
  if (size > size_t(SysExData::kMaxBytes)) return;
  mTimedSysEx.Push(TimedSysEx{SysExData(ISysEx(0, bytes, int32_t(size))), timeNs, arrival});
}

void IPluginAPPHost::CollectMidi(unsigned nFrames)
{
  // In a JACK cycle the server's own clock times the buffer, exactly as it stamps its MIDI; else the callback's
  // moment, which the timeline smooths.
  int64_t now = 0;
  const bool cycleClock = mStreamOnJack && mMidiInPort && mMidiInPort->CycleStartNs(now);
  if (!cycleClock) now = AppMidiClockNs();
  mMidiTimeline.StartBuffer(now, nFrames, mStreamRate, cycleClock);
  TakeArrivals();
}

void IPluginAPPHost::TakeArrivals()
{
  // The SysEx record is taken first: every short message that arrived before it is then in its queue too.
  if (!mHasPendingSysEx) mHasPendingSysEx = mTimedSysEx.Pop(mPendingSysEx);
  mMidiQueueDrained = false;
  while (mNumPendingMidi < int(mPendingMidi.size()))
  {
    if (!mTimedMidi.Pop(mPendingMidi[size_t(mNumPendingMidi)]))
    {
      mMidiQueueDrained = true;
      break;
    }
    mNumPendingMidi++;
  }
}

void IPluginAPPHost::DeliverMidi(unsigned blockStart, unsigned limit)
{
  // Each block tops the list up: a buffer of many blocks then hands on as many messages as its blocks take, not
  // one list's worth, and a fast stream (a wheel, a burst) keeps pace however long the device's buffers are.
  if (mNumPendingMidi < int(mPendingMidi.size())) TakeArrivals();
  if (mReleaseHeldNotes.load(std::memory_order_acquire) && mNumPendingMidi == 0 && !mHasPendingSysEx &&
      mMidiQueueDrained)
    ReleaseHeldNotes();
  int n = 0;
  for (; n < mNumPendingMidi; n++)
  {
    const TimedMidiMsg& timed = mPendingMidi[size_t(n)];
    if (mHasPendingSysEx && mPendingSysEx.arrival < timed.arrival) break; // the SysEx record came first
    const int64_t frame = mMidiTimeline.FrameOf(timed.timeNs);
    if (frame >= int64_t(limit)) break; // this one and every later one wait
    IMidiMsg msg = timed.msg;
    msg.mOffset = int32_t(std::clamp<int64_t>(frame - int64_t(blockStart), 0, kSubBlockFrames - 1));
    // A burst larger than the plug-in takes in one block (a big chord's note-offs) waits here for the next block
    // rather than losing its tail, which would leave those notes hanging.
    if (!mPlug->PushMidiFromDevice(msg)) break;
  }
  if (n > 0)
  {
    std::move(mPendingMidi.begin() + n, mPendingMidi.begin() + mNumPendingMidi, mPendingMidi.begin());
    mNumPendingMidi -= n;
  }
  // A block takes its short messages before its SysEx, so a due record ends the block's share: what arrived after
  // it waits for the next block and cannot overtake it.
  // Short messages older than the record are either in the list or, when the list was full at the last take,
  // still in their queue.
  const bool sysexNext =
      mHasPendingSysEx && (mNumPendingMidi > 0 ? mPendingSysEx.arrival < mPendingMidi[0].arrival : mMidiQueueDrained);
  if (!sysexNext || mMidiTimeline.FrameOf(mPendingSysEx.timeNs) >= int64_t(limit)) return;
  mPlug->PushSysExFromDevice(mPendingSysEx.record);
  mHasPendingSysEx = false;
  // A record that arrived after this one may wait in its queue with short messages after it: taken now, it holds
  // them back in the buffer's later blocks, where they would otherwise overtake it.
  TakeArrivals();
}

void IPluginAPPHost::ReleaseHeldNotes()
{
  // The pedal goes up first (it is the instrument's, whichever channel lifts it), then every channel's notes, at the
  // block's last frame, after anything handed on for it. What the plug-in's full queue refuses goes at the next block.
  const uint8_t last = uint8_t(kSubBlockFrames - 1);
  while (mReleasesSent <= kMidiChannels)
  {
    IMidiMsg msg = mReleasesSent == 0
                       ? IMidiMsg(last, kControlChange, kSustainController, 0)
                       : IMidiMsg(last, uint8_t(kControlChange | (mReleasesSent - 1)), kAllNotesOffController, 0);
    msg.mHostMade = true;
    if (!mPlug->PushMidiFromDevice(msg)) return;
    mReleasesSent++;
  }
  mReleasesSent = 0;
  mReleaseHeldNotes.store(false, std::memory_order_release);
}

} // namespace iplugin
