// The application's document, activation and clipboard-key events, shared by the application object's sources.
#pragma once

#include <string>
#include <vector>

class WemuView;
class Wemu_vArdelon4_hwnd;

// Copy, cut and paste on the Control key (vk 'C', 'X', 'V'): a text object with the focus performs the command,
// with the dialog's view as sender. Answers true when the key was used up.
bool WemuEditCommandKey(WemuView* target, Wemu_vArdelon4_hwnd* content, int vk);

// After launching: each document is offered to the host; without any, the host may open an untitled one.
void WemuOpenLaunchDocuments(const std::vector<std::string>& documents);
