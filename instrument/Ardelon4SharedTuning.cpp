// The instrument's tuning: the active table, key pitches, and publishing and adopting the shared root and tuning.
#include "instrument/Ardelon4.h"

#include "instrument/sound/Ardelon4ParamConvert.h"
#include "instrument/Ardelon4SharedSetting.h"

#include <utility>

void Ardelon4::RebuildActiveTuningTable()
{
  // Both choices are read inside the publication: when the other thread publishes in between, they are read
  // again, so the table left last is the one of the parameters' last values.
  mLiveTuning.PublishChoices(
      [this]
      { return std::pair<int, int>(TruncParam(ParamValue(kParamRootNote)), TruncParam(ParamValue(kParamTuning))); });
}

double Ardelon4::MidiNoteToPitch(int key) const
{
  const LiveTuning::Record tuning = mLiveTuning.Current();
  return KeyToPitch(key, tuning.rootPitchClass, tuning.degrees, mOctaveShift, mTranspose);
}

void Ardelon4::SetParameterFromController(int idx, double value)
{
  const iplugin::IParam* param = GetParam(idx);
  if (!param) return;
  const double normalized = param->ToNormalized(value);
  SetParameterValue(idx, normalized);
  // The editor belongs to the main thread: its update waits in the processor-to-editor queue for the idle tick.
  SendParameterValueFromAPI(idx, normalized, true);
}

void Ardelon4::SyncSharedGlobals()
{
  int32_t adopt = 0;
  if (SharedSetting::RootNote().TakeNews(mLastSharedRootNote, adopt)) SetParameterFromController(kParamRootNote, adopt);
  if (SharedSetting::Tuning().TakeNews(mLastSharedTuning, adopt)) SetParameterFromController(kParamTuning, adopt);
}

void Ardelon4::AdoptSharedGlobals()
{
  int32_t adopt = 0;
  if (SharedSetting::RootNote().ClaimOrAdopt(TruncParam(ParamValue(kParamRootNote)), mLastSharedRootNote, adopt))
    SetParameterFromController(kParamRootNote, adopt);
  if (SharedSetting::Tuning().ClaimOrAdopt(TruncParam(ParamValue(kParamTuning)), mLastSharedTuning, adopt))
    SetParameterFromController(kParamTuning, adopt);
}
