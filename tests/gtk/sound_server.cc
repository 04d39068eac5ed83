/*
 * Runs a private pulseaudio process and a parec recorder as child processes, and decodes the
 * recorder's raw output file into samples. The constructor makes a temporary folder for the
 * recording and the logs, then starts the server. The recorder starts only once the server answers
 * on its socket. Any failure leaves its reason in why_not_ and stops any further start. The
 * destructor stops the recorder before the server, then removes the temporary folder and the
 * server's runtime folder.
 */
#include "gtk/sound_server.h"

#include <glib.h>
#include <signal.h>
#include <sys/prctl.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

// Starts `command` with its output and its errors written to the two files.
GSubprocess* Launch(const std::vector<std::string>& command, const std::string& output_path,
                    const std::string& error_path, std::string& why_not) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE);
  // Ends with the test, also when the test dies without stopping it.
  g_subprocess_launcher_set_child_setup(
      launcher, [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
  g_subprocess_launcher_set_stdout_file_path(launcher, output_path.c_str());
  g_subprocess_launcher_set_stderr_file_path(launcher, error_path.c_str());
  std::vector<const char*> argv;
  for (const std::string& word : command) argv.push_back(word.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv.data(), &error);
  g_object_unref(launcher);
  if (process == nullptr) {
    // The error is set whenever spawnv returns null, so its message is read only in that case.
    why_not = command[0] + " cannot start: " + error->message;
    g_error_free(error);
  }
  return process;
}

// Sends SIGTERM, waits for the exit, then clears the pointer, so a second call does nothing.
void Stop(GSubprocess*& process) {
  if (process == nullptr) return;
  g_subprocess_send_signal(process, SIGTERM);
  g_subprocess_wait(process, nullptr, nullptr);
  g_clear_object(&process);
}

// Whether a client can connect to the server's socket now.
bool Answers(const std::string& socket_path) {
  // Connects synchronously with no cancellable; the connect fails while the socket file is absent
  // or nothing listens on it.
  GSocketAddress* address = g_unix_socket_address_new(socket_path.c_str());
  GSocketClient* client = g_socket_client_new();
  GSocketConnection* connection =
      g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
  g_object_unref(client);
  g_object_unref(address);
  if (connection == nullptr) return false;
  g_object_unref(connection);
  return true;
}

std::uintmax_t SizeOf(const std::string& path) {
  // Any error, such as a file that does not exist yet, counts as size 0.
  std::error_code ignored;
  const std::uintmax_t size = fs::file_size(path, ignored);
  return ignored ? 0 : size;
}

}  // namespace

SoundServer::SoundServer() {
  folder_ = (fs::path(g_get_user_runtime_dir()) / "pulse").string();
  std::string pattern = "/tmp/tavern-sound-XXXXXX";
  // mkdtemp rewrites the trailing XXXXXX in place, so afterwards `pattern` holds the actual folder
  // name.
  if (mkdtemp(pattern.data()) == nullptr) {
    why_not_ = "no folder for the recording";
    return;
  }
  recording_path_ = pattern + "/monitor.raw";
  log_path_ = pattern + "/server.log";
  if (StartServer()) StartRecording();
}

SoundServer::~SoundServer() {
  Stop(recorder_);
  Stop(server_);
  std::error_code ignored;
  // The recording's parent is the mkdtemp folder, which holds the recording and every log.
  fs::remove_all(fs::path(recording_path_).parent_path(), ignored);
  fs::remove_all(folder_, ignored);
}

bool SoundServer::StartServer() {
  if (fs::exists(folder_)) {
    why_not_ = folder_ + " is there already: another sound server may run";
    return false;
  }
  // The sink is loaded before the socket, so that the sink is there once
  // the socket answers. No configuration files, no exit when idle.
  server_ =
      Launch({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "-n", "--use-pid-file=no",
              "--load=module-null-sink sink_name=tavern", "--load=module-native-protocol-unix"},
             log_path_ + ".out", log_path_, why_not_);
  if (server_ == nullptr) return false;
  // This is where module-native-protocol-unix listens, inside folder_.
  const std::string socket_path = folder_ + "/native";
  // Waiting also ends when the process exits, so a server that dies early does not run out the
  // whole wait.
  const bool answers = WaitFor([&] {
    // No identifier once it has ended.
    return Answers(socket_path) || g_subprocess_get_identifier(server_) == nullptr;
  });
  // Checked again because the wait may have ended only through the process exiting.
  if (!answers || !Answers(socket_path)) {
    // The server's stderr was written to log_path_, so its text explains the failure.
    std::ifstream log(log_path_);
    why_not_ = "pulseaudio did not start: " +
               std::string(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
    return false;
  }
  return true;
}

bool SoundServer::StartRecording() {
  // The format, rate and channel count match what Recording decodes; parec's stdout, the raw
  // samples, goes to recording_path_.
  recorder_ = Launch({"parec", "--device=tavern.monitor", "--format=s16le",
                      "--rate=" + std::to_string(kRate), "--channels=1", "--latency-msec=20"},
                     recording_path_, log_path_ + ".recorder", why_not_);
  if (recorder_ == nullptr) return false;
  // The sink's monitor sends its silence from the start.
  if (!WaitFor([&] { return SizeOf(recording_path_) > 0; })) {
    why_not_ = "parec recorded nothing";
    return false;
  }
  return true;
}

std::vector<std::int16_t> SoundServer::Recording() const {
  std::ifstream file(recording_path_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Two bytes make one sample; an odd trailing byte from a write still in progress is dropped, so
  // 7 bytes give 3 samples.
  std::vector<std::int16_t> samples(bytes.size() / 2);
  for (std::size_t k = 0; k < samples.size(); ++k) {
    // Little-endian, low byte first: the bytes 0x34, 0x12 give 0x1234 = 4660, and 0x00, 0x80 give
    // 0x8000, which reads as -32768.
    samples[k] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * k]) |
                                           (static_cast<unsigned char>(bytes[2 * k + 1]) << 8));
  }
  return samples;
}

}  // namespace tavern::testing
