#pragma once
#include_next <sys/socket.h>
// setsockopt(2): SO_NOSIGPIPE keeps a write to a vanished peer from raising SIGPIPE.
#if defined(__APPLE__) && !defined(SO_NOSIGPIPE)
#define SO_NOSIGPIPE 0x1022
#endif
