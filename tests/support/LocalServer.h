#pragma once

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

  // "https://127.0.0.1:40123"
  std::string baseURL() const;
  // A PEM file with the HTTPS server's certificate, to trust it; "" for HTTP.
  const std::string& certificateFile() const { return certificateFile_; }
  std::vector<Request> requests() const;

 private:
  struct Answer {
    int status;
    std::string body;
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
};
