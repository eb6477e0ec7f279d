// What the compile check of Platform/Cocoa/ (scripts/check-macos.sh) needs of
// Apple's frameworks that GNUstep has no headers for, and of the newer
// Foundation and AppKit API that GNUstep's headers lack, declared from Apple's
// public documentation: only the symbols the backend calls. Only the check
// sees this file (it is force-included, and every framework header the check
// lacks, <CoreWLAN/CoreWLAN.h>, <dispatch/dispatch.h>, ..., leads here); on a
// Mac the SDK's headers are used.
//
// GNUstep's Foundation.h includes <dispatch/dispatch.h> when there is one, so
// the libdispatch part stands alone and the rest waits until Foundation and
// AppKit are complete (the dispatch forwarder sets KIVORA_MAC_DISPATCH_ONLY).

#include <stdint.h>
#include <sys/types.h>

#ifndef KIVORA_MAC_DISPATCH
#define KIVORA_MAC_DISPATCH
#import <objc/objc.h>
#import <Foundation/NSObject.h>

// ---- libdispatch (dispatch/dispatch.h); under ARC its objects are Objective-C objects ----
typedef uint64_t dispatch_time_t;
#define DISPATCH_TIME_NOW (0ull)
#define DISPATCH_TIME_FOREVER (~0ull)
#ifndef NSEC_PER_SEC
#define NSEC_PER_SEC 1000000000ull
#endif
@protocol OS_dispatch_object <NSObject>
@end
@protocol OS_dispatch_queue <OS_dispatch_object>
@end
@protocol OS_dispatch_queue_attr <OS_dispatch_object>
@end
@protocol OS_dispatch_source <OS_dispatch_object>
@end
@protocol OS_dispatch_semaphore <OS_dispatch_object>
@end
typedef NSObject<OS_dispatch_queue>* dispatch_queue_t;
typedef NSObject<OS_dispatch_queue_attr>* dispatch_queue_attr_t;
typedef NSObject<OS_dispatch_source>* dispatch_source_t;
typedef NSObject<OS_dispatch_semaphore>* dispatch_semaphore_t;
typedef const struct dispatch_source_type_s* dispatch_source_type_t;
typedef void (^dispatch_block_t)(void);
typedef unsigned int dispatch_qos_class_t;
enum {
  QOS_CLASS_USER_INTERACTIVE = 0x21,
  QOS_CLASS_USER_INITIATED = 0x19,
  QOS_CLASS_DEFAULT = 0x15,
  QOS_CLASS_UTILITY = 0x11,
  QOS_CLASS_BACKGROUND = 0x09,
};
extern "C" {
extern struct dispatch_queue_s _dispatch_main_q;
extern const struct dispatch_source_type_s _dispatch_source_type_timer;
dispatch_queue_t dispatch_get_main_queue(void);
dispatch_queue_t dispatch_get_global_queue(intptr_t identifier, uintptr_t flags);
dispatch_queue_attr_t dispatch_queue_attr_make_with_qos_class(dispatch_queue_attr_t attr, dispatch_qos_class_t qos,
                                                              int relative_priority);
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);
void dispatch_async(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_sync(dispatch_queue_t queue, dispatch_block_t block);
void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block);
dispatch_time_t dispatch_time(dispatch_time_t when, int64_t delta);
dispatch_source_t dispatch_source_create(dispatch_source_type_t type, uintptr_t handle, uintptr_t mask,
                                         dispatch_queue_t queue);
void dispatch_source_set_timer(dispatch_source_t source, dispatch_time_t start, uint64_t interval, uint64_t leeway);
void dispatch_source_set_event_handler(dispatch_source_t source, dispatch_block_t handler);
void dispatch_source_cancel(dispatch_source_t source);
void dispatch_resume(NSObject<OS_dispatch_object>* object);
dispatch_semaphore_t dispatch_semaphore_create(intptr_t value);
intptr_t dispatch_semaphore_signal(dispatch_semaphore_t semaphore);
intptr_t dispatch_semaphore_wait(dispatch_semaphore_t semaphore, dispatch_time_t timeout);
}
#define DISPATCH_QUEUE_SERIAL (static_cast<dispatch_queue_attr_t>(nullptr))
#define DISPATCH_SOURCE_TYPE_TIMER (&_dispatch_source_type_timer)
#endif  // KIVORA_MAC_DISPATCH

#if !defined(KIVORA_MAC_DISPATCH_ONLY) && !defined(KIVORA_MAC_REST)
#define KIVORA_MAC_REST
#import <Foundation/Foundation.h>
#import <AppKit/AppKit.h>

// ---- os/log.h ----
@protocol OS_os_log <NSObject>
@end
typedef NSObject<OS_os_log>* os_log_t;
typedef uint8_t os_log_type_t;
enum { OS_LOG_TYPE_DEFAULT = 0x00, OS_LOG_TYPE_INFO = 0x01, OS_LOG_TYPE_ERROR = 0x10 };
extern "C" os_log_t os_log_create(const char* subsystem, const char* category);
// The real macro checks its format at compile time; a printf-like function stands in.
extern "C" void kivora_check_os_log(os_log_t log, os_log_type_t type, const char* format, ...)
    __attribute__((format(os_log, 3, 4)));
#define os_log(log, format, ...) kivora_check_os_log(log, OS_LOG_TYPE_DEFAULT, format __VA_OPT__(,) __VA_ARGS__)
#define os_log_error(log, format, ...) kivora_check_os_log(log, OS_LOG_TYPE_ERROR, format __VA_OPT__(,) __VA_ARGS__)

// ---- MacTypes and CoreFoundation ----
// Apple's headers define nil as nullptr in C++; GNUstep's as ((id)0), an old-style cast.
#undef nil
#define nil nullptr
// And YES and NO as Objective-C booleans, where GNUstep's are ((BOOL)1) and ((BOOL)0).
#undef YES
#undef NO
#define YES __objc_yes
#define NO __objc_no
typedef uint8_t Boolean;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef int32_t OSStatus;
typedef int16_t OSErr;
typedef uint32_t FourCharCode;
typedef FourCharCode DescType;
typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef FourCharCode AEKeyword;
typedef long Size;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;
typedef UInt32 OptionBits;
enum { noErr = 0, procNotFound = -600 };
typedef const void* CFTypeRef;
typedef long CFIndex;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFArray* CFArrayRef;
typedef const struct __CFDictionary* CFDictionaryRef;
typedef const struct __CFUUID* CFUUIDRef;
typedef const struct __CFBoolean* CFBooleanRef;
typedef CFTypeRef CFPropertyListRef;
extern "C" {
extern const CFAllocatorRef kCFAllocatorDefault;
extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;
void CFRelease(CFTypeRef object);
CFTypeRef CFRetain(CFTypeRef object);
CFStringRef CFUUIDCreateString(CFAllocatorRef allocator, CFUUIDRef uuid);
}
inline id CFBridgingRelease(CFTypeRef object) { return (__bridge_transfer id)object; }
inline CFTypeRef CFBridgingRetain(id object) { return (__bridge_retained CFTypeRef)object; }

// ---- Apple events (CoreServices) ----
typedef struct OpaqueAEDataStorageType* AEDataStorage;
struct AEDesc {
  DescType descriptorType;
  AEDataStorage dataHandle;
};
typedef AEDesc AEAddressDesc;
enum : FourCharCode {
  typeApplicationBundleID = 0x62756E64,  // 'bund'
  typeWildCard = 0x2A2A2A2A,             // '****'
  kInternetEventClass = 0x4755524C,      // 'GURL'
  kAEGetURL = 0x4755524C,                // 'GURL'
  keyDirectObject = 0x2D2D2D2D,          // '----'
};
enum { errAEEventNotPermitted = -1743, errAEEventWouldRequireUserConsent = -1744 };
extern "C" {
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
OSErr AEDisposeDesc(AEDesc* desc);
OSStatus AEDeterminePermissionToAutomateTarget(const AEAddressDesc* target, AEEventClass theAEEventClass,
                                               AEEventID theAEEventID, Boolean askUserIfNeeded);
}
@interface NSAppleEventDescriptor (KivoraMacAPI)
- (NSAppleEventDescriptor*)paramDescriptorForKeyword:(AEKeyword)keyword;
@property(readonly, copy) NSString* stringValue;
@end
typedef int16_t AEReturnID;
typedef int32_t AETransactionID;
enum { kAutoGenerateReturnID = -1, kAnyTransactionID = 0 };
typedef NSUInteger NSAppleEventSendOptions;
static const NSAppleEventSendOptions NSAppleEventSendNoReply = 0x00000001;
@interface NSAppleEventDescriptor (KivoraMacTests)
+ (NSAppleEventDescriptor*)appleEventWithEventClass:(AEEventClass)eventClass
                                            eventID:(AEEventID)eventID
                                   targetDescriptor:(NSAppleEventDescriptor*)targetDescriptor
                                           returnID:(AEReturnID)returnID
                                      transactionID:(AETransactionID)transactionID;
+ (NSAppleEventDescriptor*)currentProcessDescriptor;
+ (NSAppleEventDescriptor*)descriptorWithString:(NSString*)string;
- (void)setParamDescriptor:(NSAppleEventDescriptor*)descriptor forKeyword:(AEKeyword)keyword;
- (NSAppleEventDescriptor*)sendEventWithOptions:(NSAppleEventSendOptions)sendOptions
                                        timeout:(NSTimeInterval)timeoutInSeconds
                                          error:(NSError**)error;
@end
@interface NSAppleEventManager (KivoraMacAPI)
+ (NSAppleEventManager*)sharedAppleEventManager;
- (void)setEventHandler:(id)handler
            andSelector:(SEL)handleEventSelector
          forEventClass:(AEEventClass)eventClass
             andEventID:(AEEventID)eventID;
- (void)removeEventHandlerForEventClass:(AEEventClass)eventClass andEventID:(AEEventID)eventID;
@end

// ---- Carbon hot keys (HIToolbox) ----
typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHotKeyRef* EventHotKeyRef;
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;
typedef OSType EventParamName;
typedef OSType EventParamType;
struct EventTypeSpec {
  OSType eventClass;
  UInt32 eventKind;
};
struct EventHotKeyID {
  OSType signature;
  UInt32 id;
};
enum : UInt32 { cmdKey = 1u << 8, shiftKey = 1u << 9, optionKey = 1u << 11, controlKey = 1u << 12 };
enum : OSType {
  kEventClassKeyboard = 0x6B657962,      // 'keyb'
  kEventParamDirectObject = 0x2D2D2D2D,  // '----'
  typeEventHotKeyID = 0x686B6964,        // 'hkid'
};
enum : UInt32 { kEventHotKeyPressed = 5 };
enum { eventNotHandledErr = -9874 };
extern "C" {
EventTargetRef GetApplicationEventTarget(void);
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr userRoutine);
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, ItemCount inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
OSStatus RegisterEventHotKey(UInt32 inHotKeyCode, UInt32 inHotKeyModifiers, EventHotKeyID inHotKeyID,
                             EventTargetRef inTarget, OptionBits inOptions, EventHotKeyRef* outRef);
OSStatus UnregisterEventHotKey(EventHotKeyRef inHotKey);
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize, ByteCount* outActualSize,
                           void* outData);
}

// ---- Accessibility (ApplicationServices) and display ids (CoreGraphics) ----
typedef uint32_t CGDirectDisplayID;
extern "C" {
extern const CFStringRef kAXTrustedCheckOptionPrompt;
Boolean AXIsProcessTrustedWithOptions(CFDictionaryRef options);
CFUUIDRef CGDisplayCreateUUIDFromDisplayID(uint32_t displayID);
}

// ---- SystemConfiguration ----
typedef const struct __SCPreferences* SCPreferencesRef;
typedef const struct __SCNetworkSet* SCNetworkSetRef;
typedef const struct __SCNetworkService* SCNetworkServiceRef;
typedef const struct __SCNetworkInterface* SCNetworkInterfaceRef;
typedef const struct __SCDynamicStore* SCDynamicStoreRef;
typedef void (*SCDynamicStoreCallBack)(SCDynamicStoreRef store, CFArrayRef changedKeys, void* info);
struct SCDynamicStoreContext;
extern "C" {
SCPreferencesRef SCPreferencesCreate(CFAllocatorRef allocator, CFStringRef name, CFStringRef prefsID);
SCNetworkSetRef SCNetworkSetCopyCurrent(SCPreferencesRef prefs);
CFArrayRef SCNetworkSetCopyServices(SCNetworkSetRef set);
CFArrayRef SCNetworkSetGetServiceOrder(SCNetworkSetRef set);
Boolean SCNetworkServiceGetEnabled(SCNetworkServiceRef service);
CFStringRef SCNetworkServiceGetServiceID(SCNetworkServiceRef service);
SCNetworkInterfaceRef SCNetworkServiceGetInterface(SCNetworkServiceRef service);
CFStringRef SCNetworkInterfaceGetBSDName(SCNetworkInterfaceRef interface);
CFStringRef SCNetworkInterfaceGetInterfaceType(SCNetworkInterfaceRef interface);
CFStringRef SCNetworkInterfaceGetLocalizedDisplayName(SCNetworkInterfaceRef interface);
SCDynamicStoreRef SCDynamicStoreCreate(CFAllocatorRef allocator, CFStringRef name, SCDynamicStoreCallBack callout,
                                       SCDynamicStoreContext* context);
CFPropertyListRef SCDynamicStoreCopyValue(SCDynamicStoreRef store, CFStringRef key);
}

// ---- CoreWLAN ----
@interface CWNetworkProfile : NSObject
@property(readonly, copy) NSString* ssid;
@end
@interface CWConfiguration : NSObject
@property(readonly, copy) NSOrderedSet<CWNetworkProfile*>* networkProfiles;
@end
@interface CWInterface : NSObject
@property(readonly, copy) NSString* interfaceName;
@property(readonly, copy) NSString* ssid;
- (BOOL)powerOn;
@property(readonly, copy) CWConfiguration* configuration;
- (BOOL)setPower:(BOOL)power error:(NSError**)error;
@end
@interface CWWiFiClient : NSObject
+ (CWWiFiClient*)sharedWiFiClient;
- (CWInterface*)interface;
- (NSArray<CWInterface*>*)interfaces;
@end

// ---- CoreLocation ----
typedef int32_t CLAuthorizationStatus;
enum : CLAuthorizationStatus {
  kCLAuthorizationStatusNotDetermined = 0,
  kCLAuthorizationStatusRestricted = 1,
  kCLAuthorizationStatusDenied = 2,
  kCLAuthorizationStatusAuthorizedAlways = 3,
  kCLAuthorizationStatusAuthorizedWhenInUse = 4,
};
@class CLLocationManager;
@protocol CLLocationManagerDelegate <NSObject>
@optional
- (void)locationManagerDidChangeAuthorization:(CLLocationManager*)manager;
@end
@interface CLLocationManager : NSObject
@property(weak) id<CLLocationManagerDelegate> delegate;
@property(readonly) CLAuthorizationStatus authorizationStatus;
- (void)requestWhenInUseAuthorization;
@end

// ---- UserNotifications ----
typedef NSUInteger UNAuthorizationOptions;
typedef NSUInteger UNNotificationPresentationOptions;
@interface UNNotificationContent : NSObject
@end
@interface UNMutableNotificationContent : UNNotificationContent
@property(copy) NSString* title;
@property(copy) NSString* subtitle;
@property(copy) NSString* body;
@end
@interface UNNotificationTrigger : NSObject
@end
@interface UNNotificationRequest : NSObject
+ (instancetype)requestWithIdentifier:(NSString*)identifier
                              content:(UNNotificationContent*)content
                              trigger:(UNNotificationTrigger*)trigger;
@end
@interface UNNotification : NSObject
@end
@class UNUserNotificationCenter;
@protocol UNUserNotificationCenterDelegate <NSObject>
@optional
- (void)userNotificationCenter:(UNUserNotificationCenter*)center
       willPresentNotification:(UNNotification*)notification
         withCompletionHandler:(void (^)(UNNotificationPresentationOptions options))completionHandler;
@end
@interface UNUserNotificationCenter : NSObject
+ (UNUserNotificationCenter*)currentNotificationCenter;
@property(weak) id<UNUserNotificationCenterDelegate> delegate;
- (void)requestAuthorizationWithOptions:(UNAuthorizationOptions)options
                      completionHandler:(void (^)(BOOL granted, NSError* error))completionHandler;
- (void)addNotificationRequest:(UNNotificationRequest*)request
         withCompletionHandler:(void (^)(NSError* error))completionHandler;
@end

// ---- UniformTypeIdentifiers ----
@interface UTType : NSObject
+ (UTType*)typeWithFilenameExtension:(NSString*)filenameExtension;
@end

// ---- Foundation API of macOS 10.6 and later that GNUstep's headers lack ----
typedef struct {
  NSInteger majorVersion;
  NSInteger minorVersion;
  NSInteger patchVersion;
} NSOperatingSystemVersion;
@interface NSProcessInfo (KivoraMacAPI)
@property(readonly) NSOperatingSystemVersion operatingSystemVersion;
@end
@interface NSFileManager (KivoraMacAPI)
- (NSArray<NSURL*>*)URLsForDirectory:(NSSearchPathDirectory)directory inDomains:(NSSearchPathDomainMask)domainMask;
@end
@interface NSURL (KivoraMacAPI)
- (BOOL)setResourceValue:(id)value forKey:(NSString*)key error:(NSError**)error;
@end
@interface NSTimer (KivoraMacAPI)
+ (NSTimer*)scheduledTimerWithTimeInterval:(NSTimeInterval)interval
                                   repeats:(BOOL)repeats
                                     block:(void (^)(NSTimer* timer))block;
@end

// ---- AppKit API of macOS 10.6 to 14 that GNUstep's headers lack ----
static const NSButtonType NSButtonTypeSwitch = NSSwitchButton;
static const NSButtonType NSButtonTypeMomentaryPushIn = NSMomentaryPushInButton;
static const NSBezelStyle NSBezelStyleRounded = NSRoundedBezelStyle;
static const NSEventType NSEventTypeApplicationDefined = NSApplicationDefined;
typedef NSInteger NSModalResponse;
@interface NSPasteboard (KivoraMacAPI)
- (NSInteger)clearContents;
@end
@interface NSColor (KivoraMacAPI)
@property(class, readonly) NSColor* controlAccentColor;
@property(class, readonly) NSColor* separatorColor;
@property(class, readonly) NSColor* tertiaryLabelColor;
@end
@interface NSWindow (KivoraMacAPI)
- (void)performWindowDragWithEvent:(NSEvent*)event;
@property(getter=isVisible, readonly) BOOL visible;
@end
@interface NSView (KivoraMacAPI)
- (void)setAccessibilityLabel:(NSString*)label;
@end
@protocol NSComboBoxDelegate <NSTextFieldDelegate>
@optional
- (void)comboBoxSelectionDidChange:(NSNotification*)notification;
@end
// NSUserInterfaceItemIdentification, which NSMenuItem adopts from macOS 10.7.
@interface NSMenuItem (KivoraMacAPI)
@property(copy) NSString* identifier;
@end
@interface NSComboBox (KivoraMacAPI)
- (void)setDelegate:(id<NSComboBoxDelegate>)delegate;
@end
@interface NSTextField (KivoraMacAPI)
+ (instancetype)labelWithString:(NSString*)stringValue;
+ (instancetype)wrappingLabelWithString:(NSString*)stringValue;
@property(copy) NSString* placeholderString;
@property CGFloat preferredMaxLayoutWidth;
@end
@interface NSButton (KivoraMacAPI)
@property(copy) NSColor* bezelColor;
@end
@interface NSApplication (KivoraMacAPI)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
@property(readonly) NSApplicationActivationPolicy activationPolicy;
- (void)activate;
@end
@interface NSAlert (KivoraMacAPI)
@property(strong) NSView* accessoryView;
- (void)layout;
- (void)beginSheetModalForWindow:(NSWindow*)sheetWindow completionHandler:(void (^)(NSModalResponse returnCode))handler;
@end
@interface NSSavePanel (KivoraMacAPI)
@property(copy) NSArray<UTType*>* allowedContentTypes;
@end
static const NSUInteger NSEventModifierFlagCommand = NSCommandKeyMask;
static const NSUInteger NSEventMaskAny = NSAnyEventMask;
@interface NSScreen (KivoraMacAPI)
@property(readonly, copy) NSString* localizedName;
@end
@interface NSView (KivoraMacLayout)
@property(readonly) NSSize fittingSize;
@end
@interface NSWorkspace (KivoraMacAPI)
- (NSURL*)URLForApplicationWithBundleIdentifier:(NSString*)bundleIdentifier;
- (NSURL*)desktopImageURLForScreen:(NSScreen*)screen;
- (NSDictionary<NSString*, id>*)desktopImageOptionsForScreen:(NSScreen*)screen;
- (BOOL)setDesktopImageURL:(NSURL*)url
                 forScreen:(NSScreen*)screen
                   options:(NSDictionary<NSString*, id>*)options
                     error:(NSError**)error;
@end
@interface NSImage (KivoraMacAPI)
- (void)setTemplate:(BOOL)isTemplate;
@end
@interface NSStatusItem (KivoraMacAPI)
@property(readonly, strong) NSStatusBarButton* button;
@property(copy) NSString* autosaveName;
@end

#endif  // KIVORA_MAC_REST
