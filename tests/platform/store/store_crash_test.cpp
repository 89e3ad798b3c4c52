// A store process killed outright (SIGKILL) right after a write returned loses no acknowledged write.
#include "platform/store/store.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Key(int i) {
  std::string key = "n";  // appended, not "n" + ..., which trips a false warning of GCC 12 at -O3
  key += std::to_string(i);
  return key;
}

TEST(StoreCrash, KilledProcessLosesNoAcknowledgedWrite) {
  std::string pattern = (fs::temp_directory_path() / "gunward-crash-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child writes forever, single writes and transactions in turn, acknowledging each one
    // only after the call returned.
    close(pipeFds[0]);
    auto store = Engine::KeyValueStore::Open(dir);
    for (int i = 0;; ++i) {
      bool ok;
      if (i % 2 == 0) {
        ok = store->SetInt(Key(i), i);
      } else {
        Engine::Store::Transaction t(*store);
        t.SetInt(Key(i), i);
        t.SetInt("last", i);
        ok = t.Commit();
      }
      if (!ok || write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(3);
    }
  }
  close(pipeFds[1]);
  int acked = -1;
  for (int k = 0; k < 120; ++k)
    ASSERT_EQ(read(pipeFds[0], &acked, sizeof acked), static_cast<ssize_t>(sizeof acked));
  // Killed right after the acknowledgement of write number `acked` arrived.
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeFds[0]);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(fs::exists(dir / "progress.db-wal")) << "the killed process had no clean close";

  auto store = Engine::KeyValueStore::Open(dir);
  for (int i = 0; i <= acked; ++i) ASSERT_EQ(store->GetInt(Key(i), -1), i) << i;
  // Whatever landed after the last acknowledgement landed whole: a transaction's two keys together.
  const int last = store->GetInt("last", -1);
  EXPECT_GE(last, acked % 2 == 1 ? acked : acked - 1);
  EXPECT_EQ(store->GetInt(Key(last), -1), last);
  for (int i = acked + 1; store->HasKey(Key(i)); ++i) {
    if (i % 2 == 1) {
      EXPECT_LE(i, last) << "a transaction's key landed without its partner";
    }
  }
  store.reset();
  fs::remove_all(dir);
}

}  // namespace
