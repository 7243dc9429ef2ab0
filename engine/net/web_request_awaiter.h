// Waiting for a web request from an async task or a frame routine.
//
//   Task<> LoadAsync(CancellationToken token) {
//     auto request = http.GetText(url);
//     co_await AwaitWebRequest(request, token);  // TaskCanceled when the token is cancelled
//     ...
//   }
//   Routine LoadRoutine() {
//     WebRequestScope scope(http.GetImage(url));  // cancels the request if the routine stops
//     co_await WaitForWebRequest(scope.request());
//     ...
//   }
#pragma once

#include <memory>
#include <utility>

#include "engine/flow/routine.h"
#include "engine/flow/task.h"
#include "engine/net/http_client.h"

namespace engine {

// Cancels its request when it goes out of scope before the request is done: when the task or
// routine holding it ends, is cancelled or is stopped, the transfer stops with it.
class WebRequestScope {
 public:
  explicit WebRequestScope(std::shared_ptr<WebRequest> request) : request_(std::move(request)) {}
  WebRequestScope(const WebRequestScope&) = delete;
  WebRequestScope& operator=(const WebRequestScope&) = delete;
  ~WebRequestScope() {
    if (request_) request_->Cancel();
  }
  const std::shared_ptr<WebRequest>& request() const { return request_; }

 private:
  std::shared_ptr<WebRequest> request_;
};

// Ends when `request` is done (it is then Succeeded, Failed or Canceled); a cancelled `token`
// cancels the request and ends the task with TaskCanceled. A null request is done at once.
inline Task<> AwaitWebRequest(std::shared_ptr<WebRequest> request, CancellationToken token = {}) {
  if (!request) co_return;
  WebRequestScope scope(request);
  co_await Until([r = request.get()] { return r->IsDone(); }, token);
}

// For routines: resumes once `request` is done (a null request counts as done).
inline WaitUntil WaitForWebRequest(std::shared_ptr<WebRequest> request) {
  return WaitUntil{[r = std::move(request)] { return !r || r->IsDone(); }};
}

}  // namespace engine
