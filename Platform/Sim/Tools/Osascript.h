#pragma once

// The osascript stand-in: runs the "-e" script against the simulated Mac.
int osascriptMain(int argc, char** argv);
