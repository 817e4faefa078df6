// Test child: "loop FILE" rewrites FILE until killed; each write holds a blob
// whose every byte is the round's letter, so a torn write is easy to see.
// "exit FILE" sets one value and returns from main without flushing.
#include <cstdio>
#include <string>

#include "platform/prefs/prefs.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string mode = argv[1];
  auto prefs = platform::Prefs::open(argv[2]);
  if (mode == "exit") {
    prefs->setString("left.at.exit", "kept");
    return 0;
  }
  for (long round = 1;; ++round) {
    prefs->setInt("round", round);
    prefs->setString("blob", std::string(4 << 20, static_cast<char>('a' + round % 26)));
    prefs->flushSync();
  }
}
