#pragma once
#include_next <sys/un.h>
#include <sys/socket.h>
// <sys/un.h>: getsockopt(fd, SOL_LOCAL, LOCAL_PEERPID, &pid, &size) gives the
// process at the other end of a local socket.
#ifdef __APPLE__
#ifndef SOL_LOCAL
#define SOL_LOCAL 0
#endif
#define LOCAL_PEERPID 0x002
#else
// Linux's peer credentials start with the pid: a read of a pid's size gets it.
#ifndef SOL_LOCAL
#define SOL_LOCAL SOL_SOCKET
#endif
#define LOCAL_PEERPID SO_PEERCRED
#endif
