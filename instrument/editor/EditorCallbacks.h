// The small function objects the layout hands to its controls: button actions, the set-up panes' openers, the
// strip sliders' predicates, the wave-table editors' rebuild and the Space captions' item masks.
//
// Each captures the instrument (and an oscillator, strip or destination) and lives as long as the control that
// holds it; none keeps state of its own. Main thread, like the controls.
#pragma once

#include <functional>

#include "IGraphics/IControl.h"

class Ardelon4;

using EditorButtonAction = iplugin::igraphics::ControlActionFunc;

// A button action that never leaves its button pressed: after action, value 0 goes back to 0 and the button
// redraws without running its action again.
EditorButtonAction Momentary(EditorButtonAction action);
// "Save" on the main page: the save prompt. "Edit" on the setup page: opens or closes the user tuning rows.
EditorButtonAction MakeSaveAction(Ardelon4& plug);
EditorButtonAction MakeEditAction(Ardelon4& plug);
// Openers of the knob set-up pane for modulation destination 0..47 and of the slider set-up pane for strip 0..6.
std::function<void()> MakeKnobOpener(Ardelon4& plug, int destination);
std::function<void()> MakeStripOpener(Ardelon4& plug, int strip);
// Whether oscillator strip 0..5 is muted; whether strip 0..6 draws flipped ("MFlip" on).
std::function<bool()> MakeStripMuted(Ardelon4& plug, int strip);
std::function<bool()> MakeStripFlipped(Ardelon4& plug, int strip);
// Table and morph editors of oscillator osc: the wave table is rebuilt from the handles and the slot follows.
EditorButtonAction MakeWaveTableRebuild(Ardelon4& plug, int osc);
// Unavailable items (bit i: item i) of oscillator osc's "Space Planet" and "Space Curve" menus.
std::function<unsigned()> MakePlanetMask(Ardelon4& plug, int osc);
std::function<unsigned()> MakeCurveMask(Ardelon4& plug, int osc);
