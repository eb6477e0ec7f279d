#pragma once
#include_next <unistd.h>
// confstr(3): the per-user temporary folder. Linux's confstr knows no such
// name and fails with EINVAL, which the caller's fallback handles.
#ifndef _CS_DARWIN_USER_TEMP_DIR
#define _CS_DARWIN_USER_TEMP_DIR 65537
#endif
// getpeereid(3): the effective user and group of a local socket's peer.
#ifdef __cplusplus
extern "C" {
#endif
int getpeereid(int socket, uid_t* euid, gid_t* egid);
#ifdef __cplusplus
}
#endif
