#include "Platform/Qt/QtPlatform.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QStyleFactory>
#include <QThread>

namespace qtbackend {

namespace {

std::unique_ptr<QApplication> applicationFor(int* argc, char** argv) {
  std::unique_ptr<QApplication> own;
  if (!QApplication::instance()) {
    static int defaultCount = 1;
    static char name[] = "kivora";
    static char* defaultArguments[] = {name, nullptr};
    if (!argc) {
      argc = &defaultCount;
      argv = defaultArguments;
    }
    own = std::make_unique<QApplication>(*argc, argv);
  }
  QApplication::setApplicationName(QStringLiteral("Kivora"));
  QApplication::setApplicationDisplayName(QStringLiteral("Kivora"));
  // A menu-bar app goes on when its last dialog closes.
  QApplication::setQuitOnLastWindowClosed(false);
  // One look on every desktop, and one that honours the accent colours we set.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
  return own;
}

}  // namespace

QtPlatform::QtPlatform() : ownApplication_(applicationFor(nullptr, nullptr)) {}

QtPlatform::QtPlatform(int& argc, char** argv) : ownApplication_(applicationFor(&argc, argv)) {}

QtPlatform::~QtPlatform() {
  // Background work may still refer to the services; let it finish first.
  dispatch.drainBackground();
  processEvents();
}

int QtPlatform::run() {
  if (application.isTerminated()) return 0;
  return QApplication::exec();
}

void QtPlatform::processEvents() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool QtPlatform::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  QElapsedTimer elapsed;
  elapsed.start();
  for (;;) {
    processEvents();
    if (done()) return true;
    if (static_cast<double>(elapsed.elapsed()) > timeoutSeconds * 1000) return false;
    // Work posted by other threads and timers come due meanwhile.
    QThread::msleep(2);
  }
}

}  // namespace qtbackend
