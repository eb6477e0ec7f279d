#include "Platform/Sim/Tools/Osascript.h"

#include <cstdio>

int osascriptMain(int, char**) {
  std::fputs("osascript: not available\n", stderr);
  return 1;
}
