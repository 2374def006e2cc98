// Another program at the learning records, for the tests:
//   learning_peer lock DB              holds DB locked (nobody else may read or write it) until
//                                      its standard input closes; prints "locked" once it holds it
//   learning_peer write FOLDER CHILD N records N answers for CHILD, as a second running copy of
//                                      the game would, and exits once they are written
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/learning_store.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "lock") == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(argv[2], &db) != SQLITE_OK) return 1;
    if (sqlite3_exec(db,
                     "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; "
                     "CREATE TABLE IF NOT EXISTS peer_lock(x); INSERT INTO peer_lock VALUES(1);",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "learning_peer: %s\n", sqlite3_errmsg(db));
      return 1;
    }
    std::printf("locked\n");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
  }
  if (argc == 5 && std::strcmp(argv[1], "write") == 0) {
    platform::LearningStore store(argv[2]);
    const int n = std::atoi(argv[4]);
    for (int i = 0; i < n; ++i) {
      platform::AnswerRecord r;
      r.child = argv[3];
      r.asked = {i % 7, (i / 7) % 7};
      r.held = 1;
      r.clicked = r.asked;
      r.ms = std::uint32_t(1000 + i);
      store.Record(r);
    }
    return store.Flush() ? 0 : 1;
  }
  std::fprintf(stderr, "usage: learning_peer lock DB | write FOLDER CHILD N\n");
  return 2;
}
