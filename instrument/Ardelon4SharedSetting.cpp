// The two process-wide shared settings; they start unset and live until the process ends.
#include "instrument/Ardelon4SharedSetting.h"

SharedSetting& SharedSetting::RootNote()
{
  static SharedSetting sRootNote;
  return sRootNote;
}

SharedSetting& SharedSetting::Tuning()
{
  static SharedSetting sTuning;
  return sTuning;
}
