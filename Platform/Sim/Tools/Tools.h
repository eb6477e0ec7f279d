#pragma once

// The outside programs of the simulated Mac, one entry point each; Main.cpp
// picks one by the name the executable was started under.
int defaultsMain(int argc, char** argv);
int killallMain(int argc, char** argv);
int openMain(int argc, char** argv);
int networksetupMain(int argc, char** argv);
int ipconfigMain(int argc, char** argv);
int launchctlMain(int argc, char** argv);
int whichMain(int argc, char** argv);
int shortcutsMain(int argc, char** argv);
int brightnessMain(int argc, char** argv);
