/*
 * Follows each download that the shared engine context starts, from its destination to its end,
 * and tells the owner's DownloadEvents how it stands. Downloads listens to the context's
 * "download-started"; Start makes a Transfer keyed by the WebKitDownload, holds a reference to it,
 * and connects four download signals with the Transfer as their data. decide-destination makes a
 * DownloadFile and points the engine at its partial path, received-data reports progress, failed
 * marks the transfer, and finished keeps the file or reports why not. Forget then drops the
 * Transfer, and its DownloadFile removes any partial file that was not kept.
 */
#include "gtk/page/downloads/downloads.h"

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cmath>

#include "gtk/page/downloads/download_file.h"
#include "gtk/page/processes/engine_context.h"

namespace tavern::gtk {

// One download of the run and the files it writes.
struct Downloads::Transfer {
  // The Downloads that made it, read for its events and for Forget once the download is over.
  Downloads* owner;
  WebKitDownload* download;
  // Taken from next_id_, counting up from 1; Cancel finds the transfer by it and every report
  // carries it.
  DownloadId id;
  // Null until decide-destination made one, and still null when that failed.
  std::unique_ptr<DownloadFile> file;
  // Set by the failed signal, so that the finished signal that follows keeps no file and reports
  // nothing more.
  bool failed = false;
  // The last percent given to OnDownloadProgress; -1 so that the first one, even 0, is given.
  int shown_percent = -1;
  // Its end has been reported: nothing more is.
  bool ended = false;
};

namespace {

// Maps three of the engine's download errors to failures of their own; an error of another domain
// or code, or no error, is kOther.
DownloadFailure FailureOf(const GError* error) {
  if (error != nullptr && error->domain == WEBKIT_DOWNLOAD_ERROR) {
    switch (error->code) {
      case WEBKIT_DOWNLOAD_ERROR_NETWORK:
        return DownloadFailure::kNetwork;
      case WEBKIT_DOWNLOAD_ERROR_DESTINATION:
        return DownloadFailure::kDestination;
      case WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER:
        return DownloadFailure::kCancelled;
      default:
        break;
    }
  }
  return DownloadFailure::kOther;
}

// The engine reports a body that the server cut short as finished.
bool IsCutShort(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (response == nullptr) return false;
  const guint64 expected = webkit_uri_response_get_content_length(response);
  // A length of 0 is taken as none stated, so no body counts as short against it.
  if (expected == 0) return false;
  // A compressed body's length says nothing of the bytes it unpacks to.
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding =
      headers != nullptr ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  if (encoding != nullptr && g_ascii_strcasecmp(encoding, "identity") != 0) return false;
  // Example: Content-Length 1000 with 600 bytes received is cut short; with 1000 received it is
  // not.
  return webkit_download_get_received_data_length(download) < expected;
}

// Empty while no DownloadFile exists, as in a failure before a destination was decided.
std::string NameOf(const Downloads::Transfer& transfer) {
  return transfer.file ? transfer.file->name() : std::string();
}

// Reports how `transfer` stands (DownloadEvents::OnDownloadReport) as
// `name`; `path` once saved, `failure` once failed.
void Report(Downloads::Transfer& transfer, const std::string& name, DownloadReport::Stage stage,
            const std::string& path = {}, DownloadFailure failure = DownloadFailure::kOther) {
  DownloadEvents* events = transfer.owner->events();
  // With no listener nothing is sent and the ended flag stays as it was.
  if (events == nullptr || transfer.ended) return;
  // Only kSaved and kFailed end a transfer; kRunning reports may come any number of times before
  // that.
  transfer.ended = stage != DownloadReport::Stage::kRunning;
  DownloadReport report;
  report.id = transfer.id;
  report.name = name;
  report.path = path;
  report.folder = DownloadFolder();
  report.received_bytes =
      static_cast<int64_t>(webkit_download_get_received_data_length(transfer.download));
  WebKitURIResponse* response = webkit_download_get_response(transfer.download);
  // 0 when there is no response yet, as with an unknown length.
  report.total_bytes = response != nullptr
                           ? static_cast<int64_t>(webkit_uri_response_get_content_length(response))
                           : 0;
  report.stage = stage;
  report.failure = failure;
  events->OnDownloadReport(report);
}

// Returns TRUE in both branches: the destination is decided here, never by the engine.
gboolean OnDecideDestination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* transfer = static_cast<Downloads::Transfer*>(data);
  const std::string folder = DownloadFolder();
  // A null suggestion is passed on as empty, for DownloadFile to make a name of.
  transfer->file = DownloadFile::Create(folder, suggested != nullptr ? suggested : "");
  DownloadEvents* events = transfer->owner->events();
  // With no partial file the failure is told twice over (event and end report) and the download is
  // cancelled; the transfer goes when the engine finishes it.
  if (!transfer->file) {
    if (events != nullptr) {
      events->OnDownloadFailed(suggested != nullptr ? suggested : "",
                               DownloadFailure::kCannotCreate, folder);
    }
    Report(*transfer, suggested != nullptr ? suggested : "", DownloadReport::Stage::kFailed, {},
           DownloadFailure::kCannotCreate);
    webkit_download_cancel(download);
    return TRUE;
  }
  // The engine takes its destination as a file URI, not a path.
  gchar* uri = g_filename_to_uri(transfer->file->partial_path().c_str(), nullptr, nullptr);
  // The partial file is ours: the engine writes over it.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  // The start is told under the safe name DownloadFile chose, not under the suggestion.
  if (events != nullptr) events->OnDownloadStarted(transfer->file->name());
  Report(*transfer, transfer->file->name(), DownloadReport::Stage::kRunning);
  return TRUE;
}

void OnReceivedData(WebKitDownload* download, guint64 /*length*/, gpointer data) {
  auto* transfer = static_cast<Downloads::Transfer*>(data);
  WebKitURIResponse* response = webkit_download_get_response(download);
  // Without a known length there is no percent, only a running report with the bytes received so
  // far.
  if (response == nullptr || webkit_uri_response_get_content_length(response) == 0) {
    Report(*transfer, NameOf(*transfer), DownloadReport::Stage::kRunning);
    return;
  }
  const double progress = webkit_download_get_estimated_progress(download);
  // Example: progress 0.257 gives 25; a value outside 0..1 is clamped first, so 1.2 gives 100.
  const int percent = static_cast<int>(std::floor(std::clamp(progress, 0.0, 1.0) * 100));
  // OnDownloadProgress hears only of a change of whole percent; the running report below goes out
  // on every chunk.
  if (percent != transfer->shown_percent) {
    transfer->shown_percent = percent;
    if (DownloadEvents* events = transfer->owner->events()) {
      events->OnDownloadProgress(NameOf(*transfer), percent);
    }
  }
  Report(*transfer, NameOf(*transfer), DownloadReport::Stage::kRunning);
}

void OnFailed(WebKitDownload* /*download*/, GError* error, gpointer data) {
  auto* transfer = static_cast<Downloads::Transfer*>(data);
  // Marks the transfer so that OnFinished, which follows, neither keeps the file nor reports an
  // end again.
  transfer->failed = true;
  if (DownloadEvents* events = transfer->owner->events()) {
    events->OnDownloadFailed(NameOf(*transfer), FailureOf(error), DownloadFolder());
  }
  Report(*transfer, NameOf(*transfer), DownloadReport::Stage::kFailed, {}, FailureOf(error));
}

void OnFinished(WebKitDownload* download, gpointer data) {
  auto* transfer = static_cast<Downloads::Transfer*>(data);
  Downloads* owner = transfer->owner;
  DownloadEvents* events = owner->events();
  // A finished body shorter than its stated length fails as cut short, and its partial file then
  // goes with the transfer.
  if (!transfer->failed && transfer->file && IsCutShort(download)) {
    if (events != nullptr) {
      events->OnDownloadFailed(NameOf(*transfer), DownloadFailure::kCutShort, DownloadFolder());
    }
    Report(*transfer, NameOf(*transfer), DownloadReport::Stage::kFailed, {},
           DownloadFailure::kCutShort);
  } else if (!transfer->failed && transfer->file) {
    // Keep moves the complete partial file to the first free form of the name; an empty path means
    // it could not.
    const std::string path = transfer->file->Keep();
    if (events != nullptr && path.empty()) {
      events->OnDownloadFailed(NameOf(*transfer), DownloadFailure::kCannotKeep, DownloadFolder());
    } else if (events != nullptr) {
      events->OnDownloadSaved(path);
    }
    if (path.empty()) {
      Report(*transfer, NameOf(*transfer), DownloadReport::Stage::kFailed, {},
             DownloadFailure::kCannotKeep);
    } else {
      // The name it was kept under, which may have a number.
      gchar* kept_name = g_path_get_basename(path.c_str());
      Report(*transfer, kept_name, DownloadReport::Stage::kSaved, path);
      g_free(kept_name);
    }
  }
  // Every finish ends here, whatever came before: Forget destroys the transfer, and its
  // DownloadFile removes a partial file that was not kept.
  owner->Forget(download);
}

}  // namespace

// The handler id is kept so that the destructor can take this object off the shared context.
Downloads::Downloads() {
  // What ended runs left half-written goes, once the start is over.
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer) -> gboolean {
        // At G_PRIORITY_LOW this idle source runs once, after the main loop has had the rest of
        // the start to do, and is removed.
        RemoveLeftDownloadsOfEndedRuns();
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
  // Every page's view uses EngineContext, so this one object sees the downloads of all pages.
  started_handler_ =
      g_signal_connect(EngineContext(), "download-started",
                       G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer data) {
                         static_cast<Downloads*>(data)->Start(download);
                       }),
                       this);
}

Downloads::~Downloads() {
  g_signal_handler_disconnect(EngineContext(), started_handler_);
  // Handlers are disconnected before the cancel, so the signals that cancelling raises reach no
  // Transfer, and the reference taken in Start is dropped here instead of in Forget.
  for (auto& [key, transfer] : transfers_) {
    g_signal_handlers_disconnect_by_data(transfer->download, transfer.get());
    webkit_download_cancel(transfer->download);
    g_object_unref(transfer->download);
  }
  // The partial files go with their transfers.
  transfers_.clear();
}

void Downloads::Start(void* engine_download) {
  auto* download = static_cast<WebKitDownload*>(engine_download);
  // next_id_ only grows, so no id is used twice by one Downloads.
  auto transfer = std::make_unique<Transfer>(Transfer{this, download, next_id_++, nullptr});
  // The reference keeps the download alive until Forget or the destructor drops it.
  g_object_ref(download);
  g_signal_connect(download, "decide-destination", G_CALLBACK(OnDecideDestination), transfer.get());
  g_signal_connect(download, "received-data", G_CALLBACK(OnReceivedData), transfer.get());
  g_signal_connect(download, "failed", G_CALLBACK(OnFailed), transfer.get());
  g_signal_connect(download, "finished", G_CALLBACK(OnFinished), transfer.get());
  // Keyed by the download pointer, which is what Forget is given.
  transfers_[download] = std::move(transfer);
}

void Downloads::Forget(void* engine_download) {
  const auto found = transfers_.find(engine_download);
  if (found == transfers_.end()) return;
  // The transfer leaves the map before its handlers are disconnected; it is destroyed at the end
  // of this method, and with it any unkept partial file.
  std::unique_ptr<Transfer> transfer = std::move(found->second);
  transfers_.erase(found);
  g_signal_handlers_disconnect_by_data(transfer->download, transfer.get());
  g_object_unref(transfer->download);
}

void Downloads::Cancel(DownloadId id) {
  // A linear search by id; an id that is unknown or already forgotten does nothing.
  for (const auto& [key, transfer] : transfers_) {
    if (transfer->id != id) continue;
    // The engine tells it failed, cancelled, and finished: the partial file
    // goes with the transfer.
    webkit_download_cancel(transfer->download);
    return;
  }
}

}  // namespace tavern::gtk
