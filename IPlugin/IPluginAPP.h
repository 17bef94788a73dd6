// IPluginAPP: the plug-in base of the standalone application, joining the API base and the processor base.
//
// Threads: the MIDI thread pushes device input into mMidiMsgsFromCallback and mSysExMsgsFromCallback; the audio
// thread calls AppProcess once per block (the processor's block size, 64 frames in the host), which hands every
// queued message to ProcessMidiMsg / ProcessSysEx before the block renders - device MIDI, then device SysEx, then
// the editor's MIDI, each in arrival order - and copies device messages toward the editor. AppProcess takes no
// lock and allocates nothing. MIDI output and window resizing go back to the host through AppHostLink.
#pragma once

#include "IPlugin/AppHostLink.h"
#include "IPlugin/IPluginAPIBase.h"
#include "IPlugin/IPluginProcessor.h"

namespace iplugin
{

class IPluginAPP : public IPluginAPIBase, public IPluginProcessor
{
public:
  IPluginAPP(const InstanceInfo& info, const Config& config);
  ~IPluginAPP() override = default;

  // Audio thread: one block of GetBlockSize() frames (nFrames is not used). Either array may be null when that
  // direction has no channels.
  void AppProcess(double** inputs, double** outputs, int nFrames);

  // MIDI thread (the single producer): device input for the next block. False when the queue is full.
  bool PushMidiFromDevice(const IMidiMsg& msg) { return mMidiMsgsFromCallback.Push(msg); }
  bool PushSysExFromDevice(const SysExData& sysex) { return mSysExMsgsFromCallback.Push(sysex); }

  // MIDI output through the host; false when the plug-in declares no MIDI output or the host has no client.
  bool SendMidiMsg(const IMidiMsg& msg) override;
  bool SendSysEx(const ISysEx& msg) override;
  void SendSysexMsgFromUI(const ISysEx& msg) override { SendSysEx(msg); }
  void InformHostOfPresetChange() override {}
  // Main thread: resizes the main window around an editor of width x height, keeping its left and top edges.
  // False when the size is the current one.
  bool EditorResize(int width, int height) override;
  // Main thread: the room the main window has to grow on its screen, from the host; false without one.
  bool GetEditorRoom(int& width, int& height) override { return mAppHost && mAppHost->GetRoomForEditor(width, height); }
  // Main thread: the editor shows a sheet over its pages, or no longer does; the host keeps its controls out of
  // the sheet's way. Nothing without a host.
  void SetEditorSheetShown(bool shown)
  {
    if (mAppHost) mAppHost->SetEditorSheetShown(shown);
  }

protected:
  AppHostLink* mAppHost;
  TransferQueue<IMidiMsg> mMidiMsgsFromCallback{kMidiQueueSize};
  TransferQueue<SysExData> mSysExMsgsFromCallback{kSysExQueueSize};
};

} // namespace iplugin
