// Runs tools/web_test_server.py for one test program: a local HTTPS server on 127.0.0.1 with a
// throwaway certificate authority. The server stops when this object goes, or when the test
// program dies (its stdin closes).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine::testing {

class WebTestServer {
 public:
  WebTestServer() {
    static int counter = 0;
    logFile = std::filesystem::temp_directory_path() /
              ("bk-web-log-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::remove(logFile);
    const std::string script = BK_SOURCE_ASSETS "/../tools/web_test_server.py";
    int toServer[2];
    int fromServer[2];
    if (::pipe(toServer) != 0 || ::pipe(fromServer) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(toServer[0], 0);
      ::dup2(fromServer[1], 1);
      ::close(toServer[1]);
      ::close(fromServer[0]);
      const std::string log = logFile.string();
      ::execlp("python3", "python3", script.c_str(), "--log", log.c_str(), "--exit-on-eof",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(toServer[0]);
    ::close(fromServer[1]);
    stdin_ = toServer[1];
    ::fcntl(stdin_, F_SETFD, FD_CLOEXEC);
    std::string line;
    char c = 0;
    while (::read(fromServer[0], &c, 1) == 1 && c != '\n')
      line += c;
    ::close(fromServer[0]);
    const auto info = nlohmann::json::parse(line, nullptr, false);
    if (!info.is_object()) return;
    base = info.value("base", "");
    untrustedBase = "https://127.0.0.1:" + std::to_string(info.value("untrustedPort", 0));
    misnamedBase = "https://127.0.0.1:" + std::to_string(info.value("misnamedPort", 0));
    plainPort = info.value("plainPort", 0);
    ca = info.value("ca", "");
  }
  ~WebTestServer() {
    if (stdin_ >= 0) ::close(stdin_);
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(logFile);
  }
  WebTestServer(const WebTestServer&) = delete;
  WebTestServer& operator=(const WebTestServer&) = delete;

  bool ok() const { return !base.empty() && !ca.empty(); }

  // Every request so far, "GET /path?query", in arrival order.
  std::vector<std::string> Requests() const {
    std::vector<std::string> lines;
    std::ifstream in(logFile);
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }
  // How many requests so far had a path starting with `prefix`.
  int Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& line : Requests())
      n += line.rfind("GET " + prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  std::string base;           // "https://127.0.0.1:PORT", certificate from `ca`
  std::string untrustedBase;  // the same server with a certificate nobody trusts
  std::string misnamedBase;   // a trusted certificate for another name, escape codes in it
  int plainPort = 0;          // the same server in plain HTTP; its requests log as "http:/..."
  std::string ca;             // PEM of the throwaway authority
  std::filesystem::path logFile;

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
};

}  // namespace engine::testing
