#include "gtk/page/processes/ordinary_priority.h"

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tavern::gtk {

void KeepThreadsAtOrdinaryPriority() {
  // No real-time priority for a process without the right to ignore limits...
  const rlimit none{0, 0};
  setrlimit(RLIMIT_RTPRIO, &none);
  // ...and no such right, here nor in the processes started from here. Both
  // fail harmlessly for a process that never had it.
  prctl(PR_CAPBSET_DROP, CAP_SYS_NICE, 0, 0, 0);
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, sets) != 0) return;
  const unsigned nice = CAP_TO_MASK(CAP_SYS_NICE);
  auto& set = sets[CAP_TO_INDEX(CAP_SYS_NICE)];
  if (((set.effective | set.permitted | set.inheritable) & nice) == 0) return;
  set.effective &= ~nice;
  set.permitted &= ~nice;
  set.inheritable &= ~nice;
  syscall(SYS_capset, &header, sets);
}

}  // namespace tavern::gtk
