/*
 * Prints a web view into a PDF file through the file printer without showing a dialog. A heap
 * PdfPrint holds the callback and a failure flag from the start of the print until "finished". At
 * that point it is freed with the operation, and done is told whether no failure was seen.
 */
#include "gtk/print_preview_pdf.h"

#include <utility>

namespace tavern::gtk {
namespace {

// One print into a file, alive from the start until "finished".
struct PdfPrint {
  // Moved out and called once, in OnPrintFinished.
  std::function<void(bool)> done;
  // Set by "failed" and read at "finished".
  bool failed = false;
};

// Only records the failure. The result is reported at "finished".
void OnPrintFailed(WebKitPrintOperation* /*operation*/, GError* /*error*/, gpointer data) {
  static_cast<PdfPrint*>(data)->failed = true;
}

void OnPrintFinished(WebKitPrintOperation* operation, gpointer data) {
  auto* print = static_cast<PdfPrint*>(data);
  // Disconnected before print is deleted, so no later signal can reach freed memory.
  g_signal_handlers_disconnect_by_data(operation, print);
  // done is moved out and the result read before the cleanup, so done runs after print and the
  // operation are gone.
  auto done = std::move(print->done);
  const bool printed = !print->failed;
  delete print;
  // Drops the reference from webkit_print_operation_new, which was kept alive for the whole print.
  g_object_unref(operation);
  if (done) done(printed);
}

// The file printer is known by its name in the user's language.
const char* FilePrinterName() { return g_dgettext("gtk30", "Print to File"); }

}  // namespace

// A path that g_filename_to_uri cannot convert, such as a relative one, calls done(false) at once,
// before returning.
void PrintPageToPdf(WebKitWebView* view, GtkPageSetup* page_setup, const std::string& path,
                    std::function<void(bool printed)> done) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) {
    if (done) done(false);
    return;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  // The printer is chosen by the translated name of the file printer, with the output URI and
  // format set below.
  gtk_print_settings_set_printer(settings, FilePrinterName());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  g_free(uri);

  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(operation, settings);
  // The operation has been given the settings, so this function's reference is dropped.
  g_object_unref(settings);
  if (page_setup != nullptr) webkit_print_operation_set_page_setup(operation, page_setup);

  // Freed in OnPrintFinished.
  auto* print = new PdfPrint{std::move(done)};
  g_signal_connect(operation, "failed", G_CALLBACK(OnPrintFailed), print);
  g_signal_connect(operation, "finished", G_CALLBACK(OnPrintFinished), print);
  webkit_print_operation_print(operation);
}

}  // namespace tavern::gtk
