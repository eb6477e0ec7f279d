#pragma once
#include_next <spawn.h>
// posix_spawnattr_setflags(3): POSIX_SPAWN_CLOEXEC_DEFAULT closes in the child
// every descriptor the file actions do not name; addinherit_np names one.
#ifdef __APPLE__
#ifndef POSIX_SPAWN_CLOEXEC_DEFAULT
#define POSIX_SPAWN_CLOEXEC_DEFAULT 0x4000
#endif
#ifdef __cplusplus
extern "C" {
#endif
int posix_spawn_file_actions_addinherit_np(posix_spawn_file_actions_t* actions, int fd);
#ifdef __cplusplus
}
#endif
#endif
