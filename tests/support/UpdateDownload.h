#pragma once

#include <mutex>
#include <optional>

#include "Platform/Headless/HeadlessPlatform.h"
#include "UpdateManager.h"

// Downloads the release's image and waits until the download has ended.
inline UpdateManager::DownloadResult downloadAndWait(const UpdateManager::Release& release,
                                                     const UpdateManager::Settings& settings,
                                                     headless::HeadlessPlatform& platform) {
  std::optional<UpdateManager::DownloadResult> result;
  std::mutex lock;
  UpdateManager::downloadDMG(
      release,
      [&](UpdateManager::DownloadResult value) {
        std::lock_guard guard(lock);
        result = std::move(value);
      },
      settings);
  platform.settle();
  std::lock_guard guard(lock);
  return *result;
}
