#pragma once
#include_next <sys/stat.h>
// stat(2): macOS names the file times st_atimespec, st_mtimespec, st_ctimespec.
#define st_atimespec st_atim
#define st_mtimespec st_mtim
#define st_ctimespec st_ctim
