#pragma once

#include <string>

namespace tavern::gtk {

// Where the loads of one view stand, from the engine's load events: whether
// one is under way, whether any has committed a document, and which address
// a finished load reports as completed.
class LoadState {
 public:
  // A load started with the view at `address`.
  void Started(std::string address);
  // The navigation now asked for was (or was not) a form sent.
  void Asked(bool form_sent) { form_sent_ = form_sent; }
  // A load committed its document; whether it is a page the history may
  // keep: neither an error page nor what a form sent.
  bool Committed();
  // A load went on (redirected, or started or committed).
  void Going() { loading_ = true; }
  // The load of `address` failed; its error page follows.
  void Failed(std::string address) {
    failed_address_ = std::move(address);
    error_page_coming_ = true;
  }
  // The load finished with the view at `view_address`: the address that
  // completed. A failed load ends on the page before it, and what completed
  // is the address that was asked for; a view stopped before its first page
  // came in has no address of its own and reports the one it started with.
  std::string Finished(const std::string& view_address);

  // Whether a load has started (or an error page is coming in) and not yet finished.
  bool loading() const { return loading_; }
  // Whether any load of the view has committed a document.
  bool committed() const { return committed_; }

  // What the status bar is told once the next load has finished (why the
  // page's process ended, after its error page is in); empty for nothing.
  void SayAfterLoad(std::string text) { say_after_load_ = std::move(text); }
  // The text SayAfterLoad left, now taken.
  std::string TakeSayAfterLoad();

 private:
  bool loading_ = false;
  bool committed_ = false;
  std::string started_address_;
  std::string failed_address_;
  std::string say_after_load_;
  bool form_sent_ = false;
  bool error_page_coming_ = false;
};

}  // namespace tavern::gtk
