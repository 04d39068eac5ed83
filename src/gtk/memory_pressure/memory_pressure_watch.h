#pragma once

#include <glib.h>

#include <functional>
#include <string>

#include "gtk/memory_pressure/pressure_trigger.h"

namespace tavern::gtk {

// Watches whether the machine is short of memory, from the message loop:
// by the kernel's pressure stall information where a trigger can be armed,
// else by the memory available, read every few seconds. Reports short at
// once, again at most every report_every_ms while it stays so, and no
// longer short once it has not been for quiet_ms.
class MemoryPressureWatch {
 public:
  struct Sources {
    std::string pressure_file = "/proc/pressure/memory";
    std::string trigger = kMemoryPressureTrigger;
    std::string meminfo_file = "/proc/meminfo";
    int read_every_ms = 2000;
    int report_every_ms = 3000;
    int quiet_ms = 10000;
  };

  // Starts watching; `heard` is called as WindowPlatform's
  // SetMemoryPressureHeard says, until the watch is gone.
  MemoryPressureWatch(Sources sources, std::function<void(bool short_of_memory)> heard);
  ~MemoryPressureWatch();
  MemoryPressureWatch(const MemoryPressureWatch&) = delete;
  MemoryPressureWatch& operator=(const MemoryPressureWatch&) = delete;

  // Whether the kernel's pressure is watched, not the memory available.
  bool watches_pressure() const { return fd_ >= 0; }

 private:
  static gboolean OnPressure(gint fd, GIOCondition condition, gpointer self);
  static gboolean OnReadTime(gpointer self);
  static gboolean OnQuietTime(gpointer self);
  void ReadAvailableMemory();
  // Memory was found short now.
  void FoundShort();
  void ArmQuietCheck(int milliseconds);

  Sources sources_;
  std::function<void(bool)> heard_;
  int fd_ = -1;
  guint watch_ = 0;
  guint quiet_check_ = 0;
  bool short_ = false;
  // When memory was last found short and last reported so, on
  // g_get_monotonic_time's clock in milliseconds.
  gint64 last_short_ms_ = 0;
  gint64 last_report_ms_ = 0;
};

}  // namespace tavern::gtk
