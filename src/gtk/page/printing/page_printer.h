#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace tavern::gtk {

// One page's printing: the page setup chosen for it and the settings of its
// last print dialog, the print dialog, printing into a PDF file, and the
// print preview (a temporary PDF of the page in a window of its own).
class PagePrinter {
 public:
  // Prints what `view` shows; `view` must outlive the printer.
  explicit PagePrinter(WebKitWebView* view) : view_(view) {}
  ~PagePrinter();
  PagePrinter(const PagePrinter&) = delete;
  PagePrinter& operator=(const PagePrinter&) = delete;

  // Runs the page setup dialog; its choice is used by later prints and previews.
  void PageSetup();
  // Runs the print dialog over `parent` (may be null) with the choices kept
  // so far, and keeps the ones made in it.
  void Print(GtkWindow* parent);
  // Prints into a temporary PDF and shows it in a preview window, from which
  // the page can be printed; the file goes when the window closes.
  void PrintPreview();
  // Prints with the page setup into a PDF file at `path`, without a dialog.
  // Returns at once; `done` gets whether the file was written, unless the
  // printer is gone by then.
  void PrintToPdf(const std::string& path, std::function<void(bool printed)> done);

 private:
  GtkPrintSettings* print_settings();
  static void OnPageSetupDone(GtkPageSetup* page_setup, gpointer data);

  WebKitWebView* const view_;
  // False once the printer is gone; work that finishes later holds a copy.
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The page setup chosen last; null until one was chosen.
  GtkPageSetup* page_setup_ = nullptr;
  // The print settings chosen last; made empty on first use.
  GtkPrintSettings* print_settings_ = nullptr;
};

}  // namespace tavern::gtk
