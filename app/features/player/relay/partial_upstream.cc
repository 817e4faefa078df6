/*
 * Hands out an address to fetch from, or says there is none for good (`refused`) or for now
 * (`offline`). url() lets one caller run _ask() and parks later ones on a shared Pending. _ask()
 * tries the fixed address, then the held session, then a renewal and last a new claim. Two flags
 * cut this path short: _closed from close() and _refused after a definite no.
 */
#include "features/player/relay/partial_upstream.h"

#include "core/api/api_exception.h"
#include "features/player/launch/stream_refusal.h"

namespace bl {

std::shared_ptr<PartialUpstream> PartialUpstream::create(PartialUpstreamFile file) {
  return std::shared_ptr<PartialUpstream>(new PartialUpstream(std::move(file)));
}

// Null and exceptions other than ApiException give false, so _ask() answers `offline` for them and
// a later question tries again.
bool PartialUpstream::answeredNo(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const ApiException& e) {
    // One rule for every stream claim: only a definite refusal is kept for the file.
    return isDefiniteStreamRefusal(e);
  } catch (...) {
  }
  return false;
}

base::Task<UpstreamAnswer> PartialUpstream::url(bool refresh) {
  // Keeps this object alive across the waits, even when the last outside owner lets go.
  auto self = shared_from_this();
  if (auto pending = _pending) {
    co_await pending->done.wait();
    co_return pending->answer;
  }
  auto pending = std::make_shared<Pending>();
  _pending = pending;
  auto asking = _ask(refresh);
  pending->answer = co_await asking;
  // Cleared before the event is set, so a caller that asks again on waking starts a new question
  // instead of joining this finished one.
  if (_pending == pending) _pending.reset();
  pending->done.set();
  co_return pending->answer;
}

base::Task<UpstreamAnswer> PartialUpstream::_ask(bool refresh) {
  if (_closed || _refused) co_return UpstreamAnswer::refused();
  if (_file.fixedUrl && !_file.fixedUrl->empty()) {
    // A store address cannot be renewed.
    if (refresh) co_return UpstreamAnswer::refused();
    co_return UpstreamAnswer::address(*_file.fixedUrl);
  }
  if (_session && !_session->url.empty() && !refresh) co_return UpstreamAnswer::address(_session->url);
  try {
    std::optional<StreamSession> next;
    // When the renewal throws, _session is still in place: unless that was a definite refusal,
    // url(false) goes on answering with its address.
    if (_session) {
      auto renewing = StreamApi::renew(_session->sessionToken);
      next = co_await renewing;
    }
    if (!next || next->url.empty()) {
      if (_session) _release(_session->sessionToken);
      _session.reset();
      StreamFile file{.channelId = _file.channelId,
                      .contentId = _file.contentId,
                      .messageId = _file.messageId,
                      .sizeBytes = _file.sizeBytes,
                      .title = _file.title};
      auto claiming = StreamApi::claim(std::move(file));
      next = co_await claiming;
    }
    // close() may have run during a wait, when this new session was not yet in _session, so it has
    // to be released here.
    if (_closed) {
      _release(next->sessionToken);
      co_return UpstreamAnswer::refused();
    }
    if (next->url.empty()) {
      _release(next->sessionToken);
      _refused = true;
      co_return UpstreamAnswer::refused();
    }
    _session = next;
    co_return UpstreamAnswer::address(next->url);
  } catch (...) {
    if (answeredNo(std::current_exception())) {
      _refused = true;
      co_return UpstreamAnswer::refused();
    }
  }
  co_return UpstreamAnswer::offline();
}

void PartialUpstream::close() {
  if (_closed) return;
  _closed = true;
  std::optional<StreamSession> session = std::exchange(_session, std::nullopt);
  if (session) _release(session->sessionToken);
}

void PartialUpstream::_release(const std::string& sessionToken) {
  if (sessionToken.empty()) return;
  base::spawn(StreamApi::close(sessionToken, kCloseReason));
}

}  // namespace bl
