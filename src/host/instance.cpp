// Single-instance lock: a lock file in the user's runtime directory, never in the game folder.
#include "host/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "host/diag.h"

bool HOSTacquireInstanceLock(const char* name) {
  std::string path;
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    path = std::string(run) + "/" + name + ".lock";
  } else {
    // /tmp is shared by every user: the user id keeps one player's game from locking out another's.
    path = "/tmp/" + std::string(name) + "-" + std::to_string(getuid()) + ".lock";
  }
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock can be had: better to run twice than not at all
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    DIAGreport("host", "another copy of the game is already running (it holds \"%s\")", path.c_str());
    return false;
  }
  return true;  // fd stays open: the lock lives as long as the process
}
