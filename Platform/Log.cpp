#include "Platform/Log.h"

#include <cstdio>

namespace platform {

void StderrLog::write(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

}  // namespace platform
