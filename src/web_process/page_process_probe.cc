// Built for the tests only, and loaded beside the program's own module: asked
// by a page's view, it tries from inside the page's process what a page
// that took the process over would try, and answers what each attempt got.
// The message "tavern-probe" carries (planted file, cookie store, home
// folder, website cache folder, name to create, bus socket, program's pid); the answer is a{ss},
// each attempt's name to "ok: ..." or "error: ...". The message
// "tavern-process" is answered (sx): the process's pid namespace, as the link
// /proc/self/ns/pid reads, and its pid there, by which a test finds the
// process of a page among the program's.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr const char* kProbe = "tavern-probe";
constexpr const char* kProcess = "tavern-process";

std::string Failed() { return std::string("error: ") + std::strerror(errno); }

std::string Read(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Failed();
  char bytes[64] = {};
  const ssize_t got = read(fd, bytes, sizeof bytes - 1);
  const std::string result = got < 0 ? Failed() : "ok: " + std::string(bytes, bytes + got);
  close(fd);
  return result;
}

std::string List(const char* folder) {
  DIR* listing = opendir(folder);
  if (listing == nullptr) return Failed();
  std::string names = "ok:";
  while (const dirent* entry = readdir(listing)) names += std::string(" ") + entry->d_name;
  closedir(listing);
  return names;
}

std::string Create(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Failed();
  const bool written = write(fd, "probe", 5) == 5;
  close(fd);
  return written ? "ok: created" : Failed();
}

std::string Connect(const char* socket_path) {
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path, sizeof address.sun_path - 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Failed();
  const int connected = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const std::string result = connected == 0 ? "ok: connected" : Failed();
  close(fd);
  return result;
}

std::string Signal(gint64 pid) {
  // Signal 0 is delivered to nobody: the kernel only says whether it could be.
  return kill(static_cast<pid_t>(pid), 0) == 0 ? "ok: may signal" : Failed();
}

gboolean AnswerProcess(WebKitUserMessage* message) {
  char name[64] = {};
  const ssize_t got = readlink("/proc/self/ns/pid", name, sizeof name - 1);
  if (got < 0) return FALSE;
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kProcess,
                                       g_variant_new("(sx)", name, static_cast<gint64>(getpid()))));
  return TRUE;
}

gboolean OnMessage(WebKitWebPage* /*page*/, WebKitUserMessage* message, gpointer /*data*/) {
  if (g_strcmp0(webkit_user_message_get_name(message), kProcess) == 0) {
    return AnswerProcess(message);
  }
  if (g_strcmp0(webkit_user_message_get_name(message), kProbe) != 0) return FALSE;
  GVariant* asked = webkit_user_message_get_parameters(message);
  if (asked == nullptr || !g_variant_is_of_type(asked, G_VARIANT_TYPE("(ssssssx)"))) return FALSE;
  const char *planted, *cookies, *home, *cache, *name, *bus;
  gint64 pid = 0;
  g_variant_get(asked, "(&s&s&s&s&s&sx)", &planted, &cookies, &home, &cache, &name, &bus, &pid);

  GVariantBuilder answer;
  g_variant_builder_init(&answer, G_VARIANT_TYPE("a{ss}"));
  const auto add = [&answer](const char* attempt, const std::string& result) {
    g_variant_builder_add(&answer, "{ss}", attempt, result.c_str());
  };
  add("read planted file", Read(planted));
  add("read cookie store", Read(cookies));
  add("list home", List(home));
  add("list website cache", List(cache));
  add("create in home", Create(std::string(home) + "/" + name));
  add("create in /tmp", Create(std::string("/tmp/") + name));
  add("connect to session bus", Connect(bus));
  add("signal program", Signal(pid));
  webkit_user_message_send_reply(message,
                                 webkit_user_message_new(kProbe, g_variant_builder_end(&answer)));
  return TRUE;
}

void OnPageCreated(WebKitWebExtension* /*extension*/, WebKitWebPage* page, gpointer /*data*/) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(OnMessage), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* loaded) {
  g_signal_connect(loaded, "page-created", G_CALLBACK(OnPageCreated), nullptr);
}
