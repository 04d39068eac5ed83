#pragma once

#include <string>

namespace tavern::gtk {

// Opens the file at `path` in the desktop's application for its type.
void OpenWithDesktop(const std::string& path);
// Shows the file at `path` selected in the desktop's file manager (its
// org.freedesktop.FileManager1 service on the session bus); where there is
// none, opens its folder in the desktop's application for folders.
void ShowInFileManager(const std::string& path);

}  // namespace tavern::gtk
