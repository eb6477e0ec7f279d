#include "Platform/Sim/View/ViewCommands.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Platform/Sim/View/MacPicture.h"
#include "Platform/Sim/View/MacView.h"

namespace sim::view {

namespace {

int argcFor = 1;
char programName[] = "kivora-sim";
char* argvFor[] = {programName, nullptr};

int fail(const std::string& message, int code = 1) {
  std::fprintf(stderr, "kivora-sim: %s\n", message.c_str());
  return code;
}

// The whole text as a number, or an exception.
template <class Number>
Number number(const std::string& text, Number (*parse)(const std::string&, std::size_t*)) {
  std::size_t used = 0;
  Number value = parse(text, &used);
  if (used != text.size()) throw std::invalid_argument("not a number: " + text);
  return value;
}
int toInt(const std::string& text) {
  return number<int>(text, [](const std::string& t, std::size_t* n) { return std::stoi(t, n); });
}
double toDouble(const std::string& text) {
  return number<double>(text, [](const std::string& t, std::size_t* n) { return std::stod(t, n); });
}

}  // namespace

int viewCommand(const std::string& root, const std::string& desktopFolder, const std::vector<std::string>& args) {
  if (!args.empty()) return fail("view takes no arguments", 2);
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!(platform && *platform) && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    return fail(
        "view needs a display ($DISPLAY or $WAYLAND_DISPLAY); kivora-sim picture FILE.png draws the Mac without one");
  QApplication app(argcFor, argvFor);
  MacView view(root, desktopFolder);
  view.resize(view.sizeHint());
  view.show();
  return app.exec();
}

int pictureCommand(const std::string& root, const std::string& desktopFolder, const std::vector<std::string>& args) {
  PictureOptions options;
  std::string file;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw std::invalid_argument(arg + " needs a value");
      return args[++i];
    };
    try {
      if (arg == "--screen") options.screen = toInt(value());
      else if (arg == "--scale") options.scale = toDouble(value());
      else if (arg == "--clock") options.clock = QString::fromStdString(value());
      else if (arg == "--banner") options.banner = true;
      else if (file.empty() && !arg.starts_with("--")) file = arg;
      else return fail("picture: unknown argument " + arg, 2);
    } catch (const std::logic_error& error) {
      return fail("picture: " + std::string(error.what()), 2);
    }
  }
  if (file.empty()) return fail("picture FILE.png [--screen N] [--scale F] [--clock TEXT] [--banner]", 2);
  if (options.screen == 0 && std::find(args.begin(), args.end(), "--screen") != args.end())
    return fail("picture: screens count from 1", 2);

  // A picture needs no display: Qt's offscreen platform draws the same.
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!(platform && *platform)) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argcFor, argvFor);
  Mac mac;
  try {
    mac = MacState(root).read();
  } catch (const std::exception& error) {
    return fail(error.what());
  }
  std::string error;
  QImage image = picture(mac, desktopFolder, options, error);
  if (image.isNull()) return fail(error);
  if (!image.save(QString::fromStdString(std::filesystem::absolute(file).string()), "PNG"))
    return fail("cannot write " + file);
  return 0;
}

}  // namespace sim::view
