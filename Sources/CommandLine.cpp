#include "CommandLine.h"

#include "LicenseText.h"
#include "UpdateManager.h"

using Localization::text;
namespace Exit = Commands::Exit;

namespace CommandLine {

namespace {

bool isHelp(const std::string& argument) { return argument == "--help" || argument == "-h" || argument == "help"; }

std::string seeHelp() { return text("Siehe „kivora --help“.", "See 'kivora --help'."); }

}  // namespace

bool isCommand(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return false;
  const std::string& first = arguments[1];
  // The app itself takes only options ("--launched-at-login" and the toolkit's own).
  return isHelp(first) || first == "--version" || first.empty() || first.front() != '-';
}

std::variant<Commands::Request, std::string> parse(const std::vector<std::string>& arguments) {
  if (arguments.size() < 2) return seeHelp();
  const std::string& command = arguments[1];
  Commands::Request request;
  bool takesName = false, takesJSON = false, takesIconsOnly = false, takesOverwrite = false;
  if (command == "list") {
    request.kind = Commands::Kind::list;
    takesJSON = true;
  } else if (command == "status") {
    request.kind = Commands::Kind::status;
    takesJSON = true;
  } else if (command == "restore") {
    request.kind = Commands::Kind::restore;
    takesName = takesIconsOnly = true;
  } else if (command == "save") {
    request.kind = Commands::Kind::save;
    takesName = takesOverwrite = true;
  } else if (command == "quit") {
    request.kind = Commands::Kind::quit;
  } else if (command == "undo") {
    request.kind = Commands::Kind::undo;
  } else {
    return text("Unbekannter Befehl „" + command + "“. ", "Unknown command '" + command + "'. ") + seeHelp();
  }

  std::vector<std::string> names;
  bool optionsEnded = false;
  for (std::size_t i = 2; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && takesJSON && argument == "--json") {
      request.json = true;
    } else if (!optionsEnded && takesIconsOnly && argument == "--icons-only") {
      request.iconsOnly = true;
    } else if (!optionsEnded && takesOverwrite && argument == "--overwrite") {
      request.overwrite = true;
    } else if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
      return text("Unbekannte Option „" + argument + "“ für „" + command + "“. ",
                  "Unknown option '" + argument + "' for '" + command + "'. ") +
             seeHelp();
    } else {
      names.push_back(argument);
    }
  }
  if (takesName && names.size() != 1)
    return text("„" + command + "“ braucht genau einen Profilnamen. ",
                "'" + command + "' takes exactly one profile name. ") +
           seeHelp();
  if (!takesName && !names.empty())
    return text("„" + command + "“ nimmt keinen Namen. ", "'" + command + "' takes no name. ") + seeHelp();
  if (takesName) request.name = names.front();
  return request;
}

std::string help() {
  return text(
      "Aufruf: kivora [--launched-at-login]     startet Kivora\n"
      "        kivora BEFEHL                    fragt das laufende Kivora\n"
      "\n"
      "Befehle:\n"
      "  list [--json]                 die Profile in Menüreihenfolge mit Kurzbefehl; * markiert das aktive\n"
      "  restore NAME [--icons-only]   wechselt zum Profil wie sein Menüeintrag und wartet auf das Ende\n"
      "  save NAME [--overwrite]       sichert ein neues Profil; ein vorhandenes nur mit --overwrite (mit seinen "
      "Optionen)\n"
      "  undo                          macht den letzten Profilwechsel rückgängig wie sein Menüeintrag\n"
      "  status [--json]               aktives Profil, laufender Wechsel und die Automatik-Einstellungen\n"
      "  quit                          beendet Kivora\n"
      "\n"
      "Optionen:\n"
      "  --help       zeigt diese Hilfe\n"
      "  --version    zeigt die Version\n"
      "\n"
      "Adressen: kivora://restore/NAME, kivora://save/NAME (NAME prozentkodiert) und kivora://undo;\n"
      "ein vorhandenes Profil überschreibt eine Adresse erst nach Rückfrage\n"
      "\n"
      "Rückgabewert: 0 erledigt, 1 fehlgeschlagen (nichts wiederhergestellt oder gesichert),\n"
      "2 ein anderer Profilwechsel läuft, 3 kein solches Profil, 4 Kivora läuft nicht,\n"
      "5 teilweise erledigt (etwas schlug fehl oder fehlte eine Berechtigung), 64 falscher Aufruf.\n",
      "Usage: kivora [--launched-at-login]     starts Kivora\n"
      "       kivora COMMAND                   asks the running Kivora\n"
      "\n"
      "Commands:\n"
      "  list [--json]                 the profiles in menu order with their shortcut; * marks the active one\n"
      "  restore NAME [--icons-only]   switches to the profile as its menu item does and waits for the end\n"
      "  save NAME [--overwrite]       saves a new profile; an existing one only with --overwrite (with its own "
      "options)\n"
      "  undo                          undoes the last profile switch as its menu item does\n"
      "  status [--json]               active profile, running switch and the automation settings\n"
      "  quit                          quits Kivora\n"
      "\n"
      "Options:\n"
      "  --help       shows this help\n"
      "  --version    shows the version\n"
      "\n"
      "URLs: kivora://restore/NAME, kivora://save/NAME (NAME percent-encoded) and kivora://undo;\n"
      "a URL overwrites an existing profile only once you confirm it\n"
      "\n"
      "Exit status: 0 done, 1 failed (nothing restored or saved), 2 another profile switch\n"
      "is in progress, 3 no such profile, 4 Kivora is not running, 5 partly done (an item\n"
      "failed or lacked a permission), 64 wrong usage.\n");
}

std::string version() { return "Kivora " + std::string(UpdateManager::installedVersion) + "\n"; }

std::string alreadyRunning() { return text("Kivora läuft bereits.", "Kivora is already running."); }

int run(const std::vector<std::string>& arguments, const std::string& socketPath, std::ostream& out,
        std::ostream& err) {
  if (arguments.size() >= 2 && isHelp(arguments[1])) {
    out << help();
    return Exit::ok;
  }
  if (arguments.size() >= 2 && arguments[1] == "--version") {
    out << version();
    return Exit::ok;
  }
  auto parsed = parse(arguments);
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    err << *problem << "\n";
    return Exit::usage;
  }
  platform::CommandAnswer answer =
      platform::sendCommand(socketPath, Commands::encode(std::get<Commands::Request>(parsed)));
  switch (answer.status) {
    case platform::CommandAnswer::Status::notRunning:
      err << text("Kivora läuft nicht.", "Kivora is not running.") << "\n";
      return Exit::notRunning;
    case platform::CommandAnswer::Status::failed:
      err << text("Kivora hat nicht geantwortet: ", "Kivora did not answer: ") << answer.error << "\n";
      return Exit::failed;
    case platform::CommandAnswer::Status::answered: break;
  }
  auto reply = Commands::decodeReply(answer.text);
  if (!reply) {
    err << text("Die Antwort von Kivora ist unlesbar.", "Kivora's answer could not be read.") << "\n";
    return Exit::failed;
  }
  const bool answered = reply->exit == Exit::ok || reply->exit == Exit::partial;
  if (!reply->output.empty()) (answered ? out : err) << reply->output << "\n";
  return reply->exit;
}

}  // namespace CommandLine
