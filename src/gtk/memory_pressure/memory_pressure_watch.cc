/*
 * Drives MemoryPressureWatch from the GLib main loop: a pressure-trigger descriptor when one can
 * be armed, else a repeating meminfo read, both ending in FoundShort. FoundShort reports short,
 * throttled, and arms one quiet check; the quiet check reports the end of shortage once no finding
 * has come for quiet_ms. watch_ holds whichever source is live, so the destructor removes the
 * right one.
 */
#include "gtk/memory_pressure/memory_pressure_watch.h"

#include <glib-unix.h>
#include <unistd.h>

#include <utility>

#include "gtk/memory_pressure/available_memory.h"

namespace tavern::gtk {
namespace {

gint64 NowMs() { return g_get_monotonic_time() / 1000; }

}  // namespace

MemoryPressureWatch::MemoryPressureWatch(Sources sources, std::function<void(bool)> heard)
    : sources_(std::move(sources)), heard_(std::move(heard)) {
  fd_ = OpenPressureTrigger(sources_.pressure_file, sources_.trigger);
  if (fd_ >= 0) {
    watch_ = g_unix_fd_add(fd_, static_cast<GIOCondition>(G_IO_PRI | G_IO_ERR | G_IO_HUP),
                           OnPressure, this);
  } else {
    watch_ = g_timeout_add(sources_.read_every_ms, OnReadTime, this);
  }
}

MemoryPressureWatch::~MemoryPressureWatch() {
  if (watch_ != 0) g_source_remove(watch_);
  if (quiet_check_ != 0) g_source_remove(quiet_check_);
  if (fd_ >= 0) close(fd_);
}

gboolean MemoryPressureWatch::OnPressure(gint /*fd*/, GIOCondition condition, gpointer self) {
  auto* watch = static_cast<MemoryPressureWatch*>(self);
  if ((condition & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) != 0) {
    // The cgroup watched is gone: the memory available is left.
    close(watch->fd_);
    watch->fd_ = -1;
    // Returning G_SOURCE_REMOVE drops the descriptor's source, so watch_ is reused for the
    // timeout's id.
    watch->watch_ = g_timeout_add(watch->sources_.read_every_ms, OnReadTime, watch);
    return G_SOURCE_REMOVE;
  }
  watch->FoundShort();
  return G_SOURCE_CONTINUE;
}

gboolean MemoryPressureWatch::OnReadTime(gpointer self) {
  static_cast<MemoryPressureWatch*>(self)->ReadAvailableMemory();
  return G_SOURCE_CONTINUE;
}

void MemoryPressureWatch::ReadAvailableMemory() {
  const std::optional<MemoryFigures> figures = ReadMemInfo(sources_.meminfo_file);
  if (figures && ShortOfMemory(*figures)) FoundShort();
}

void MemoryPressureWatch::FoundShort() {
  const gint64 now = NowMs();
  last_short_ms_ = now;
  // With report_every_ms 3000: found at 0 reports; at 1000 it only moves last_short_ms_; at 3500
  // it reports again.
  if (short_ && now - last_report_ms_ < sources_.report_every_ms) return;
  if (!short_) ArmQuietCheck(sources_.quiet_ms);
  short_ = true;
  last_report_ms_ = now;
  heard_(true);
}

void MemoryPressureWatch::ArmQuietCheck(int milliseconds) {
  quiet_check_ = g_timeout_add(static_cast<guint>(milliseconds), OnQuietTime, this);
}

gboolean MemoryPressureWatch::OnQuietTime(gpointer self) {
  auto* watch = static_cast<MemoryPressureWatch*>(self);
  watch->quiet_check_ = 0;
  const gint64 quiet_for = NowMs() - watch->last_short_ms_;
  if (quiet_for < watch->sources_.quiet_ms) {
    // Re-armed for the time left: last found at 8000 with a check due at 10000 waits 8000 more,
    // firing at 18000, when it reports not short.
    watch->ArmQuietCheck(static_cast<int>(watch->sources_.quiet_ms - quiet_for));
  } else {
    watch->short_ = false;
    watch->heard_(false);
  }
  return G_SOURCE_REMOVE;
}

}  // namespace tavern::gtk
