/*
 * Answers the questions a web view's engine would put to the user, with no dialog shown. Each
 * connected handler returns TRUE, so the engine takes the request as handled. Confirmations are
 * declined and before-unload confirmations accepted. Permission requests are denied.
 */
#include "gtk/page/view/silence.h"

namespace tavern::gtk {
namespace {

gboolean OnScriptDialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog, gpointer /*data*/) {
  AnswerUnseen(dialog);
  // Returning TRUE keeps the engine from showing its own dialog for this request.
  return TRUE;
}

gboolean OnPermissionRequest(WebKitWebView* /*view*/, WebKitPermissionRequest* request,
                             gpointer /*data*/) {
  webkit_permission_request_deny(request);
  return TRUE;
}

}  // namespace

void AnswerUnseen(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      // Confirming a before-unload dialog lets the page be left, even when it has unsaved work.
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      // An alert needs no answer; a prompt given no text reads as cancelled.
      break;
  }
}

void SilenceEngineQuestions(WebKitWebView* view) {
  // No data is passed; both handlers ignore it.
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr);
  g_signal_connect(view, "permission-request", G_CALLBACK(OnPermissionRequest), nullptr);
}

}  // namespace tavern::gtk
