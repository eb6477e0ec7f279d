// The notification centre (UserNotifications). It serves only an app in a
// bundle with an identifier: a bare executable is told so through the
// authorisation answer, and the app falls back to its scripted notification.
#include "Platform/Cocoa/CocoaConvert.h"
#include "Platform/Cocoa/CocoaServices.h"

#import <Foundation/Foundation.h>
#import <UserNotifications/UserNotifications.h>

#include <memory>
#include <mutex>

@interface KivoraNotificationDelegate : NSObject <UNUserNotificationCenterDelegate> {
 @public
  std::shared_ptr<std::mutex> lock;
  std::shared_ptr<platform::UserNotifications::PresentationHandler> willPresent;
}
@end

@implementation KivoraNotificationDelegate
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions options))completionHandler {
  (void)center;
  (void)notification;
  platform::UserNotifications::PresentationHandler handler;
  {
    std::lock_guard guard(*lock);
    if (willPresent) handler = *willPresent;
  }
  // Our presentation values are the framework's option bits (list 8, banner 16).
  completionHandler(handler ? static_cast<UNNotificationPresentationOptions>(handler()) : 0);
}
@end

namespace cocoa {
namespace {

bool runsInAppBundle() { return NSBundle.mainBundle.bundleIdentifier != nil; }

class NotificationCentre final : public platform::UserNotifications {
 public:
  NotificationCentre() {
    delegate_ = [[KivoraNotificationDelegate alloc] init];
    delegate_->lock = lock_;
    delegate_->willPresent = std::make_shared<PresentationHandler>();
  }

  void requestAuthorization(int options, AuthorizationHandler handler) override {
    if (!runsInAppBundle()) {
      if (handler) handler(false, std::string("not running from an app bundle"));
      return;
    }
    auto shared = std::make_shared<AuthorizationHandler>(std::move(handler));
    // Our option values are the framework's (sound 2, alert 4).
    [UNUserNotificationCenter.currentNotificationCenter
        requestAuthorizationWithOptions:static_cast<UNAuthorizationOptions>(options)
                      completionHandler:^(BOOL granted, NSError* error) {
                        if (!*shared) return;
                        std::optional<std::string> message;
                        if (error) message = fromNS(error.localizedDescription);
                        (*shared)(granted, message);
                      }];
  }

  void add(const std::string& identifier, const std::string& title, const std::string& subtitle,
           const std::string& body) override {
    if (!runsInAppBundle()) return;
    UNMutableNotificationContent* content = [[UNMutableNotificationContent alloc] init];
    content.title = toNS(title);
    if (!subtitle.empty()) content.subtitle = toNS(subtitle);
    content.body = toNS(body);
    UNNotificationRequest* request = [UNNotificationRequest requestWithIdentifier:toNS(identifier)
                                                                          content:content
                                                                          trigger:nil];
    [UNUserNotificationCenter.currentNotificationCenter addNotificationRequest:request withCompletionHandler:nil];
  }

  void setDelegate(PresentationHandler willPresent) override {
    {
      std::lock_guard guard(*lock_);
      *delegate_->willPresent = std::move(willPresent);
    }
    if (runsInAppBundle()) UNUserNotificationCenter.currentNotificationCenter.delegate = delegate_;
  }

  // Every Mac runs the Notification Centre.
  bool showsNotifications() const override { return true; }

 private:
  std::shared_ptr<std::mutex> lock_ = std::make_shared<std::mutex>();
  KivoraNotificationDelegate* delegate_ = nil;
};

}  // namespace

std::unique_ptr<platform::UserNotifications> makeUserNotifications() { return std::make_unique<NotificationCentre>(); }

}  // namespace cocoa
