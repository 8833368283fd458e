/*
 * Implements UpdateService: checking the endpoints for a newer version, downloading and verifying
 * the package, and installing it over the running copy. Each public call captures the shared
 * settings and the current configuration problem, then does its work through run_in_background. On
 * the worker, fetch performs every HTTPS request, run_check takes the first endpoint whose
 * manifest can be read, and install_deb or install_image is picked by package_kind. Download
 * progress goes from the worker through EventQueue to the caller's context and is drained before
 * the download's result is handed on. The downloaded file sits in a private temporary folder that
 * DownloadedPackage deletes when destroyed.
 */
#include "update/update_service.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <libsoup/soup.h>

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <deque>
#include <mutex>

#include "background.h"
#include "update/build_settings.h"
#include "update/install_plan.h"
#include "update/minisign.h"
#include "update/version.h"

namespace velune::update {

namespace {

// Size of each read from the network and of each copy step between files.
constexpr size_t kChunkBytes = 64 * 1024;

std::string user_agent(const std::string& version) { return "Velune-Updater/" + version; }

// Carries download events from the worker to the caller's context in the
// order they happened; the result's callback drains it first, so no event
// arrives after the result.
class EventQueue : public std::enable_shared_from_this<EventQueue> {
 public:
  // Takes the thread-default context at construction, so events are delivered to the context
  // current on the thread that called download; the reference is dropped in the destructor.
  explicit EventQueue(UpdateService::Progress progress)
      : progress_(std::move(progress)), context_(g_main_context_ref_thread_default()) {}
  ~EventQueue() { g_main_context_unref(context_); }

  void post(const DownloadEvent& event) {
    {
      std::lock_guard lock(mutex_);
      pending_.push_back(event);
    }
    // Each scheduled drain holds its own shared_ptr to the queue, freed by the destroy notify, so
    // the queue outlives the worker until every scheduled drain has run.
    auto* self = new std::shared_ptr<EventQueue>(shared_from_this());
    // g_main_context_invoke_full runs the function at once when the calling thread already owns
    // the context, and otherwise queues it there.
    g_main_context_invoke_full(
        context_, G_PRIORITY_DEFAULT,
        [](gpointer data) {
          (*static_cast<std::shared_ptr<EventQueue>*>(data))->drain();
          return G_SOURCE_REMOVE;
        },
        self, [](gpointer data) { delete static_cast<std::shared_ptr<EventQueue>*>(data); });
  }

  // Takes all pending events in one swap under the lock and calls `progress_` outside it, so a
  // slow handler never blocks the worker's post; a drain that finds the deque already emptied does
  // nothing.
  void drain() {
    std::deque<DownloadEvent> events;
    {
      std::lock_guard lock(mutex_);
      events.swap(pending_);
    }
    for (const DownloadEvent& event : events)
      if (progress_) progress_(event);
  }

 private:
  UpdateService::Progress progress_;
  GMainContext* context_;
  std::mutex mutex_;
  std::deque<DownloadEvent> pending_;
};

bool is_https(const std::string& address) {
  g_autoptr(GUri) uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  return uri && g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0;
}

// Shared with the "restarted" handler: it is marked when a redirect leaves HTTPS, and the
// cancellable it fires stops the send.
struct RedirectGuard {
  bool refused = false;
  GCancellable* cancellable = nullptr;
};

// Hands each piece of a body to where it goes; gives an error text, or
// nothing when the piece was kept.
using BodySink = std::function<std::string(const char* data, size_t size)>;

// Fetches `address` over TLS on the calling (worker) thread, reporting each
// step to `on_event` when given; refuses bodies longer than `limit`, checked
// as the bytes arrive. With a `sink` the body goes there piece by piece and
// the result is empty; without one it is collected and returned.
Result<std::string> fetch(const UpdateSettings& settings, const RequestOptions& options,
                          const std::string& address, uint64_t limit,
                          const std::function<void(const DownloadEvent&)>& on_event,
                          const BodySink& sink = {}) {
  using R = Result<std::string>;
  // Parsing here as well as in is_https lets a malformed address be reported as BadRequest and a
  // non-HTTPS one as NotAllowed.
  g_autoptr(GUri) uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return R::failure(Error{ErrorCode::BadRequest, "la dirección no es válida: " + address});
  if (!is_https(address)) return R::failure(Error{ErrorCode::NotAllowed, "se rechaza una dirección sin TLS: " + address});

  // A new session per request, so nothing is reused between the manifest and the package fetches.
  g_autoptr(SoupSession) session = soup_session_new_with_options(
      "user-agent", user_agent(settings.current_version).c_str(), "timeout",
      options.timeout_seconds, nullptr);
  // When the settings carry a TLS database, it is used to validate the server's certificate
  // instead of the default one.
  if (settings.tls_database) soup_session_set_tls_database(session, settings.tls_database);
  // A proxy given in the options is used for every request of this session; without one the
  // session keeps its default resolver.
  if (!options.proxy.empty()) {
    g_autoptr(GProxyResolver) resolver =
        g_simple_proxy_resolver_new(options.proxy.c_str(), nullptr);
    soup_session_set_proxy_resolver(session, resolver);
  }

  g_autoptr(SoupMessage) message = soup_message_new_from_uri("GET", uri);
  SoupMessageHeaders* request_headers = soup_message_get_request_headers(message);
  // Each header replaces any of the same name already on the request.
  for (const auto& [name, value] : options.headers)
    soup_message_headers_replace(request_headers, name.c_str(), value.c_str());

  // A redirect to a plain address is stopped before anything is sent to it.
  g_autoptr(GCancellable) cancellable = g_cancellable_new();
  RedirectGuard guard{false, cancellable};
  // The unary plus turns the captureless lambda into a plain function pointer for G_CALLBACK;
  // "restarted" fires when libsoup follows a redirect, once the message's URI names the new
  // target.
  g_signal_connect(message, "restarted", G_CALLBACK(+[](SoupMessage* message, gpointer data) {
                     auto* guard = static_cast<RedirectGuard*>(data);
                     if (g_ascii_strcasecmp(g_uri_get_scheme(soup_message_get_uri(message)),
                                            "https") != 0) {
                       guard->refused = true;
                       g_cancellable_cancel(guard->cancellable);
                     }
                   }),
                   &guard);

  g_autoptr(GError) error = nullptr;
  g_autoptr(GInputStream) body = soup_session_send(session, message, cancellable, &error);
  // Tested before the body, because the cancelled send also returns no body and would otherwise be
  // reported as a network error.
  if (guard.refused) return R::failure(Error{ErrorCode::NotAllowed, "se rechaza una redirección sin TLS desde " + address});
  if (!body) return R::failure(Error{ErrorCode::Network, "no se pudo obtener " + address + ": " + error->message});

  const guint status = soup_message_get_status(message);
  // Any status outside 2xx fails, with the reason phrase appended in parentheses when the server
  // sent one, e.g. 404 followed by its phrase.
  if (!SOUP_STATUS_IS_SUCCESSFUL(status)) {
    const char* reason = soup_message_get_reason_phrase(message);
    return R::failure(Error{ErrorCode::Network, address + " respondió con el estado " + std::to_string(status) +
                      (reason && *reason ? std::string(" (") + reason + ")" : std::string())});
  }

  SoupMessageHeaders* response_headers = soup_message_get_response_headers(message);
  std::optional<uint64_t> total;
  // Only a Content-Length answer has a known total; a chunked one reports none and is limited only
  // by counting bytes.
  if (soup_message_headers_get_encoding(response_headers) == SOUP_ENCODING_CONTENT_LENGTH)
    total = static_cast<uint64_t>(soup_message_headers_get_content_length(response_headers));
  const std::string too_large =
      address + " envía más de " + std::to_string(limit) + " bytes; se abandona la descarga";
  // A declared length above the limit is refused before any body is read.
  if (total && *total > limit) return R::failure(Error{ErrorCode::TooBig, too_large});
  if (on_event) on_event(DownloadEvent{DownloadEvent::Kind::started, total, 0});

  std::string bytes;
  uint64_t received = 0;
  std::string chunk(kChunkBytes, '\0');
  while (true) {
    const gssize read =
        g_input_stream_read(body, chunk.data(), chunk.size(), cancellable, &error);
    if (read < 0)
      return R::failure(Error{ErrorCode::Network, "se cortó la descarga de " + address + ": " + error->message});
    if (read == 0) break;
    // The limit is tested before a piece is kept: with a 1 MiB limit and 1,048,000 bytes received,
    // a 1,000-byte piece makes 1,049,000 > 1,048,576 and is refused without reaching the sink.
    if (received + static_cast<uint64_t>(read) > limit) return R::failure(Error{ErrorCode::TooBig, too_large});
    received += static_cast<uint64_t>(read);
    // Without a sink the body accumulates in `bytes`; with one, `bytes` stays empty and the
    // success value is an empty string.
    if (!sink) {
      bytes.append(chunk.data(), static_cast<size_t>(read));
    } else if (std::string failed = sink(chunk.data(), static_cast<size_t>(read));
               !failed.empty()) {
      return R::failure(Error{ErrorCode::WriteFailed, "no se pudo guardar la descarga de " + address + ": " + failed});
    }
    // Each progress event carries only this piece's size; the receiver adds them up.
    if (on_event)
      on_event(DownloadEvent{DownloadEvent::Kind::progress, std::nullopt,
                             static_cast<uint64_t>(read)});
  }
  g_input_stream_close(body, nullptr, nullptr);
  // finished is sent only once the whole body has arrived; an early return sends no closing event.
  if (on_event) on_event(DownloadEvent{DownloadEvent::Kind::finished, std::nullopt, 0});
  return R::success(std::move(bytes));
}

// Tries the endpoints in order: a failed fetch or unreadable body moves on to the next and records
// why, while an invalid manifest or version stops at once. The first usable manifest decides; an
// equal version, or a lower one without allow_older, gives an empty result, anything else a
// descriptor.
Result<std::optional<UpdateDescriptor>> run_check(const UpdateSettings& settings,
                                                  const RequestOptions& options) {
  using R = Result<std::optional<UpdateDescriptor>>;
  const auto current = parse_version(settings.current_version);
  if (!current) return R::failure(Error{ErrorCode::Failed, "la versión instalada no es válida: " + settings.current_version});
  // The keys are computed once and used for every endpoint.
  const auto keys = platform_keys(running_os(), running_arch(), settings.package_kind);

  std::string reasons;
  for (const std::string& endpoint : settings.endpoints) {
    auto body = fetch(settings, options, endpoint, kMaxManifestBytes, nullptr);
    ManifestReading reading;
    if (body.ok()) reading = read_manifest(body.value(), keys);
    // Reasons are joined with "; ", so two failed endpoints give both texts in order.
    if (!body.ok() || reading.status == ManifestReading::Status::unreadable) {
      reasons += (reasons.empty() ? "" : "; ") +
                 (body.ok() ? endpoint + ": " + reading.error : body.error().text);
      continue;
    }
    if (reading.status == ManifestReading::Status::invalid) return R::failure(Error{ErrorCode::BadRequest, reading.error});

    const Manifest& manifest = reading.manifest;
    const auto offered = parse_version(manifest.version);
    if (!offered) return R::failure(Error{ErrorCode::BadRequest, "la versión que ofrece el manifiesto no es válida: " +
                                    manifest.version});
    const int order = compare_versions(*offered, *current);
    if (order == 0 || (order < 0 && !options.allow_older))
      return R::success(std::optional<UpdateDescriptor>());
    UpdateDescriptor descriptor;
    descriptor.current_version = settings.current_version;
    descriptor.version = manifest.version;
    descriptor.date = manifest.pub_date;
    descriptor.notes = manifest.notes;
    descriptor.url = manifest.url;
    descriptor.signature = manifest.signature;
    descriptor.platform_key = manifest.platform_key;
    // The raw manifest body is kept in the descriptor beside its parsed fields.
    descriptor.manifest = std::move(body.value());
    descriptor.allow_older = options.allow_older;
    return R::success(std::optional<UpdateDescriptor>(std::move(descriptor)));
  }
  // Reached when no endpoint gave a readable manifest, with every collected reason attached.
  return R::failure(Error{ErrorCode::Network, "ninguna dirección de actualización respondió: " + reasons});
}

struct CommandOutput {
  int status = -1;
  std::string output;
};

// Runs argv directly, with no shell, and waits for it; stderr is merged into stdout so the output
// holds both, and status is -1 when the process did not exit normally.
Result<CommandOutput> run_command(const std::vector<std::string>& argv) {
  std::vector<const char*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  g_autoptr(GError) error = nullptr;
  g_autoptr(GSubprocess) process = g_subprocess_newv(
      args.data(), GSubprocessFlags(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE),
      &error);
  if (!process)
    return Result<CommandOutput>::failure(Error{ErrorCode::Failed, "no se pudo ejecutar " + argv[0] + ": " +
                                          error->message});
  g_autofree char* output = nullptr;
  // communicate reads all output while waiting for the process to end; it fails when the pipe
  // fails or the output is not valid UTF-8.
  if (!g_subprocess_communicate_utf8(process, nullptr, nullptr, &output, nullptr, &error))
    return Result<CommandOutput>::failure(Error{ErrorCode::Failed, "no se pudo leer la salida de " + argv[0] + ": " +
                                          error->message});
  CommandOutput result;
  result.status = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
  result.output = output ? output : "";
  return Result<CommandOutput>::success(std::move(result));
}

// Drops trailing newlines and spaces, then returns what follows the last newline, e.g. "a\nb
// error\n" gives "b error"; text with no newline is returned whole.
std::string last_line(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  const size_t start = text.rfind('\n');
  return start == std::string::npos ? text : text.substr(start + 1);
}

// Copies the file at `from` into `to` (which may exist), a piece at a time,
// and syncs it; an error text, or nothing.
std::string copy_file_synced(const std::string& from, const std::string& to, mode_t mode) {
  const int in = g_open(from.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (in < 0) return g_strerror(errno);
  const int out = g_open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (out < 0) {
    const std::string failed = g_strerror(errno);
    close(in);
    return failed;
  }
  std::string failed;
  std::string chunk(kChunkBytes, '\0');
  for (;;) {
    const ssize_t got = read(in, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    // A read error is recorded and leaves the loop through the same got <= 0 test as end of file.
    if (got < 0) failed = g_strerror(errno);
    if (got <= 0) break;
    for (ssize_t put = 0; put < got && failed.empty();) {
      const ssize_t n = write(out, chunk.data() + put, static_cast<size_t>(got - put));
      if (n < 0 && errno == EINTR) continue;
      // A write of zero bytes counts as an error, using EIO when errno holds no code.
      if (n <= 0) failed = g_strerror(errno ? errno : EIO);
      else put += n;
    }
    if (!failed.empty()) break;
  }
  // fsync makes the copy durable before the caller runs or renames it; its error and a failing
  // close are kept only when nothing failed earlier.
  if (failed.empty() && fsync(out) != 0) failed = g_strerror(errno);
  if (close(out) != 0 && failed.empty()) failed = g_strerror(errno);
  close(in);
  // chmod sets the mode even when `to` already existed, since open's mode applies only to a newly
  // created file.
  if (failed.empty() && g_chmod(to.c_str(), mode) != 0) failed = g_strerror(errno);
  return failed;
}

// Works on its own copy in a fresh temporary folder: dpkg-deb must show the expected package name
// and check_package_version must accept its version before the install command runs; the
// installer's exit status becomes the result. The copy and folder are removed whatever happens.
Result<Done> install_deb(const UpdateSettings& settings, const DownloadedPackage& package) {
  using R = Result<Done>;
  g_autoptr(GError) error = nullptr;
  g_autofree char* dir = g_dir_make_tmp("velune-update-XXXXXX", &error);
  if (!dir) return R::failure(Error{ErrorCode::WriteFailed, std::string("no se pudo crear la carpeta del paquete: ") +
                              error->message});
  g_autofree char* path = g_build_filename(dir, "velune.deb", nullptr);
  // An immediately invoked lambda lets each step return on its own while the cleanup below stays
  // in one place.
  auto result = [&]() -> R {
    if (const std::string failed = copy_file_synced(package.path(), path, 0644); !failed.empty())
      return R::failure(Error{ErrorCode::WriteFailed, "no se pudo guardar el paquete: " + failed});

    // dpkg-deb --field prints the named control fields, here Package and Version, for
    // parse_deb_fields to read.
    const auto fields = run_command({"dpkg-deb", "--field", path, "Package", "Version"});
    if (!fields.ok()) return R::failure(fields.error());
    if (fields.value().status != 0)
      return R::failure(Error{ErrorCode::BadRequest, "el paquete descargado no es un paquete Debian legible: " +
                        last_line(fields.value().output)});
    const DebFields control = parse_deb_fields(fields.value().output);
    if (control.package != kDebPackageName)
      return R::failure(Error{ErrorCode::BadRequest, "el paquete descargado es «" + control.package + "», no «" +
                        kDebPackageName + "»"});
    const auto& descriptor = package.descriptor();
    if (auto allowed = check_package_version(control.version, descriptor.version,
                                             settings.current_version, descriptor.allow_older);
        !allowed.ok())
      return allowed;

    const auto command = deb_install_command(path, descriptor.allow_older);
    if (!command.ok()) return R::failure(command.error());
    const auto installer = run_command(command.value());
    if (!installer.ok()) return R::failure(installer.error());
    // 126 and 127 are taken as authorisation that was refused or never obtained; any other
    // non-zero status reports the installer's last line of output.
    switch (installer.value().status) {
      case 0:
        return R::success({});
      case 126:
        return R::failure(Error{ErrorCode::NotAllowed, "no se autorizó la instalación: se cerró la petición de contraseña"});
      case 127:
        return R::failure(Error{ErrorCode::NotAllowed, "no se obtuvo autorización para instalar el paquete"});
      default:
        return R::failure(Error{ErrorCode::Failed, "el instalador terminó con el estado " +
                          std::to_string(installer.value().status) + ": " +
                          last_line(installer.value().output)});
    }
  }();
  g_unlink(path);
  g_rmdir(dir);
  return result;
}

// Replaces the running image: the package is copied to a hidden temporary name in the image's
// folder, asked for its version, and renamed over the image only when check_package_version
// accepts that version.
Result<Done> install_image(const UpdateSettings& settings, const DownloadedPackage& package) {
  using R = Result<Done>;
  const std::string& image = settings.running_image;
  // The image path must be absolute, because its folder is where the new file is written.
  if (image.empty() || image.front() != '/')
    return R::failure(Error{ErrorCode::Failed, "no se sabe qué imagen se está ejecutando"});
  // The new image is written beside the old one so that the final rename
  // replaces it in one step on the same file system.
  g_autofree char* dir = g_path_get_dirname(image.c_str());
  g_autofree char* path = g_build_filename(dir, ".velune-update-XXXXXX", nullptr);
  // mkstemp creates a file under a unique name so nothing else can claim it; it is closed at once
  // and reopened by the copy, which sets mode 0755.
  const int fd = g_mkstemp_full(path, O_WRONLY, 0700);
  if (fd < 0)
    return R::failure(Error{ErrorCode::WriteFailed, "no se puede escribir junto a " + image + ": " + g_strerror(errno)});
  close(fd);
  auto result = [&]() -> R {
    if (const std::string failed = copy_file_synced(package.path(), path, 0755); !failed.empty())
      return R::failure(Error{ErrorCode::WriteFailed, "no se pudo guardar la imagen nueva: " + failed});
    // The image has passed the signature check; asking it its version is
    // the only way to read the version out of a compressed image.
    const auto answer = run_command({path, "--version"});
    if (!answer.ok()) return R::failure(answer.error());
    // Takes the word after the last space of the last output line, matching the `--version` output
    // printed by update_cli: the program name, then the version.
    std::string version = last_line(answer.value().output);
    if (const size_t space = version.rfind(' '); space != std::string::npos)
      version = version.substr(space + 1);
    // A non-zero exit clears the version, so no text from a failed run is passed on as a version.
    if (answer.value().status != 0) version.clear();
    const auto& descriptor = package.descriptor();
    if (auto allowed = check_package_version(version, descriptor.version,
                                             settings.current_version, descriptor.allow_older);
        !allowed.ok())
      return allowed;
    // rename over an existing file replaces it in one step on the same file system.
    if (g_rename(path, image.c_str()) != 0)
      return R::failure(Error{ErrorCode::WriteFailed, "no se pudo reemplazar " + image + ": " + g_strerror(errno)});
    return R::success({});
  }();
  // The temporary file is removed only on failure; on success it has become the image.
  if (!result.ok()) g_unlink(path);
  return result;
}

// Picks the installer by how the program was found to be installed; unknown has none and fails.
Result<Done> run_install(const UpdateSettings& settings, const DownloadedPackage& package) {
  switch (settings.package_kind) {
    case PackageKind::deb:
      return install_deb(settings, package);
    case PackageKind::appimage:
      return install_image(settings, package);
    case PackageKind::unknown:
      break;
  }
  return Result<Done>::failure(Error{ErrorCode::Failed, 
      "este programa no se instaló desde el paquete Debian ni desde una imagen autónoma; "
      "no se puede reemplazar"});
}

// Tells through `found` whether the file could be read, so an empty file differs from a missing
// one.
std::string read_file_or_empty(const char* path, bool* found) {
  g_autofree char* text = nullptr;
  *found = g_file_get_contents(path, &text, nullptr, nullptr);
  return *found ? std::string(text) : std::string();
}

// `problem` and a null package are checked on the worker and each becomes a failure result, not an
// early return.
void start_install(std::shared_ptr<const UpdateSettings> settings, std::string problem,
                   std::shared_ptr<const DownloadedPackage> package,
                   UpdateService::InstallDone done) {
  using R = Result<Done>;
  run_in_background<R>(
      [settings = std::move(settings), package = std::move(package),
       problem = std::move(problem)] {
        if (!problem.empty()) return R::failure(Error{ErrorCode::Failed, problem});
        if (!package) return R::failure(Error{ErrorCode::Failed, "no hay paquete que instalar"});
        return run_install(*settings, *package);
      },
      std::move(done));
}

}  // namespace

// Builds the settings from build-time constants and from what the running system shows: the
// executable path, the dpkg file list for the package and the APPIMAGE variable, which
// detect_package_kind turns into a package kind.
UpdateSettings built_in_settings() {
  UpdateSettings settings;
  // An empty endpoint constant adds no endpoint, which configuration_problem then reports.
  if (*build::kEndpoint) settings.endpoints.emplace_back(build::kEndpoint);
  settings.public_key = build::kPublicKey;
  settings.current_version = build::kVersion;

  InstallFacts facts;
  g_autofree char* executable = g_file_read_link("/proc/self/exe", nullptr);
  if (executable) facts.executable = executable;
  facts.package_binary = build::kPackageBinary;
  // The first of the two list names whose file can be read is used; the second carries the build's
  // architecture.
  for (const std::string& name : {std::string(kDebPackageName) + ".list",
                                 std::string(kDebPackageName) + ":" + build::kDebArch + ".list"}) {
    const std::string list = "/var/lib/dpkg/info/" + name;
    bool found = false;
    std::string text = read_file_or_empty(list.c_str(), &found);
    if (found) {
      facts.dpkg_file_list = std::move(text);
      break;
    }
  }
  // The image runtime names the image it mounted; nothing else sets this.
  if (const char* image = g_getenv("APPIMAGE")) facts.running_image = image;
  settings.package_kind = detect_package_kind(facts);
  settings.running_image = facts.running_image;
  return settings;
}

// Removes the package file, then its folder; rmdir succeeds only once the folder is empty.
DownloadedPackage::~DownloadedPackage() {
  g_unlink(path_.c_str());
  g_rmdir(folder_.c_str());
}

// The settings are shared with every worker closure; the deleter drops the TLS database reference
// taken below when the last holder lets go.
UpdateService::UpdateService(UpdateSettings settings)
    : settings_(new UpdateSettings(std::move(settings)), [](const UpdateSettings* settings) {
        if (settings->tls_database) g_object_unref(settings->tls_database);
        delete settings;
      }) {
  if (settings_->tls_database) g_object_ref(settings_->tls_database);
}

UpdateService::~UpdateService() = default;

// Empty when both an endpoint and a key are present; otherwise names whichever is absent.
std::string UpdateService::configuration_problem() const {
  const bool endpoint = !settings_->endpoints.empty(), key = !settings_->public_key.empty();
  if (endpoint && key) return {};
  std::string missing = !endpoint && !key ? "la dirección del manifiesto y la clave pública"
                        : !endpoint       ? "la dirección del manifiesto"
                                          : "la clave pública";
  return "el servicio de actualización no está configurado en esta compilación: falta " +
         missing;
}

// The problem is computed now, on the calling thread, and checked on the worker, so an
// unconfigured service answers with a failure result rather than returning early.
void UpdateService::check(RequestOptions options, CheckDone done) {
  using R = Result<std::optional<UpdateDescriptor>>;
  run_in_background<R>(
      [settings = settings_, options = std::move(options), problem = configuration_problem()] {
        if (!problem.empty()) return R::failure(Error{ErrorCode::Failed, problem});
        return run_check(*settings, options);
      },
      std::move(done));
}

void UpdateService::download(UpdateDescriptor descriptor, RequestOptions options,
                             Progress progress, DownloadDone done) {
  using R = Result<std::shared_ptr<const DownloadedPackage>>;
  // Created here so that it takes the calling thread's default context.
  auto events = std::make_shared<EventQueue>(std::move(progress));
  run_in_background<R>(
      [settings = settings_, options = std::move(options), descriptor = std::move(descriptor),
       problem = configuration_problem(), events]() mutable {
        if (!problem.empty()) return R::failure(Error{ErrorCode::Failed, problem});
        // The package goes to a file as it arrives, so a large or endless
        // answer never sits in memory; the folder is this user's alone.
        g_autoptr(GError) error = nullptr;
        g_autofree char* folder = g_dir_make_tmp("velune-descarga-XXXXXX", &error);
        if (!folder)
          return R::failure(Error{ErrorCode::WriteFailed, std::string("no se pudo crear la carpeta de la descarga: ") +
                            error->message});
        g_autofree char* path = g_build_filename(folder, "paquete", nullptr);
        // Removes the file, then the emptied folder; used on every failure once the folder exists.
        const auto discard = [&] {
          g_unlink(path);
          g_rmdir(folder);
        };
        // O_EXCL makes the open fail if the name already exists, so the download only writes into
        // a file it created.
        const int fd = g_open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
          const std::string failed = g_strerror(errno);
          discard();
          return R::failure(Error{ErrorCode::WriteFailed, "no se pudo guardar la descarga: " + failed});
        }
        auto fetched = fetch(
            *settings, options, descriptor.url, kMaxPackageBytes,
            [&events](const DownloadEvent& event) { events->post(event); },
            [fd](const char* data, size_t size) -> std::string {
              // Loops until the whole piece is written, since write may take fewer bytes than
              // asked.
              for (size_t put = 0; put < size;) {
                const ssize_t n = write(fd, data + put, size - put);
                if (n < 0 && errno == EINTR) continue;
                if (n <= 0) return g_strerror(errno ? errno : EIO);
                put += static_cast<size_t>(n);
              }
              return {};
            });
        // A close failure is reported only when the fetch itself succeeded, so the first failure
        // is the one returned.
        if (close(fd) != 0 && fetched.ok())
          fetched = Result<std::string>::failure(Error{ErrorCode::WriteFailed, std::string("no se pudo guardar la descarga: ") +
                                                 g_strerror(errno)});
        if (!fetched.ok()) {
          discard();
          return R::failure(fetched.error());
        }
        // The signature is checked against the file on disk once it is complete and closed.
        const auto verified =
            verify_file_signature(settings->public_key, descriptor.signature, path);
        // On a mismatch the file is dropped here, before anyone else sees it.
        if (!verified.ok()) {
          discard();
          return R::failure(Error{ErrorCode::BadSignature, "el paquete descargado no pasó la comprobación de firma: " +
                            verified.error().text});
        }
        // From here DownloadedPackage answers for the file and folder; its destructor deletes them
        // when the last shared_ptr goes.
        return R::success(std::shared_ptr<const DownloadedPackage>(
            new DownloadedPackage(std::move(descriptor), folder, path)));
      },
      [events, done = std::move(done)](R result) {
        // A drain still scheduled by post may run after this one; it then finds the queue empty.
        events->drain();
        done(std::move(result));
      });
}

// The configuration problem is taken now and checked on the worker by start_install.
void UpdateService::install(std::shared_ptr<const DownloadedPackage> package, InstallDone done) {
  start_install(settings_, configuration_problem(), std::move(package), std::move(done));
}

// Chains download into install: a download failure goes straight to `done`; otherwise the package
// goes to start_install with the settings and problem captured when this call was made.
void UpdateService::download_and_install(UpdateDescriptor descriptor, RequestOptions options,
                                         Progress progress, InstallDone done) {
  download(std::move(descriptor), std::move(options), std::move(progress),
           [settings = settings_, problem = configuration_problem(),
            done = std::move(done)](Result<std::shared_ptr<const DownloadedPackage>> got) {
             if (!got.ok()) return done(Result<Done>::failure(got.error()));
             start_install(settings, problem, got.value(), done);
           });
}

}  // namespace velune::update
