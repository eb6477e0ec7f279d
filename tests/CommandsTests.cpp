// The command requests, answers and kivora:// URLs, and the command line
// that builds them.
#include <gtest/gtest.h>

#include "CommandLine.h"
#include "Commands.h"
#include "LicenseText.h"

using Commands::Kind;
using Commands::Request;

namespace {

class CommandsTest : public testing::Test {
 protected:
  CommandsTest() { Localization::current = Localization::Lang::en; }
  ~CommandsTest() override { Localization::current = Localization::Lang::de; }
};

std::string problemOf(const std::variant<Request, std::string>& parsed) {
  const auto* problem = std::get_if<std::string>(&parsed);
  return problem ? *problem : "";
}

TEST_F(CommandsTest, EveryRequestSurvivesTheChannel) {
  const Request requests[] = {
      {Kind::list, "", false, false},        {Kind::list, "", false, true},
      {Kind::restore, "Home", false, false}, {Kind::restore, "Büro 2", true, false},
      {Kind::save, "Home", false, false},    {Kind::save, "Home", false, false, true},
      {Kind::status, "", false, true},       {Kind::quit, "", false, false},
      {Kind::undo, "", false, false},
  };
  for (const auto& request : requests) {
    std::string line = Commands::encode(request);
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    auto decoded = Commands::decodeRequest(line);
    ASSERT_TRUE(std::holds_alternative<Request>(decoded)) << line << ": " << problemOf(decoded);
    EXPECT_EQ(std::get<Request>(decoded), request) << line;
  }
}

TEST_F(CommandsTest, AnythingButTheExactShapesIsRefused) {
  const char* lines[] = {
      "",
      "list",
      "[\"list\"]",
      "{}",
      R"({"command": 1})",
      R"({"command": "restore"})",  // no name
      R"({"command": "restore", "name": 5})",
      R"({"command": "restore", "name": "A", "iconsOnly": "yes"})",
      R"({"command": "restore", "name": "A", "path": "/etc/passwd"})",
      R"({"command": "list", "name": "A"})",  // list takes no name
      R"({"command": "save", "name": "A", "iconsOnly": true})",
      R"({"command": "quit", "json": true})",
      R"({"command": "undo", "name": "A"})",
      R"({"command": "restore", "name": "A", "overwrite": true})",
      R"({"command": "save", "name": "A", "overwrite": 1})",
      R"({"command": "list", "json": 1})",
      R"({"command": "list", "command": "quit"})",  // a member twice
      R"({"command": "restore", "name": "A", "name": "B"})",
      R"({"command": "list"} trailing)",
      "{\"command\": \"save\", \"name\": \"\xff\"}",  // not UTF-8
  };
  for (const char* line : lines)
    EXPECT_EQ(problemOf(Commands::decodeRequest(line)), "The request is malformed.") << line;
  EXPECT_EQ(problemOf(Commands::decodeRequest(R"({"command": "delete", "name": "A"})")), "Unknown command.");
}

TEST_F(CommandsTest, AnswersAreReadStrictly) {
  auto reply = Commands::decodeReply(Commands::encode(Commands::Reply{3, "Profile 'X' does not exist.", true}));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->exit, 3);
  EXPECT_EQ(reply->output, "Profile 'X' does not exist.");
  EXPECT_FALSE(reply->notified) << "stays on the app's side";
  for (const char* line :
       {"", "{}", R"({"exit": "0", "output": ""})", R"({"exit": 0})", R"({"exit": 300, "output": ""})",
        R"({"exit": 0, "output": "", "more": 1})", R"({"exit": 1.5, "output": ""})"})
    EXPECT_FALSE(Commands::decodeReply(line)) << line;
}

TEST_F(CommandsTest, RejectionsAreAnswersWithExitOne) {
  using Rejection = platform::CommandServer::Rejection;
  for (auto why : {Rejection::otherUser, Rejection::tooLong, Rejection::unreadable}) {
    auto reply = Commands::decodeReply(Commands::rejection(why));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->exit, Commands::Exit::failed);
    EXPECT_FALSE(reply->output.empty());
  }
}

TEST_F(CommandsTest, URLsNameARestoreOrASaveAndNothingElse) {
  struct Case {
    std::string url;
    Kind kind;
    std::string name;
  };
  const Case good[] = {
      {"kivora://restore/Home", Kind::restore, "Home"},
      {"kivora://save/Home", Kind::save, "Home"},
      {"KIVORA://Restore/Home", Kind::restore, "Home"},
      {"kivora://restore/Home%20Office", Kind::restore, "Home Office"},
      {"kivora://restore/B%C3%BCro", Kind::restore, "Büro"},
      {"kivora://restore/%e2%9c%88", Kind::restore, "✈"},
      {"kivora://undo", Kind::undo, ""},
      {"Kivora://UNDO/", Kind::undo, ""},
  };
  for (const auto& c : good) {
    auto parsed = Commands::fromURL(c.url);
    ASSERT_TRUE(std::holds_alternative<Request>(parsed)) << c.url << ": " << problemOf(parsed);
    // A URL never carries the overwrite: the app asks.
    EXPECT_EQ(std::get<Request>(parsed), (Request{c.kind, c.name, false, false})) << c.url;
  }
  const char* bad[] = {
      "kivora://restore/",
      "kivora://restore",
      "kivora://",
      "kivora://list/Home",
      "kivora://quit/x",
      "kivora://restore/a/b",
      "kivora://restore/Home?iconsOnly=1",
      "kivora://restore/Home#x",
      "kivora://restore/%",
      "kivora://restore/%4",
      "kivora://restore/%zz",
      "kivora://restore/%FF",
      "http://restore/Home",
      "kivora:restore/Home",
      "xkivora://restore/Home",
      "kivora://undo/Home",
      "kivora://undo?x",
      "kivora://save/Home?overwrite=1",
  };
  for (const char* url : bad) EXPECT_EQ(problemOf(Commands::fromURL(url)), std::string("Invalid address: ") + url);
}

TEST_F(CommandsTest, CommandLinesBecomeRequests) {
  struct Case {
    std::vector<std::string> arguments;
    Request request;
  };
  const Case good[] = {
      {{"kivora", "list"}, {Kind::list, "", false, false}},
      {{"kivora", "list", "--json"}, {Kind::list, "", false, true}},
      {{"kivora", "status", "--json"}, {Kind::status, "", false, true}},
      {{"kivora", "restore", "Home"}, {Kind::restore, "Home", false, false}},
      {{"kivora", "restore", "--icons-only", "Home Office"}, {Kind::restore, "Home Office", true, false}},
      {{"kivora", "restore", "Home", "--icons-only"}, {Kind::restore, "Home", true, false}},
      {{"kivora", "restore", "--", "-dash"}, {Kind::restore, "-dash", false, false}},
      {{"kivora", "save", "Work"}, {Kind::save, "Work", false, false}},
      {{"kivora", "save", "--overwrite", "Work"}, {Kind::save, "Work", false, false, true}},
      {{"kivora", "save", "Work", "--overwrite"}, {Kind::save, "Work", false, false, true}},
      {{"kivora", "quit"}, {Kind::quit, "", false, false}},
      {{"kivora", "undo"}, {Kind::undo, "", false, false}},
  };
  for (const auto& c : good) {
    auto parsed = CommandLine::parse(c.arguments);
    ASSERT_TRUE(std::holds_alternative<Request>(parsed)) << testing::PrintToString(c.arguments) << problemOf(parsed);
    EXPECT_EQ(std::get<Request>(parsed), c.request) << testing::PrintToString(c.arguments);
  }
  const std::vector<std::string> bad[] = {
      {"kivora", "restore"},
      {"kivora", "restore", "A", "B"},
      {"kivora", "save", "--json", "A"},
      {"kivora", "list", "A"},
      {"kivora", "quit", "now"},
      {"kivora", "list", "--icons-only"},
      {"kivora", "frobnicate"},
      {"kivora", "status", "-j"},
      {"kivora", "undo", "Home"},
      {"kivora", "restore", "A", "--overwrite"},
  };
  for (const auto& arguments : bad) {
    std::string problem = problemOf(CommandLine::parse(arguments));
    EXPECT_NE(problem.find("See 'kivora --help'."), std::string::npos) << testing::PrintToString(arguments);
  }
}

TEST_F(CommandsTest, OnlyOptionsStartTheApp) {
  struct Case {
    std::vector<std::string> arguments;
    bool command;
  };
  const Case cases[] = {
      {{"kivora"}, false},
      {{"kivora", "--launched-at-login"}, false},
      {{"kivora", "-platform", "offscreen"}, false},
      {{"kivora", "--help"}, true},
      {{"kivora", "-h"}, true},
      {{"kivora", "--version"}, true},
      {{"kivora", "list"}, true},
      {{"kivora", "frobnicate"}, true},  // answered with the usage, not with a second app
  };
  for (const auto& c : cases)
    EXPECT_EQ(CommandLine::isCommand(c.arguments), c.command) << testing::PrintToString(c.arguments);
}

}  // namespace
