#include "LicenseText.h"

#include "Platform/ProcessInfo.h"

namespace Localization {

std::atomic<Lang> current{Lang::de};

std::string text(const std::string& de, const std::string& en) {
  return current.load(std::memory_order_relaxed) == Lang::en ? en : de;
}

Lang detectSystemLanguage() {
  auto languages = platform::ProcessInfo::shared().preferredLanguages();
  if (languages.empty()) return Lang::en;
  const std::string& first = languages.front();
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  bool german = first.size() >= 2 && lower(first[0]) == 'd' && lower(first[1]) == 'e';
  return german ? Lang::de : Lang::en;
}

Lang fromSetting(const std::string& setting) {
  if (setting == "en") return Lang::en;
  if (setting == "de") return Lang::de;
  return detectSystemLanguage();
}

}  // namespace Localization

namespace LicenseText {

const std::string& english() {
  static const std::string text =
      "MIT License\n"
      "\n"
      "Copyright (c) 2026 The Kivora authors\n"
      "\n"
      "Permission is hereby granted, free of charge, to any person obtaining a copy of this software and "
      "associated documentation files (the \"Software\"), to deal in the Software without restriction, including "
      "without limitation the rights to use, copy, modify, merge, publish, distribute, sublicense, and/or sell "
      "copies of the Software, and to permit persons to whom the Software is furnished to do so, subject to the "
      "following conditions:\n"
      "\n"
      "The above copyright notice and this permission notice shall be included in all copies or substantial "
      "portions of the Software.\n"
      "\n"
      "THE SOFTWARE IS PROVIDED \"AS IS\", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED, INCLUDING BUT NOT "
      "LIMITED TO THE WARRANTIES OF MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO "
      "EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN "
      "AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE "
      "OR OTHER DEALINGS IN THE SOFTWARE.\n";
  return text;
}

const std::string& german() {
  static const std::string text =
      "MIT-Lizenz\n"
      "\n"
      "Copyright (c) 2026 Die Autorinnen und Autoren von Kivora\n"
      "\n"
      "Hiermit wird jeder Person, die eine Kopie dieser Software und der zugehörigen Dokumentationsdateien (die "
      "„Software“) erhält, unentgeltlich die Erlaubnis erteilt, uneingeschränkt mit der Software zu verfahren, "
      "einschließlich und ohne Beschränkung des Rechts, sie zu verwenden, zu kopieren, zu verändern, "
      "zusammenzuführen, zu veröffentlichen, zu verbreiten, unterzulizenzieren und/oder Kopien der Software zu "
      "verkaufen, sowie Personen, denen die Software überlassen wird, dies ebenfalls zu gestatten, unter den "
      "folgenden Bedingungen:\n"
      "\n"
      "Der obige Urheberrechtsvermerk und dieser Erlaubnisvermerk sind in allen Kopien oder wesentlichen Teilen "
      "der Software beizulegen.\n"
      "\n"
      "DIE SOFTWARE WIRD OHNE JEDE AUSDRÜCKLICHE ODER STILLSCHWEIGENDE GEWÄHRLEISTUNG „WIE SIE IST“ ZUR VERFÜGUNG "
      "GESTELLT, EINSCHLIESSLICH, ABER NICHT BESCHRÄNKT AUF DIE GEWÄHRLEISTUNG DER MARKTGÄNGIGKEIT, DER EIGNUNG FÜR "
      "EINEN BESTIMMTEN ZWECK UND DER NICHTVERLETZUNG VON RECHTEN DRITTER. IN KEINEM FALL SIND DIE AUTORINNEN UND "
      "AUTOREN ODER URHEBERRECHTSINHABER FÜR ANSPRÜCHE, SCHÄDEN ODER SONSTIGE HAFTUNG VERANTWORTLICH, OB AUS "
      "VERTRAG, UNERLAUBTER HANDLUNG ODER ANDERWEITIG, DIE AUS DER SOFTWARE, IHRER VERWENDUNG ODER SONSTIGEN "
      "GESCHÄFTEN MIT DER SOFTWARE ENTSTEHEN ODER DAMIT ZUSAMMENHÄNGEN.\n"
      "\n"
      "Diese Übersetzung dient dem Verständnis; rechtlich maßgeblich ist allein der englische Originaltext.\n";
  return text;
}

std::string mit() { return Localization::text(german(), english()); }

}  // namespace LicenseText
