# The configuration of build-asan/, shared by scripts/test.sh --sanitize and scripts/fuzz.sh:
# clang with AddressSanitizer and UBSan, the fuzz targets beside the tests, at -O1 (fast
# enough for fuzzing, still exact stack traces).
asan_flags=(-DCMAKE_CXX_COMPILER="${FUZZ_CXX:-clang++}" -DKIVORA_FUZZ=ON -DKIVORA_BENCH=OFF
            -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1")
