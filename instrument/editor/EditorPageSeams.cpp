// The page builders that the pages themselves fill in: until a page is built its group is
// empty, its registries stay empty and its refreshers have nothing to change.
#include "instrument/editor/Ardelon4Editor.h"

void Ardelon4Editor::AttachTitleAndNav() {}
void Ardelon4Editor::BuildMainPage() {}
void Ardelon4Editor::AttachOscCurveEditors(int) {}
void Ardelon4Editor::AttachMonoEnvelopeEditors() {}
