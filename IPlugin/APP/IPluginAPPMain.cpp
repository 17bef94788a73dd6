// The application's process entry: everything happens inside the window layer's application loop.
#include "wemu/wemuappmain.h"

int main(int argc, char** argv)
{
  return WEMU_ApplicationMain(argc, argv);
}
