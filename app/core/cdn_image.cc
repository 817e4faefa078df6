/*
 * Turns picture addresses on the image host into addresses of a fitting size, plus a cache key
 * that is the same for differently written forms of one picture. cdnRef looks in its memo and
 * otherwise calls build, which parses the address and gives foreign ones back unchanged;
 * cdnProvider wraps the result in a resized image source with a memo of its own. The memos are
 * static and hold no lock, so callers must not use them from several threads at once. hdStill and
 * heroImage rewrite addresses separately, without the memos.
 */
#include "core/cdn_image.h"

#include <glib.h>

#include <cmath>
#include <cstdlib>
#include <deque>
#include <regex>
#include <unordered_map>

#include "core/service_host.h"
#include "platform/images/network_image.h"

namespace bl {

namespace {

// Indexed by the CdnBucket value in widthOf, so the order must match the enumerators; forPixels
// also needs it to rise.
constexpr int kWidths[] = {160, 200, 320, 640, 1280};
constexpr std::size_t kMemoEntries = 512;
constexpr std::size_t kProviderEntries = 256;

struct Parsed {
  std::string scheme, authority, path;
  std::optional<std::string> query;
};

std::string authorityOf(GUri* u) {
  std::string host = g_uri_get_host(u) ? g_uri_get_host(u) : "";
  // Host names ignore case, and onImageHost compares plain text.
  for (char& c : host) c = char(g_ascii_tolower(c));
  if (g_uri_get_port(u) > 0) host += ":" + std::to_string(g_uri_get_port(u));
  return host;
}

std::optional<Parsed> parse(std::string_view address) {
  const std::string text(address);
  // The encoded flag keeps percent escapes as written, so a rebuilt address still names the same
  // file.
  GUri* u = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!u) return std::nullopt;
  Parsed p;
  p.scheme = g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "";
  p.authority = authorityOf(u);
  p.path = g_uri_get_path(u) ? g_uri_get_path(u) : "";
  if (g_uri_get_query(u)) p.query = g_uri_get_query(u);
  g_uri_unref(u);
  if (p.scheme.empty()) return std::nullopt;
  return p;
}

bool onImageHost(const Parsed& p) { return p.authority == cdnHost(); }

std::string withoutExtension(const std::string& name) {
  auto dot = name.rfind('.');
  auto slash = name.rfind('/');
  // A dot inside a folder name is no extension: "v1.2/a" stays whole, while "v1.2/a.jpg" loses
  // ".jpg".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name;
  return name.substr(0, dot);
}

// Widths are listed in rising order, since build takes the first that is wide enough.
const std::vector<int>* bakedRung(const std::string& segment) {
  static const std::unordered_map<std::string, std::vector<int>> rungs = {
      {"poster", {160, 320, 640}}, {"backdrop", {640, 1280}}, {"person", {200}}, {"still", {320}}, {"studio", {160}},
  };
  auto it = rungs.find(segment);
  return it == rungs.end() ? nullptr : &it->second;
}

// Strips what differs between forms of one picture: the resize prefix with its options, a leading
// "d/320/" or the like, and the extension. At width 320, "/poster/a.jpg" and
// "/d/320/poster/a.webp" both give "poster/a@320". None when nothing follows a prefix; cdnProvider
// then uses the address as the key.
std::optional<std::string> canonicalKey(std::string path, const std::optional<std::string>& query, int width) {
  static const std::string kResize = "/cdn-cgi/image/";
  if (auto at = path.find(kResize); at != std::string::npos) {
    auto slash = path.find('/', at + kResize.size());
    if (slash == std::string::npos) return std::nullopt;
    path = path.substr(slash);
  }
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  if (path.rfind("d/", 0) == 0) {
    auto slash = path.find('/', 2);
    if (slash == std::string::npos) return std::nullopt;
    path = path.substr(slash + 1);
  }
  if (path.empty()) return std::nullopt;
  std::string key = withoutExtension(path);
  if (query && !query->empty()) key += "?" + *query;
  return key + "@" + std::to_string(width);
}

CdnRef build(std::string_view address, CdnBucket bucket, int decodeWidth) {
  auto p = parse(address);
  if (!p || !onImageHost(*p)) return {decodeWidth, std::nullopt, std::string(address)};
  const int width = widthOf(bucket);
  const std::string origin = p->scheme + "://" + p->authority;
  std::string url;
  int keyWidth = width;
  if (p->path.rfind("/d/", 0) == 0) {
    url = std::string(address);
  } else {
    std::string name = p->path.empty() ? p->path : p->path.substr(p->path[0] == '/' ? 1 : 0);
    const std::string query = p->query && !p->query->empty() ? "?" + *p->query : "";
    std::string segment;
    if (auto slash = name.find('/'); slash != std::string::npos && slash > 0) segment = name.substr(0, slash);
    if (const auto* baked = segment.empty() ? nullptr : bakedRung(segment)) {
      // Starts from the widest in case none reaches the bucket: a 200 bucket takes the poster at
      // 320, a 1280 bucket gets 640.
      int rung = baked->back();
      for (int w : *baked) {
        if (w >= width) {
          rung = w;
          break;
        }
      }
      url = origin + "/d/" + std::to_string(rung) + "/" + withoutExtension(name) + ".webp";
      // Keyed by the width in the new address, so buckets 200 and 320 of a poster share one entry.
      keyWidth = rung;
    } else if (address.find("/cdn-cgi/image/") != std::string_view::npos) {
      static const std::regex option(R"(width=\d+)");
      url = std::regex_replace(std::string(address), option, "width=" + std::to_string(width),
                               std::regex_constants::format_first_only);
    } else {
      url = origin + "/cdn-cgi/image/width=" + std::to_string(width) + ",quality=78,format=auto/" + name + query;
    }
  }
  return {decodeWidth, canonicalKey(p->path, p->query, keyWidth), url};
}

// Answers by key, the oldest dropped first beyond `limit`.
template <typename V, std::size_t limit>
struct Memo {
  std::unordered_map<std::string, V> answers;
  std::deque<std::string> order;
  const V* find(const std::string& key) const {
    auto it = answers.find(key);
    return it == answers.end() ? nullptr : &it->second;
  }
  // Expects a key that find has just missed: a repeated key would enter order twice while emplace
  // kept the old value.
  void put(std::string key, V value) {
    if (order.size() >= limit) {
      answers.erase(order.front());
      order.pop_front();
    }
    order.push_back(key);
    answers.emplace(std::move(key), std::move(value));
  }
};

Memo<CdnRef, kMemoEntries>& memo() {
  static Memo<CdnRef, kMemoEntries> m;
  return m;
}

Memo<ui::ImageSource, kProviderEntries>& providers() {
  static Memo<ui::ImageSource, kProviderEntries> m;
  return m;
}

}  // namespace

int widthOf(CdnBucket bucket) { return kWidths[static_cast<int>(bucket)]; }

CdnBucket CdnBuckets::forPixels(double pixels) {
  for (int i = 0; i < 4; ++i) {
    // Compares with the geometric mean of neighbouring widths, without a root: 250 pixels gives
    // 62500, below 200 x 320 = 64000, so 200 is chosen, while 260 gives 67600 and moves on to 320.
    if (double(kWidths[i]) * kWidths[i + 1] >= pixels * pixels) return static_cast<CdnBucket>(i);
  }
  return CdnBucket::w1280;
}

std::string cdnHost() {
  if (GUri* u = g_uri_parse(cdnOrigin().c_str(), G_URI_FLAGS_NONE, nullptr)) {
    std::string host = authorityOf(u);
    g_uri_unref(u);
    if (!host.empty()) return host;
  }
  return std::string(kCdnHost);
}

int cdnDecodeWidth(CdnBucket bucket, std::optional<double> painted) {
  const int width = widthOf(bucket);
  if (!painted || std::isnan(*painted)) return width;
  const double rounded = std::round(*painted);
  // At least 1, as 0.3 rounds to 0, and at most the bucket's width.
  return int(std::clamp(rounded, 1.0, double(width)));
}

CdnRef cdnRef(std::string_view address, CdnBucket bucket, std::optional<double> paintedPixels) {
  const int decode = cdnDecodeWidth(bucket, paintedPixels);
  if (address.empty()) return {decode, std::nullopt, ""};
  // The decode width belongs in the key because it is part of the answer. cdnRefRemembered builds
  // the same text and must change along with it.
  std::string key = std::to_string(widthOf(bucket)) + "|" + std::to_string(decode) + "|" + std::string(address);
  auto& m = memo();
  if (const CdnRef* known = m.find(key)) return *known;
  CdnRef ref = build(address, bucket, decode);
  m.put(std::move(key), ref);
  return ref;
}

ui::ImageSource cdnProvider(std::string_view address, CdnBucket bucket, std::optional<double> paintedPixels) {
  CdnRef ref = cdnRef(address, bucket, paintedPixels);
  // Sources share an entry when key and decode width agree, even if the addresses differ; the
  // address seen first is then the one used.
  const std::string cacheKey = ref.key.value_or(ref.url);
  std::string key = cacheKey + "|" + std::to_string(ref.decodeWidth);
  auto& m = providers();
  if (const ui::ImageSource* known = m.find(key)) return *known;
  ui::ImageSource source =
      ui::resizedImage(platform::networkImage(ref.url, nullptr, cacheKey), {.width = ref.decodeWidth});
  m.put(std::move(key), source);
  return source;
}

std::string cdnImage(std::string_view address, double pixels) {
  return cdnRef(address, CdnBuckets::forPixels(pixels)).url;
}

std::string hdStill(std::string_view address, std::optional<double> paintedWidth) {
  std::string host = cdnHost();
  std::string escaped;
  // Escapes the host so that its dots match dots and not any character.
  for (char c : host) {
    if (std::string_view(".^$|()[]{}*+?\\").find(c) != std::string_view::npos) escaped += '\\';
    escaped += c;
  }
  const std::regex still("^(https://" + escaped + "/d/)(320|640|960)(/(?:still|epframe)/[^?#]+\\.webp)$");
  std::smatch m;
  const std::string text(address);
  if (!std::regex_match(text, m, still)) return text;
  // An unknown width takes the largest; 400 painted pixels take 640, and 641 already takes 960.
  const char* width = "960";
  if (paintedWidth && !std::isnan(*paintedWidth)) {
    if (*paintedWidth <= 320) {
      width = "320";
    } else if (*paintedWidth <= 640) {
      width = "640";
    }
  }
  return m[1].str() + width + m[3].str();
}

std::string heroImage(std::string_view address, bool large) {
  auto p = parse(address);
  // Addresses that are already resized or under "/d/" stay as they are, so a second pass over a
  // result changes nothing.
  if (!p || !onImageHost(*p) || p->path.rfind("/cdn-cgi/image/", 0) == 0 || p->path.rfind("/d/", 0) == 0) {
    return std::string(address);
  }
  return p->scheme + "://" + p->authority + "/cdn-cgi/image/width=" + (large ? "3840" : "2560") +
         ",quality=82,format=auto" + p->path;
}

std::size_t cdnRefMemoSize() { return memo().order.size(); }

bool cdnRefRemembered(std::string_view address, CdnBucket bucket, std::optional<double> paintedPixels) {
  const std::string key = std::to_string(widthOf(bucket)) + "|" +
                          std::to_string(cdnDecodeWidth(bucket, paintedPixels)) + "|" + std::string(address);
  return memo().answers.count(key) > 0;
}

std::size_t cdnProviderMemoSize() { return providers().order.size(); }

void resetCdnMemoForTest() {
  memo() = {};
  providers() = {};
}

}  // namespace bl
