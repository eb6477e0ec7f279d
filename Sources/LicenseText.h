#pragma once

#include <atomic>
#include <string>

// The interface speaks German and English; every visible text is a pair
// written in place and picked here.
namespace Localization {

enum class Lang { de, en };

// Written on the main thread, read also by background work assembling messages.
extern std::atomic<Lang> current;

// `en` when the current language is English, else `de`.
std::string text(const std::string& de, const std::string& en);

// German when the most preferred language is German, else English.
Lang detectSystemLanguage();

// The `language` setting: exactly "en" or "de", anything else follows the system.
Lang fromSetting(const std::string& setting);

}  // namespace Localization

// The licence the app is published under, shown from the About box.
namespace LicenseText {

// The MIT licence as published.
const std::string& english();
// Our German translation; the English text is the binding one.
const std::string& german();
// The text in the current interface language.
std::string mit();

}  // namespace LicenseText
