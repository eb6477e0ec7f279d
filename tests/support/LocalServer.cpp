#include "support/LocalServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

struct LocalServer::Credentials {
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;

  Credentials() {
    key = EVP_EC_gen("P-256");
    certificate = X509_new();
    if (!key || !certificate) throw std::runtime_error("cannot create test credentials");
    X509_set_version(certificate, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    for (auto [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      X509_add_ext(certificate, extension, -1);
      X509_EXTENSION_free(extension);
    }
    if (X509_sign(certificate, key, EVP_sha256()) == 0) throw std::runtime_error("cannot sign test certificate");
  }
  ~Credentials() {
    X509_free(certificate);
    EVP_PKEY_free(key);
  }

  std::string pem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    long length = BIO_get_mem_data(bio, &data);
    std::string text(data, static_cast<size_t>(length));
    BIO_free(bio);
    return text;
  }
};

std::string LocalServer::Request::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? std::string() : it->second;
}

LocalServer::LocalServer(Scheme scheme) {
  if (scheme == Scheme::https) {
    credentials_ = std::make_unique<Credentials>();
    server_ = std::make_unique<httplib::SSLServer>(credentials_->certificate, credentials_->key);
    char pattern[] = "/tmp/kivora-server-cert-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("cannot create certificate file");
    ::close(fd);
    certificateFile_ = pattern;
    std::ofstream(certificateFile_) << credentials_->pem();
    scheme_ = "https";
  } else {
    server_ = std::make_unique<httplib::Server>();
    scheme_ = "http";
  }
  server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex_);
    Request recorded{request.path, {}};
    for (const auto& [name, value] : request.headers) recorded.headers.emplace(name, value);
    requests_.push_back(std::move(recorded));
    auto it = answers_.find(request.path);
    if (it == answers_.end()) {
      response.status = 404;
      return;
    }
    const Answer answer = it->second;
    response.status = answer.status;
    switch (answer.kind) {
      case Kind::plain: response.set_content(answer.body, "application/octet-stream"); break;
      case Kind::chunked:
        response.set_chunked_content_provider("application/octet-stream",
                                              [body = answer.body](std::size_t offset, httplib::DataSink& sink) {
                                                if (offset < body.size())
                                                  sink.write(body.data() + offset, body.size() - offset);
                                                else sink.done();
                                                return true;
                                              });
        break;
      case Kind::redirect: response.set_header("Location", answer.body); break;
      case Kind::stalled:
        response.set_content_provider(
            answer.declaredLength, "application/octet-stream",
            [this, first = answer.body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
              if (offset == 0 && !first.empty()) {
                sink.write(first.data(), first.size());
                std::lock_guard guard(mutex_);
                ++stalledAnswers_;
                changed_.notify_all();
                return true;
              }
              std::unique_lock guard(mutex_);
              changed_.wait(guard, [&] { return stopping_; });
              return false;
            });
        break;
    }
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind the test server");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  // The socket already listens; waiting here only makes stop() safe.
  while (!server_->is_running()) std::this_thread::yield();
}

LocalServer::~LocalServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  server_->stop();
  thread_.join();
  server_.reset();
  if (!certificateFile_.empty()) ::unlink(certificateFile_.c_str());
}

void LocalServer::serve(const std::string& path, int status, std::string body) {
  std::lock_guard lock(mutex_);
  answers_[path] = {status, std::move(body)};
}

void LocalServer::serveChunked(const std::string& path, std::string body) {
  std::lock_guard lock(mutex_);
  answers_[path] = {200, std::move(body), Kind::chunked};
}

void LocalServer::redirect(const std::string& path, const std::string& location) {
  std::lock_guard lock(mutex_);
  answers_[path] = {302, location, Kind::redirect};
}

void LocalServer::serveStalled(const std::string& path, std::size_t declaredLength, std::string first) {
  std::lock_guard lock(mutex_);
  answers_[path] = {200, std::move(first), Kind::stalled, declaredLength};
}

bool LocalServer::waitUntilStalled(double seconds) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stalledAnswers_ > 0; });
}

std::string LocalServer::baseURL() const { return scheme_ + "://127.0.0.1:" + std::to_string(port_); }

std::vector<LocalServer::Request> LocalServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}
