// A small stand-in host for the window layer's tests: dialog resources and a recording dialog procedure.
#pragma once

#include "wemu/wemu-objects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// One message as a procedure saw it.
struct Seen
{
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Records every message that reaches TestDlgProc; a handler may answer or act on a message.
struct Recorder
{
  std::vector<Seen> seen;
  std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> handler;
  std::vector<UINT> Messages(HWND only = nullptr) const;
  std::vector<UINT> Only(std::initializer_list<UINT> kinds, HWND only = nullptr) const;
  bool Saw(UINT msg) const;
};
extern Recorder gRec;

LRESULT TestDlgProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Resources: 100 top-level 300 x 200 "Main" flipped; 101 modal "Prefs" 200 x 100; 102 child 80 x 40.
enum
{
  kResMain = 100,
  kResPrefs = 101,
  kResChild = 102,
};
extern WEMU_DialogResourceIndex* gResources;

// Starts the window system once and clears the recorder before each test.
class WemuTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override; // destroys every window the test left
};
