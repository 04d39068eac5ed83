/*
 * Runs a web view's page setup dialog, print dialog, PDF export and print preview, and keeps the
 * last page setup and print settings with a reference each. A shared alive_ flag is cleared in the
 * destructor. Dialog callbacks, PDF results and preview print requests check it so they do not
 * touch a destroyed PagePrinter. PrintPreview exports to a temporary PDF through PrintToPdf and
 * then opens a preview window that can call Print.
 */
#include "gtk/page/printing/page_printer.h"

#include <utility>

#include "gtk/page/printing/print_preview_window.h"
#include "gtk/page/printing/temporary_file.h"
#include "gtk/page/view/toplevel_window.h"

namespace tavern::gtk {
namespace {

// Keeps `object` in `*slot` with a reference of its own (null keeps what is there).
template <class Object>
void Keep(Object** slot, Object* object) {
  // The object is referenced before the old one is cleared, so keeping the same object again does
  // not free it.
  if (object == nullptr) return;
  g_object_ref(object);
  g_clear_object(slot);
  *slot = object;
}

// Releases the second reference that Print took, once printing has finished.
void ReleaseFinishedPrint(WebKitPrintOperation* operation, gpointer /*data*/) {
  g_object_unref(operation);
}

// One print into a file, alive from the start until "finished".
struct PdfPrint {
  // Moved out and called once, in OnPdfPrintFinished.
  std::function<void(bool)> done;
  // Set by "failed" and read at "finished".
  bool failed = false;
};

void OnPdfPrintFailed(WebKitPrintOperation* /*operation*/, GError* /*error*/, gpointer data) {
  static_cast<PdfPrint*>(data)->failed = true;
}

void OnPdfPrintFinished(WebKitPrintOperation* operation, gpointer data) {
  auto* print = static_cast<PdfPrint*>(data);
  // Disconnected before print is deleted, so no later signal can reach freed memory.
  g_signal_handlers_disconnect_by_data(operation, print);
  // Taken out before the cleanup, so done runs after print and the operation are gone.
  auto done = std::move(print->done);
  const bool printed = !print->failed;
  delete print;
  g_object_unref(operation);
  if (done) done(printed);
}

// The file printer is known by its name in the user's language.
const char* FilePrinterName() { return g_dgettext("gtk30", "Print to File"); }

// Owned by the dialog's callback. The alive flag keeps the callback from writing through
// page_setup after the PagePrinter is gone.
struct PageSetupRequest {
  std::shared_ptr<bool> alive;
  GtkPageSetup** page_setup;
};

}  // namespace

// Clears alive_ first, so callbacks that are still pending see that the PagePrinter is gone.
PagePrinter::~PagePrinter() {
  *alive_ = false;
  g_clear_object(&page_setup_);
  g_clear_object(&print_settings_);
}

// Made lazily, so the dialogs and the print always get settings.
GtkPrintSettings* PagePrinter::print_settings() {
  if (print_settings_ == nullptr) print_settings_ = gtk_print_settings_new();
  return print_settings_;
}

// The dialog starts from the current page setup, which may be null, and its result comes to
// OnPageSetupDone.
void PagePrinter::PageSetup() {
  gtk_print_run_page_setup_dialog_async(ToplevelWindow(GTK_WIDGET(view_)), page_setup_,
                                        print_settings(), OnPageSetupDone,
                                        new PageSetupRequest{alive_, &page_setup_});
}

void PagePrinter::OnPageSetupDone(GtkPageSetup* page_setup, gpointer data) {
  // The unique_ptr frees the request on every path.
  std::unique_ptr<PageSetupRequest> request(static_cast<PageSetupRequest*>(data));
  // Keep ignores a null result, so the last page setup stays.
  if (*request->alive) Keep(request->page_setup, page_setup);
}

void PagePrinter::Print(GtkWindow* parent) {
  // Holds the first reference, which is dropped at the end of this function.
  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  webkit_print_operation_set_print_settings(operation, print_settings());
  if (page_setup_ != nullptr) webkit_print_operation_set_page_setup(operation, page_setup_);
  // A second reference lives until the operation has finished printing.
  g_object_ref(operation);
  // The handler is kept so the second reference can be taken back on cancel.
  const gulong finished =
      g_signal_connect(operation, "finished", G_CALLBACK(ReleaseFinishedPrint), nullptr);
  // A copy taken before the dialog runs, so the flag can still be read after the dialog returns,
  // even if this object was destroyed meanwhile.
  const std::shared_ptr<bool> alive = alive_;
  const WebKitPrintOperationResponse response =
      webkit_print_operation_run_dialog(operation, parent);
  // A cancelled dialog prints nothing, so the finished handler and the second reference are
  // removed here.
  if (response == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    g_signal_handler_disconnect(operation, finished);
    g_object_unref(operation);
  } else if (*alive) {
    Keep(&print_settings_, webkit_print_operation_get_print_settings(operation));
    Keep(&page_setup_, webkit_print_operation_get_page_setup(operation));
  }
  // Drops the first reference. On success the operation lives on through the second.
  g_object_unref(operation);
}

void PagePrinter::PrintPreview() {
  // The shared_ptr is captured below, so the file lasts until the export's callback has run.
  std::shared_ptr<TemporaryFile> file = TemporaryFile::Create("tavern-preview-XXXXXX.pdf");
  if (!file) return;
  // Reaches this through PrintToPdf, which calls back only while alive_ is set.
  PrintToPdf(file->path(), [this, file](bool printed) {
    if (!printed) return;
    PrintPreviewWindow::Open(ToplevelWindow(GTK_WIDGET(view_)), file->HandOn(),
                             [this, alive = alive_](GtkWindow* parent) {
                               if (!*alive) return false;
                               Print(parent);
                               return true;
                             });
  });
}

void PagePrinter::PrintToPdf(const std::string& path, std::function<void(bool printed)> done) {
  // Wraps done so it runs only while the PagePrinter is alive, and not at all after its
  // destructor.
  auto only_while_alive = [alive = alive_, done = std::move(done)](bool printed) {
    if (*alive && done) done(printed);
  };
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  // A path that cannot be made into a URI reports false at once, before returning.
  if (uri == nullptr) {
    only_while_alive(false);
    return;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  // The printer is chosen by the translated name of the file printer, with output to the URI as a
  // PDF.
  gtk_print_settings_set_printer(settings, FilePrinterName());
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  g_free(uri);

  WebKitPrintOperation* operation = webkit_print_operation_new(view_);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  // Uses the last page setup when there is one, and otherwise the operation's default.
  if (page_setup_ != nullptr) webkit_print_operation_set_page_setup(operation, page_setup_);

  // Freed in OnPdfPrintFinished, which also drops the operation's reference.
  auto* print = new PdfPrint{std::move(only_while_alive)};
  g_signal_connect(operation, "failed", G_CALLBACK(OnPdfPrintFailed), print);
  g_signal_connect(operation, "finished", G_CALLBACK(OnPdfPrintFinished), print);
  webkit_print_operation_print(operation);
}

}  // namespace tavern::gtk
