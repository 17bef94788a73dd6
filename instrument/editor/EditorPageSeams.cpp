// The page builders and page refreshers that the pages themselves fill in: until a page is built its group is
// empty, its registries stay empty and its refreshers have nothing to change.
#include "instrument/editor/Ardelon4Editor.h"
#include "instrument/editor/EditorKeys.h"

void Ardelon4Editor::AttachTitleAndNav() {}
void Ardelon4Editor::BuildMainPage() {}
void Ardelon4Editor::BuildOscPage(int) {}
void Ardelon4Editor::BuildMatrixPages() {}
void Ardelon4Editor::BuildSpeedPage() {}
void Ardelon4Editor::BuildSetupPage() {}
void Ardelon4Editor::BuildBottomStrip() {}

void Ardelon4Editor::RefreshOscPageVisibility(int) {}
void Ardelon4Editor::RefreshOscDisabledStates() {}
void Ardelon4Editor::RefreshTuningEditVisibility() {}
void Ardelon4Editor::ResizeBottomStrip(const char*) {}
void Ardelon4Editor::RefreshUserEditorRow(int) {}

bool EditorKeyHandler(Ardelon4Editor&, const iplugin::igraphics::IKeyPress&, bool)
{
  return false;
}
