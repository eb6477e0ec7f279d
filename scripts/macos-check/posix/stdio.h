#pragma once
#include_next <stdio.h>
// rename(2): renamex_np with RENAME_EXCL fails with EEXIST when `to` exists.
#ifndef RENAME_EXCL
#define RENAME_EXCL 0x00000004
#endif
#ifdef __cplusplus
extern "C" {
#endif
int renamex_np(const char* from, const char* to, unsigned int flags);
#ifdef __cplusplus
}
#endif
