/*
 * Wraps a THttpServerCore behind a mutex. Start builds and starts a core and stores it only on
 * success, Stop takes it out under the lock and stops it outside, and the queries read through it,
 * reporting 0 while none is held.
 */
#include "platform/http/http_server.h"

#include "platform/http/server_core.h"

namespace qm {

THttpServer::THttpServer() = default;

THttpServer::~THttpServer() { Stop(); }

bool THttpServer::Start(const THttpServerConfig& config) {
  std::lock_guard<std::mutex> guard(fLock);
  if (fCore) {
    fLastError = "The server is already running.";
    return false;
  }
  // Held by shared_ptr so Stop can keep the core alive after fCore is cleared.
  auto core = std::make_shared<THttpServerCore>(config, Events);
  std::string error;
  if (!core->Start(error)) {
    fLastError = error;
    return false;
  }
  fLastError.clear();
  fCore = std::move(core);
  return true;
}

void THttpServer::Stop() {
  std::shared_ptr<THttpServerCore> core;
  {
    std::lock_guard<std::mutex> guard(fLock);
    // Moving out leaves fCore empty, so Active turns false at once and a second Stop finds nothing
    // to stop.
    core = std::move(fCore);
  }
  // Outside the lock: the session end events may ask this server questions.
  if (core) core->Stop();
}

bool THttpServer::Active() const {
  std::lock_guard<std::mutex> guard(fLock);
  return fCore != nullptr;
}

uint16_t THttpServer::Port() const {
  std::lock_guard<std::mutex> guard(fLock);
  return fCore ? fCore->Port() : 0;
}

int THttpServer::ConnectionCount() const {
  std::lock_guard<std::mutex> guard(fLock);
  return fCore ? fCore->ConnectionCount() : 0;
}

int THttpServer::SessionCount() const {
  std::lock_guard<std::mutex> guard(fLock);
  return fCore ? fCore->SessionCount() : 0;
}

std::string THttpServer::LastError() const {
  std::lock_guard<std::mutex> guard(fLock);
  return fLastError;
}

}  // namespace qm
