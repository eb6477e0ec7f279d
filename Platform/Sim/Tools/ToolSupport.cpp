#include "Platform/Sim/Tools/ToolSupport.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "Platform/Sim/SimPrograms.h"

namespace sim::tools {

int run(const char* name, int argc, char** argv, const std::function<int(Invocation&)>& body) {
  Invocation invocation{name, {}, MacState(rootForTool(argc > 0 ? argv[0] : "", name))};
  for (int i = 1; i < argc; ++i) invocation.args.emplace_back(argv[i]);
  try {
    // A slow tool is slow before it does anything, as a hanging one would be.
    if (double delay = invocation.state.read().toolDelay(name); delay > 0)
      std::this_thread::sleep_for(std::chrono::duration<double>(delay));
    int code = body(invocation);
    std::fflush(stdout);
    return code;
  } catch (const MacStateError& error) {
    err(std::string(name) + ": " + error.what() + "\n");
    return 1;
  }
}

void out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }
void err(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

std::string lowercase(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

}  // namespace sim::tools
