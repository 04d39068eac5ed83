#include "gtk/memory_pressure/pressure_trigger.h"

#include <fcntl.h>
#include <unistd.h>

namespace tavern::gtk {

int OpenPressureTrigger(const std::string& path, const std::string& trigger) {
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  // The kernel takes the text with its final NUL.
  if (write(fd, trigger.c_str(), trigger.size() + 1) < 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace tavern::gtk
