#pragma once

// Which thread may call a platform interface. Each interface's header says so in
// one line, following what the macOS service it stands for allows: the user
// interface, screens, the application object and the workspace's notifications
// belong to the main thread; files, processes, Wi-Fi and network queries may be
// used from any thread. The headless and simulated backends check the rule in
// debug builds, so a test that breaks it fails where it happens.
namespace platform {

// Aborts, naming `interface` and the calling thread's queue, when called off
// the main thread while a dispatch is installed. No check in release builds.
void requireMainThread(const char* interface);

// Aborts when called on the main thread while a dispatch is installed: for the
// calls that may wait for the person (a permission prompt). No check in release builds.
void requireOffMainThread(const char* interface);

}  // namespace platform
