#include <chrono>

#include "base/async/worker.h"
#include "host/my_application.h"

int main(int argc, char** argv) {
  MyApplication* app = my_application_new();
  int status = g_application_run(G_APPLICATION(app), argc, argv);
  g_object_unref(app);
  // A worker still running (a picture decode, a reply being read) would use what the libraries'
  // exit handlers free.
  base::waitForWorkers(std::chrono::seconds(10));
  return status;
}
