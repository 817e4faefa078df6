#pragma once
// Stand-ins of the service that keep what the program writes while the fake
// runs, installed from the "state.json" of a fixtures folder:
//
//   {"account": {"email": "...", "password": "...", "user": {...}},
//    "otherAccounts": [{"email": "...", "password": "...", "token": "...", "user": {...}}],
//    "membership": {"premium": true, ...},
//    "watchProgress": {"items": [...], "watched": {"12": [{"seasonKey": "s1", "episodeIndex": 0}]}},
//    "streams": {"clips": "/media/clips"},
//    "imageHost": {},
//    "telegramHistory": {"items": [...], "pageSize": 4}}
//
// "account": sign-in with that e-mail and password sets a session cookie that
// get-session answers with the user until sign-out; each of "otherAccounts" signs in the same way with its
// own, or acts with its token ("authorization: Bearer …"): the parties tell it apart by either, the circles by
// its token; the other routes answer its session as the account's. "membership": the answer
// of the membership status for a signed-in viewer. "watchProgress": the list
// and the watched marks take the program's writes. "streams": a claim of
// channel C, message M gets a session whose address is the clip
// "<clips>/C-M.mp4" when the service serves it, and a download claim of it answers that clip's address. "imageHost":
// the service also stands in for the image host (BL_CDN_ORIGIN), whose resized renditions answer the pictures it serves
// unresized. "telegramHistory": the viewer's titles opened in Telegram, listed in pages of at most pageSize, with taps
// added first and removals taken. With an account, membership,
// progress and streams refuse requests without a live session (401). Nothing is written
// back to the folder: a restart begins from the file again.

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

inline constexpr const char* kSessionCookie = "bl.session_token";

void installStatefulRoutes(FakeService& svc, const nlohmann::json& state);

}  // namespace bl::fake
