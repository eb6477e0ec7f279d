# The macOS app: the AppKit backend (Platform/Cocoa/*.mm) and Kivora.app.
# Included from the top-level CMakeLists.txt on Apple systems only.

enable_language(OBJCXX)
set(CMAKE_OBJCXX_STANDARD 20)
set(CMAKE_OBJCXX_STANDARD_REQUIRED ON)
set(CMAKE_OBJCXX_EXTENSIONS OFF)

file(GLOB COCOA_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*.mm)
add_library(kivora_cocoa STATIC ${COCOA_SOURCES})
target_compile_options(kivora_cocoa PRIVATE -fobjc-arc)
target_link_libraries(kivora_cocoa PUBLIC kivora_platform)
foreach(framework AppKit Foundation UserNotifications CoreWLAN SystemConfiguration CoreLocation
                  ApplicationServices CoreServices Carbon UniformTypeIdentifiers)
  target_link_libraries(kivora_cocoa PUBLIC "-framework ${framework}")
endforeach()

set(KIVORA_MACOS_MINIMUM ${CMAKE_OSX_DEPLOYMENT_TARGET})
set(KIVORA_BUNDLE_DIR ${CMAKE_CURRENT_LIST_DIR}/Bundle)
configure_file(${KIVORA_BUNDLE_DIR}/Info.plist.in ${CMAKE_BINARY_DIR}/Info.plist @ONLY)

# Contents/Resources: the app's resources and the translated usage texts.
file(GLOB KIVORA_APP_RESOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Resources/*)
set(KIVORA_LOCALIZED ${KIVORA_BUNDLE_DIR}/de.lproj/InfoPlist.strings ${KIVORA_BUNDLE_DIR}/en.lproj/InfoPlist.strings)
set_source_files_properties(${KIVORA_APP_RESOURCES} PROPERTIES MACOSX_PACKAGE_LOCATION Resources)
set_source_files_properties(${KIVORA_BUNDLE_DIR}/de.lproj/InfoPlist.strings PROPERTIES MACOSX_PACKAGE_LOCATION Resources/de.lproj)
set_source_files_properties(${KIVORA_BUNDLE_DIR}/en.lproj/InfoPlist.strings PROPERTIES MACOSX_PACKAGE_LOCATION Resources/en.lproj)

add_executable(kivora MACOSX_BUNDLE Sources/main.cpp ${KIVORA_APP_RESOURCES} ${KIVORA_LOCALIZED})
target_link_libraries(kivora PRIVATE kivora_app kivora_cocoa)
if(TARGET ICU::data)
  target_link_libraries(kivora PRIVATE ICU::data)  # a static ICU needs its data linked in
endif()
# Kivora.app/Contents/MacOS/Kivora: the bundle and its executable share the name.
set_target_properties(kivora PROPERTIES
  OUTPUT_NAME Kivora
  MACOSX_BUNDLE_BUNDLE_NAME Kivora
  MACOSX_BUNDLE_INFO_PLIST ${CMAKE_BINARY_DIR}/Info.plist
  XCODE_ATTRIBUTE_ENABLE_HARDENED_RUNTIME YES
  XCODE_ATTRIBUTE_CODE_SIGN_ENTITLEMENTS ${KIVORA_BUNDLE_DIR}/Kivora.entitlements)
# Signed with the hardened runtime and the entitlements; "-" (the default) signs ad hoc.
set(KIVORA_CODESIGN_IDENTITY "-" CACHE STRING "codesign identity for Kivora.app (- for ad hoc)")
add_custom_target(kivora_sign
  COMMAND codesign --force --timestamp=none --options runtime
          --entitlements ${KIVORA_BUNDLE_DIR}/Kivora.entitlements
          --sign ${KIVORA_CODESIGN_IDENTITY} $<TARGET_BUNDLE_DIR:kivora>
  DEPENDS kivora
  COMMENT "Signing Kivora.app")

# The backend against the Mac it runs on.
if(KIVORA_TESTS)
  enable_testing()
  include(GoogleTest)
  add_executable(kivora_cocoa_tests ${CMAKE_SOURCE_DIR}/tests/cocoa/CocoaBackendTests.mm)
  target_compile_options(kivora_cocoa_tests PRIVATE -fobjc-arc)
  target_link_libraries(kivora_cocoa_tests PRIVATE kivora_cocoa GTest::gtest_main)
  gtest_discover_tests(kivora_cocoa_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
  # The backend contract every backend keeps, here on the real Mac.
  add_executable(kivora_cocoa_contract_tests ${CMAKE_SOURCE_DIR}/tests/cocoa/CocoaContract.mm
                 ${CMAKE_SOURCE_DIR}/tests/contract/BackendContractTests.cpp)
  target_compile_options(kivora_cocoa_contract_tests PRIVATE $<$<COMPILE_LANGUAGE:OBJCXX>:-fobjc-arc>)
  target_include_directories(kivora_cocoa_contract_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(kivora_cocoa_contract_tests PRIVATE kivora_app kivora_cocoa GTest::gtest_main)
  gtest_discover_tests(kivora_cocoa_contract_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endif()
