#pragma once

#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// An HTTP or HTTPS server on 127.0.0.1 at a free port, serving canned answers
// to GET requests and recording what it was asked. Stops when destroyed.
// The HTTPS server presents a fresh self-signed certificate for 127.0.0.1.
class LocalServer {
 public:
  enum class Scheme { http, https };

  struct Request {
    std::string path;
    std::multimap<std::string, std::string> headers;
    std::string header(const std::string& name) const;
  };

  explicit LocalServer(Scheme scheme);
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Unknown paths answer 404.
  void serve(const std::string& path, int status, std::string body);
  // As serve, but chunked: the length is not known in advance.
  void serveChunked(const std::string& path, std::string body);
  // Answers with a redirect to `location` (a path on this server or a URL).
  void redirect(const std::string& path, const std::string& location);
  // Announces `declaredLength` bytes, sends `first`, then sends nothing more until
  // the server stops.
  void serveStalled(const std::string& path, std::size_t declaredLength, std::string first);
  // Waits until a stalled answer has sent its first bytes; false after `seconds`.
  bool waitUntilStalled(double seconds);

  // "https://127.0.0.1:40123"
  std::string baseURL() const;
  // A PEM file with the HTTPS server's certificate, to trust it; "" for HTTP.
  const std::string& certificateFile() const { return certificateFile_; }
  std::vector<Request> requests() const;

 private:
  enum class Kind { plain, chunked, redirect, stalled };
  struct Answer {
    int status;
    std::string body;
    Kind kind = Kind::plain;
    std::size_t declaredLength = 0;
  };
  struct Credentials;

  std::unique_ptr<Credentials> credentials_;
  std::unique_ptr<httplib::Server> server_;
  std::string scheme_;
  int port_ = 0;
  std::string certificateFile_;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::map<std::string, Answer> answers_;
  std::vector<Request> requests_;
  std::condition_variable changed_;
  bool stopping_ = false;
  int stalledAnswers_ = 0;
};
