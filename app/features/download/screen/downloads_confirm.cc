/*
 * Words the question asked before downloads are removed and shows it as a destructive
 * confirmation, handing back the user's answer.
 */
#include "features/download/screen/downloads_confirm.h"

#include "core/i18n/tr.h"
#include "core/widgets/settings_kit.h"

namespace bl {

// n is the number chosen and d how many of them are finished. Of three, d = 0 asks to cancel, d =
// 3 to delete and d = 1 to remove. The zero test comes first, so n = 0 would also read as a
// cancel.
RemovalQuestion removalQuestion(std::int64_t n, std::int64_t d) {
  const std::string noun = n != 1 ? tr("downloads") : tr("download");
  if (d == 0)
    return {trf("Cancel {0} {1}?", {n, noun}), tr("What has downloaded so far is deleted."),
            trf("Cancel {0}", {n != 1 ? tr("them") : tr("it")})};
  if (d == n)
    return {trf("Delete {0} {1}?", {n, noun}),
            n != 1 ? tr("The files are deleted from this device.") : tr("The file is deleted from this device."),
            tr("Delete")};
  return {trf("Remove {0} {1}?", {n, noun}),
          tr("Unfinished ones are cancelled, and finished files are deleted from this device."), tr("Delete")};
}

base::Task<bool> confirmRemoval(ui::Context& cx, std::int64_t count, std::int64_t done) {
  RemovalQuestion q = removalQuestion(count, done);
  auto asking = confirmDestructive(cx, q.title, q.message, q.confirm);
  co_return co_await asking;
}

}  // namespace bl
