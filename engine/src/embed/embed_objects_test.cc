/*
 * Runs neededLibraries over the test program's own ELF file, first whole, then cut short or
 * altered in memory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <elf.h>

#include "embed_internal.h"

namespace ui {
namespace {

// If the read fails, data stays null and size 0, so the result is an empty vector and the
// expectation reports it.
std::vector<guint8> ownExecutable() {
  gchar* data = nullptr;
  gsize size = 0;
  EXPECT_TRUE(g_file_get_contents("/proc/self/exe", &data, &size, nullptr));
  std::vector<guint8> out(data, data + size);
  g_free(data);
  return out;
}

TEST(NeededLibraries, NamesWhatARealExecutableLinksAgainst) {
  const auto elf = ownExecutable();
  const auto names = neededLibraries(elf.data(), elf.size());
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const std::string& n) { return n.rfind("libc.so", 0) == 0; }))
      << names.size();
}

TEST(NeededLibraries, DamagedOrForeignFilesGiveNoNamesAndNeverReadPastTheEnd) {
  auto elf = ownExecutable();
  const std::vector<guint8> text = {'#', '!', '/', 'b', 'i', 'n'};
  EXPECT_TRUE(neededLibraries(text.data(), text.size()).empty());
  // 16 bytes hold the magic and the class but not the full header, so the size check must refuse
  // them.
  EXPECT_TRUE(neededLibraries(elf.data(), 16).empty());
  // Cut where the headers, the dynamic table or the strings would be: whatever is named is whole.
  for (gsize cut : {gsize(64), gsize(200), elf.size() / 4, elf.size() / 2}) {
    std::vector<guint8> part(elf.begin(), elf.begin() + cut);
    for (const auto& n : neededLibraries(part.data(), part.size())) EXPECT_LT(n.size(), 256u);
  }
  // Only the class byte changes, so the magic still matches and the class check alone has to
  // refuse.
  elf[EI_CLASS] = ELFCLASS32;
  EXPECT_TRUE(neededLibraries(elf.data(), elf.size()).empty());
}

}  // namespace
}  // namespace ui
