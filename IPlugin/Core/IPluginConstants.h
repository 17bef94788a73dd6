// Small enumerations shared by the plug-in base classes: where a parameter change came from, and the plug-in API.
#pragma once

namespace iplugin
{

// Origin of a parameter change, passed with OnParamChange, OnParamChangeUI and OnParamReset.
enum EParamSource : int
{
  kParamSourceReset = 0,        // the host announcing every parameter at start-up
  kParamSourceHost = 1,         // a plug-in host's automation or its own control of the parameter
  kParamSourcePresetRecall = 2, // a parameter block read back from a state chunk
  kParamSourceUI = 3,           // a control of the editor
  kParamSourceDelegate = 4,     // the editor delegate pushing a value to the controls
};

// The API the plug-in runs under; the standalone application is the only one built here.
enum EAPI : int
{
  kAPIApp = 5,
};

} // namespace iplugin
