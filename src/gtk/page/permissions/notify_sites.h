#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gtk/page/permissions/notify_budget.h"

namespace tavern::gtk {

// One notification of a page, as the desktop is given it.
struct PageNotification {
  // The site's host as the member reads it.
  std::string host;
  std::string title;
  std::string body;
};

// Where the pages' notifications go: the desktop's service, as the window
// platform gives it. Either may be empty.
struct NotificationSink {
  // Shows `notification`; `clicked` runs when the member clicks it. Gives
  // its id, never 0.
  std::function<uint64_t(const PageNotification& notification, std::function<void()> clicked)> show;
  // Takes notification `id` off the desktop.
  std::function<void(uint64_t id)> close;
};

// The run's answers to the sites that asked to notify, as the program
// gives them (keys as SiteOrigin::Key): what the engine is told for each
// new page process, and what each page's requests and notifications go by.
// Made at the first call; it lives as long as the process.
class NotifySites {
 public:
  static NotifySites& Get();

  // The allowed and refused sites from now on.
  void Set(std::vector<std::string> allowed, std::vector<std::string> refused);
  // The answer for site `key`; nullopt: none.
  std::optional<bool> AnswerFor(const std::string& key) const;
  // Where notifications go from now on.
  void set_sink(NotificationSink sink) { sink_ = std::move(sink); }
  const NotificationSink& sink() const { return sink_; }
  // How many notifications each site still shows.
  NotifyBudget& budget() { return budget_; }

 private:
  NotifySites();
  // Gives a page process about to start the answers.
  void TellEngine() const;

  std::vector<std::string> allowed_;
  std::vector<std::string> refused_;
  NotificationSink sink_;
  NotifyBudget budget_;
};

}  // namespace tavern::gtk
