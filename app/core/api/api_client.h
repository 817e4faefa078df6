#pragma once
// ApiClient: the one client of the service's JSON API ("/svc" on the service
// host). It sets the identity headers and cookies, bounds each step in time,
// retries, decodes JSON (large bodies on a worker) and turns every failure
// into an ApiException. GET answers go through three caches: memory (120 s),
// requests in flight, and the catalogue disk cache.
//
//   base::Json home = co_await bl::api().getJson("/api/home");
//   co_await bl::api().postJson("/api/watch-progress", {{"content_id", 42}});

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/event.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_exception.h"
#include "core/api/catalogue_cache.h"
#include "platform/http/http_client.h"

namespace bl {

// One file of a multipart POST.
struct UploadFile {
  std::string field;
  std::string filename;
  std::string bytes;
  std::string contentType;
  std::string path;  // when set, the file is read from here as it uploads (and `bytes` is unused)
};

struct GetOptions {
  bool fresh = false;
  std::optional<QueryMap> query;
  bool retry = true;
};

// An open event stream: the response and the client that serves it alone
// (dropping the client closes the stream).
struct ApiStream {
  std::shared_ptr<platform::HttpClient> client;
  platform::Response response;
};

// A decoded answer: none for an empty body.
using Decoded = std::optional<base::Json>;

// A read's answer with the bytes it came from, for readers that tell an unchanged answer by them.
struct BodyAnswer {
  Decoded json;                             // none also when unchanged
  std::shared_ptr<const std::string> body;  // none when unchanged, or when the read joined one under way
  bool unchanged = false;                   // the body was the known one, byte for byte: nothing decoded
};

// Every exchange holds the client it started on, so a client dropped while its requests run
// (a test's reset) stays until they have ended: they are cancelled and not retried.
class ApiClient : public std::enable_shared_from_this<ApiClient> {
 public:
  static ApiClient& instance();
  // Drops the client and its caches (tests; also re-reads BL_SERVICE_ORIGIN).
  static void resetForTest();
  // Exchanges under way with the service, of this client and of dropped ones (tests let them
  // end before their fixtures go).
  static std::size_t exchangesUnderWay();

  static const char* userAgent;

  base::Task<Decoded> getJson(std::string path, GetOptions options = {});
  // A fresh GET whose body, when it is `known` byte for byte, is not decoded: a poll's unchanged
  // answer costs no parse. Identical GETs under way are joined as with getJson.
  base::Task<BodyAnswer> getJsonUnless(std::string path, std::shared_ptr<const std::string> known,
                                       std::optional<QueryMap> query = std::nullopt);
  base::Task<std::optional<std::string>> getText(std::string path, std::optional<QueryMap> query = std::nullopt);
  base::Task<Decoded> postJson(std::string path, std::optional<base::Json> body = std::nullopt, bool retry = true);
  base::Task<Decoded> postJsonRead(std::string path, base::Json body, std::optional<QueryMap> query = std::nullopt,
                                   bool retry = true);
  base::Task<Decoded> postJsonQuiet(std::string path, base::Json body, platform::Headers headers = {});
  base::Task<Decoded> putJson(std::string path, base::Json body);
  base::Task<Decoded> patchJson(std::string path, base::Json body);
  // DELETE ("delete" is a keyword).
  base::Task<Decoded> del(std::string path);
  base::Task<bool> ping();
  base::Task<Decoded> postMultipart(std::string path, QueryMap fields, std::vector<UploadFile> files);
  // A GET of server-sent events: the open response once its head arrived.
  base::Task<ApiStream> openStream(std::string path, std::optional<QueryMap> query = std::nullopt);

  void clearCache();
  void forgetSession();
  // Drops the answers of the old session when the jar's session token changed.
  void followSession();
  void forgetStreamAnswers();
  // Drops the kept answer of a GET (memory and disk): one its reader refused.
  void forgetAnswer(const std::string& path, const std::optional<QueryMap>& query = std::nullopt);
  bool servesStale(const std::string& path, const std::optional<QueryMap>& query);

  static bool isOurApi(const std::string& url);
  static std::optional<std::string> cookiesFor();

  // The base address ("https://<host>/svc" or BL_SERVICE_ORIGIN + "/svc").
  const std::string& base() const { return _base; }
  std::string uri(const std::string& path, const std::optional<QueryMap>& query = std::nullopt) const;
  // The route name of an address: its path without "/svc".
  std::string apiPath(const std::string& url) const;

  // Request slots read by every exchange.
  static inline std::optional<std::string> partyCode;
  static inline bool freeEpisodeClaim = false;

  // Bodies this long or longer are parsed on a worker.
  static constexpr std::size_t kWorkerDecodeBytes = 65'536;
  // The largest answer body read (far above any real answer); a longer one fails as malformed.
  static constexpr std::int64_t kMaxBodyBytes = 32 << 20;

 private:
  ApiClient();

  struct Probe {
    std::optional<int> status;
  };
  struct CacheEntry {
    base::Json value;
    std::int64_t at = 0;
  };
  struct InFlight {
    base::Event done;
    Decoded value;
    std::exception_ptr error;
    int waiting = 0;  // readers of this answer not yet resumed
    // Of a read that compares bodies: the body it knows (none: any body is news), and what came.
    bool comparing = false;
    std::shared_ptr<const std::string> known, body;
    bool unchanged = false;
  };
  struct SendOptions {
    std::optional<base::Json> body;
    platform::Headers headers;
    bool retry = true;
    bool text = false;
    // A body for which this says true is not decoded (the answer comes back `skipped`).
    std::function<bool(const std::string&)> skipDecode;
    bool keepBody = false;
  };
  // What an exchange answers: decoded JSON or text.
  struct Answer {
    Decoded json;
    std::optional<std::string> text;
    std::shared_ptr<const std::string> body;  // with keepBody
    bool skipped = false;
  };

  base::Task<Answer> send(std::string method, std::string url, SendOptions options);
  // Cancels what this dropped client still has under way, and stops its retries.
  void retire();
  base::Task<Answer> exchange(std::string method, std::string url, SendOptions options,
                              std::optional<std::string> requestId, std::shared_ptr<Probe> probe);
  base::Task<Decoded> decode(std::string body);
  static base::Task<Decoded> decodeStored(std::string text);
  ApiException errorAnswer(int status, const std::string& body, const platform::Response& response);
  platform::Headers identityHeaders(bool withEdition) const;

  bool sameSession(std::int64_t generation);
  void dropMemory() { _memory.clear(); }
  std::optional<base::Json> memoryAnswer(const std::string& key);
  void remember(const std::string& key, base::Json value);
  base::Task<Decoded> fetchShared(std::string path, std::string key, std::string url);
  // Starts the one read of key under way. A comparing read keeps the body, and leaves one
  // equal to `known` undecoded.
  std::shared_ptr<InFlight> startFlight(std::string path, std::string key, std::string url, bool comparing = false,
                                        std::shared_ptr<const std::string> known = nullptr);
  // The answer of a read under way, for one of the readers waiting on it.
  static base::Task<Decoded> awaitFlight(std::shared_ptr<InFlight> flight);
  void revalidate(std::string path, std::string key, std::string url, bool again = false);
  std::unique_ptr<platform::HttpClient> newClient() const;

  std::unique_ptr<platform::HttpClient> _http;
  std::vector<std::pair<std::string, CacheEntry>> _memory;  // insertion order
  std::map<std::string, std::shared_ptr<InFlight>> _inFlight;
  std::optional<std::string> _sessionSeen;
  std::int64_t _sessionGeneration = 0;
  std::string _base, _basePath, _origin, _appValue;
  bool _retired = false;
};

inline ApiClient& api() { return ApiClient::instance(); }

}  // namespace bl
