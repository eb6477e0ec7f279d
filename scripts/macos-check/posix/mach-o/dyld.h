#pragma once
// dyld(3): the path of the main executable; -1 with *bufsize set to the size
// needed when buf is too small.
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif
int _NSGetExecutablePath(char* buf, uint32_t* bufsize);
#ifdef __cplusplus
}
#endif
