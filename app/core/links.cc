/*
 * Opens an address by trying one launch mode, then the other, then copying it, and answers with
 * the step that worked. Only https goes past the first try; a tg address fails there.
 * openLinkOrSay runs this chain and hands the outcome to sayCouldNotOpen, which stays silent on
 * success.
 */
#include "core/links.h"

#include <glib.h>

#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "platform/clipboard/clipboard.h"

namespace bl {

namespace {

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(g_ascii_tolower(c));
  return out;
}

struct Address {
  std::string scheme;
  std::string host;
};

// Answers none for text without a scheme, since GLib parses absolute addresses only. The host may
// be missing and then becomes empty. Both parts are copied before the GUri that owns them is
// released.
std::optional<Address> parse(std::string_view url) {
  std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return std::nullopt;
  Address a{lower(g_uri_get_scheme(uri)), g_uri_get_host(uri) ? lower(g_uri_get_host(uri)) : ""};
  g_uri_unref(uri);
  return a;
}

// Holds url by reference across the wait, so the caller's string must outlive the task; openLink
// passes the copy in its own frame. A throwing launcher counts as not opened.
base::Task<bool> tryLaunch(const std::string& url, LaunchMode mode) {
  try {
    co_return co_await platform::launcher().openUrl(url, mode);
  } catch (...) {
    co_return false;
  }
}

}  // namespace

bool isLaunchableUrl(std::optional<std::string_view> url) {
  auto a = parse(url.value_or(""));
  return a && (a->scheme == "https" || a->scheme == "tg");
}

bool isTelegramUrl(std::string_view url) {
  auto a = parse(url);
  if (!a) return false;
  std::string host = a->host.rfind("www.", 0) == 0 ? a->host.substr(4) : a->host;
  return host == "t.me" || host == "telegram.me" || host == "telegram.dog";
}

base::Task<LinkOutcome> openLink(std::string url, OpenLinkOptions options) {
  if (!isLaunchableUrl(url)) co_return LinkOutcome::failed;
  if (co_await tryLaunch(url, options.mode)) co_return LinkOutcome::opened;
  // The same text was parsed by the check above, so the result is there to dereference.
  bool https = parse(url)->scheme == "https";
  if (!https) co_return LinkOutcome::failed;
  LaunchMode other =
      options.mode == LaunchMode::externalApplication ? LaunchMode::inAppBrowserView : LaunchMode::externalApplication;
  // Only the in-app view is asked about; the external mode is taken as available.
  bool otherAvailable = other == LaunchMode::externalApplication || platform::launcher().supportsMode(other);
  if (otherAvailable && co_await tryLaunch(url, other)) co_return LinkOutcome::opened;
  if (!options.allowCopy) co_return LinkOutcome::failed;
  bool copied = false;
  try {
    copied = platform::clipboard().setText(url);
  } catch (...) {
    copied = false;
  }
  co_return copied ? LinkOutcome::copied : LinkOutcome::failed;
}

void sayCouldNotOpen(LinkOutcome outcome, LinkMessenger* messenger, const std::string& label, SayOptions options) {
  // The null test must come before shown().
  if (outcome == LinkOutcome::opened || !messenger || !messenger->shown()) return;
  std::string detail;
  if (outcome == LinkOutcome::copied) {
    detail = options.telegram ? tr("The link is copied. Paste it into Telegram or your browser.")
                              : tr("The link is copied. Paste it into your browser.");
  } else {
    detail = tr("No app on this device could open the link.");
  }
  messenger->showError(trf("Could not open {0}", {label}), detail);
}

base::Task<LinkOutcome> openLinkOrSay(LinkMessenger* messenger, std::string url, std::string label,
                                      OpenLinkOptions options) {
  // The messenger is used again after the wait, so it must still exist then, even if it is no
  // longer shown.
  bool telegram = isTelegramUrl(url);
  LinkOutcome outcome = co_await openLink(url, options);
  sayCouldNotOpen(outcome, messenger, label, {.telegram = telegram});
  co_return outcome;
}

std::string SupportChannel::url() { return siteRoot() + "/support?app=linux"; }

void SupportChannel::remember(std::string_view url) { (void)isLaunchableUrl(url); }

}  // namespace bl
