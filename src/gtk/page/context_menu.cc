/*
 * Rewrites each right-click menu the engine builds for a view. The "context-menu" handler walks
 * the engine's items and keeps spelling guesses and custom items as they are. It rebuilds every
 * other stock action with the label ContextMenuLabel gives, and drops any action whose label is
 * empty. Separators are reduced so that none leads, trails or doubles, and then the menu is
 * emptied and refilled with the kept items. SpeakChineseInContextMenus only connects the handler.
 */
#include "gtk/page/context_menu.h"

#include <vector>

namespace tavern::gtk {
namespace {

// A spelling guess carries the suggested word as its label and a custom item carries the page's
// own, so no fixed label could stand for either.
bool KeepsItsLabel(WebKitContextMenuAction action) {
  return action == WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS ||
         action == WEBKIT_CONTEXT_MENU_ACTION_CUSTOM;
}

gboolean OnContextMenu(WebKitWebView* /*view*/, WebKitContextMenu* menu, GdkEvent* /*event*/,
                       WebKitHitTestResult* /*hit*/, gpointer /*data*/) {
  // The kept items are collected in full before the menu is touched, because remove_all below
  // releases the items this loop walks.
  std::vector<WebKitContextMenuItem*> items;
  // A separator only becomes due once something is kept, so a leading one is dropped, a run of
  // them collapses into one flag, and a trailing one is never pushed. Example: [sep, Copy, sep,
  // sep, Inspect, sep, Paste, sep] with Inspect left out gives [Copy, sep, Paste].
  bool separator_due = false;
  for (GList* it = webkit_context_menu_get_items(menu); it != nullptr; it = it->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(it->data);
    if (webkit_context_menu_item_is_separator(item)) {
      separator_due = !items.empty();
      continue;
    }
    const WebKitContextMenuAction action = webkit_context_menu_item_get_stock_action(item);
    WebKitContextMenuItem* kept = nullptr;
    if (KeepsItsLabel(action)) {
      // The extra reference lets the engine's own item outlive remove_all and be appended again.
      kept = WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item));
    } else if (const std::string label = ContextMenuLabel(action); !label.empty()) {
      // Rebuilt from its stock action, the item keeps the engine's behaviour and takes the
      // program's label.
      kept = webkit_context_menu_item_new_from_stock_action_with_label(action, label.c_str());
    }
    // A dropped item leaves separator_due as it was, so the separators on either side of it merge
    // into one.
    if (kept == nullptr) continue;
    if (separator_due) items.push_back(webkit_context_menu_item_new_separator());
    separator_due = false;
    items.push_back(kept);
  }
  webkit_context_menu_remove_all(menu);
  for (WebKitContextMenuItem* item : items) webkit_context_menu_append(menu, item);
  // An empty menu is not shown.
  return items.empty() ? TRUE : FALSE;
}

}  // namespace

// Any action not listed here falls to the default and is left out of the menu, so an item is shown
// only once it has a case with a label.
std::string ContextMenuLabel(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK:
      return "打开链接";
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
      return "在新标签页中打开链接";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
      return "链接另存为…";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return "复制链接地址";
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
      return "在新标签页中打开图片";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
      return "图片另存为…";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD:
      return "复制图片";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD:
      return "复制图片地址";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_BACK:
      return "后退";
    case WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD:
      return "前进";
    case WEBKIT_CONTEXT_MENU_ACTION_STOP:
      return "停止";
    case WEBKIT_CONTEXT_MENU_ACTION_RELOAD:
      return "刷新";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
      return "复制";
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
      return "剪切";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
      return "粘贴";
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT:
      return "粘贴为纯文本";
    case WEBKIT_CONTEXT_MENU_ACTION_DELETE:
      return "删除";
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return "全选";
    case WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND:
      return "无拼写建议";
    case WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING:
      return "忽略拼写";
    case WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING:
      return "加入词典";
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
      return "在新标签页中打开视频";
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return "在新标签页中打开音频";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD:
      return "复制视频地址";
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD:
      return "复制音频地址";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
      return "视频另存为…";
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return "音频另存为…";
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS:
      return "显示控件";
    case WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP:
      return "循环播放";
    case WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN:
      return "全屏";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY:
      return "播放";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE:
      return "暂停";
    case WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE:
      return "静音";
    default:
      // Frames in windows of their own, fonts, grammar, input methods,
      // emoji, the inspector: nothing a member of this browser uses.
      return "";
  }
}

// The handler keeps no state of its own, so it is connected with null data.
void SpeakChineseInContextMenus(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(OnContextMenu), nullptr);
}

}  // namespace tavern::gtk
