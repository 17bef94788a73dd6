// The application object: start-up, quit and the host's application entry WEMUAppMain.
#pragma once

#include "wemu/wemu.h"
#include "platform/platform_App.h"

enum
{
  APPMSG_ONLOAD = 1,
  APPMSG_LOADED = 2,
  APPMSG_DESTROY = 3,
  APPMSG_SHOULDQUIT = 4,
  APPMSG_OPENFILE = 0x50,
  APPMSG_OPENUNTITLED = 0x51,
  APPMSG_SHOULDOPENUNTITLED = 0x52,
  APPMSG_COMMAND = 0x99,
  APPMSG_PREEVENT = 0x100,
  APPMSG_ACTIVATE = 0x1000,
};

// Supplied by the host; the layer calls it on the main thread.
INT_PTR WEMUAppMain(int msg, INT_PTR parm1, INT_PTR parm2);

// The application object: sees every key event before any window does. Answers true when it consumed the event.
class WEMUApplication
{
public:
  static bool sendEvent(const platform::KeyEvent& key);
};

// The application delegate: turns the application's life events into calls of WEMUAppMain.
class WEMUAppController
{
public:
  static void awakeFromNib();
  static void applicationDidFinishLaunching();
  static void terminate();
  // A document to open; answers whether the host opened it. An empty path, or one longer than the 4095 bytes the
  // host's buffer holds, is not offered to the host and answers false.
  static bool applicationOpenFile(const char* path);
  static bool applicationShouldOpenUntitledFile();
  static bool applicationOpenUntitledFile();
  // Activation changes: the host is told, and unless it answers otherwise every window hears WM_ACTIVATEAPP.
  static void applicationDidBecomeActive();
  static void applicationDidResignActive();
  // A command of the application menu (About, Preferences..., Quit, Read Manual) reaches the host.
  static void onSysMenuCommand(int32_t tag, void* item);
};

// Starts the window system and runs the application until it quits. Returns the process exit status: 0, or 1 when
// no display could be opened.
int WEMU_ApplicationMain(int argc, char** argv);

// Asks the application to quit: the host is asked with APPMSG_SHOULDQUIT, then gets APPMSG_DESTROY.
void WEMU_PostQuitMessage(void* sender);

// Set once quitting has begun; windows stop switching menus and key status from then on. Never returns to 0.
extern int g_wemu_terminating;
