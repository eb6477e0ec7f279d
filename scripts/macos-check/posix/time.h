#pragma once
#include_next <time.h>
// clock_gettime(3): CLOCK_UPTIME_RAW counts like CLOCK_MONOTONIC_RAW but stops
// while the system sleeps.
#ifndef CLOCK_UPTIME_RAW
#ifdef __APPLE__
#define CLOCK_UPTIME_RAW 8
#else
#define CLOCK_UPTIME_RAW CLOCK_MONOTONIC
#endif
#endif
