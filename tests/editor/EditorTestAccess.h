// The editor's one test accessor: the hooks by which an oscillator page attaches parts built elsewhere, for a
// test to attach them itself while no page builder calls them.
#pragma once

#include "instrument/editor/Ardelon4Editor.h"

class Ardelon4EditorTestAccess
{
public:
  explicit Ardelon4EditorTestAccess(Ardelon4Editor& editor) : mEditor(editor) {}

  void AttachOscWaveLoaderRow(int osc) { mEditor.AttachOscWaveLoaderRow(osc); }
  void AttachOscSpaceCaptions(int osc) { mEditor.AttachOscSpaceCaptions(osc); }
  void AttachOscCurveEditors(int osc) { mEditor.AttachOscCurveEditors(osc); }
  void AttachMonoEnvelopeEditors() { mEditor.AttachMonoEnvelopeEditors(); }

private:
  Ardelon4Editor& mEditor;
};
