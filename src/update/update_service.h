// The update service: asks the update server for a newer release, downloads
// and verifies it, and installs it in place of the running program. Nothing
// in the program calls it on its own; maintainers reach it from the command
// line (update_cli.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "update/manifest.h"
#include "update/result.h"

typedef struct _GTlsDatabase GTlsDatabase;

namespace velune::update {

struct UpdateSettings {
  std::vector<std::string> endpoints;  // HTTPS addresses of the manifest, tried in order
  std::string public_key;              // minisign public key of the release signatures
  std::string current_version;
  PackageKind package_kind = PackageKind::unknown;
  std::string running_image;  // the image file to replace, for PackageKind::appimage
  // The certificate authorities to trust; the system's when null.
  GTlsDatabase* tls_database = nullptr;
};

// The settings compiled into this build, with how the running program was
// installed.
UpdateSettings built_in_settings();

struct RequestOptions {
  std::vector<std::pair<std::string, std::string>> headers;
  unsigned timeout_seconds = 30;
  std::string proxy;         // e.g. "http://proxy:3128"; none when empty
  bool allow_older = false;  // offer any version other than the running one
};

struct UpdateDescriptor {
  std::string current_version;
  std::string version;
  std::string date;
  std::string notes;
  std::string url;
  std::string signature;
  std::string platform_key;
  std::string manifest;  // the document as received
  bool allow_older = false;
};

struct DownloadEvent {
  enum class Kind { started, progress, finished };
  Kind kind;
  std::optional<uint64_t> total;  // started: the length, when the server gave it
  uint64_t chunk = 0;             // progress: the bytes of this chunk
};

// A package whose signature has been verified; only the service makes them.
// It lives in a file of a private temporary folder, never whole in memory;
// the folder goes with the package.
class DownloadedPackage {
 public:
  ~DownloadedPackage();
  DownloadedPackage(const DownloadedPackage&) = delete;
  DownloadedPackage& operator=(const DownloadedPackage&) = delete;

  const UpdateDescriptor& descriptor() const { return descriptor_; }
  const std::string& path() const { return path_; }

 private:
  friend class UpdateService;
  DownloadedPackage(UpdateDescriptor descriptor, std::string folder, std::string path)
      : descriptor_(std::move(descriptor)), folder_(std::move(folder)), path_(std::move(path)) {}
  UpdateDescriptor descriptor_;
  std::string folder_;
  std::string path_;
};

// A body larger than this is an endless or hostile response, not a package.
inline constexpr uint64_t kMaxPackageBytes = uint64_t{512} << 20;

// Every operation returns at once; its work runs on a worker thread, and
// progress events and the result are delivered, in order, on the main context
// that was the calling thread's default when the operation started.
class UpdateService {
 public:
  explicit UpdateService(UpdateSettings settings);
  ~UpdateService();
  UpdateService(const UpdateService&) = delete;
  UpdateService& operator=(const UpdateService&) = delete;

  // Empty when the service can work, else what its settings lack.
  std::string configuration_problem() const;

  using CheckDone = std::function<void(Result<std::optional<UpdateDescriptor>>)>;
  using Progress = std::function<void(const DownloadEvent&)>;
  using DownloadDone = std::function<void(Result<std::shared_ptr<const DownloadedPackage>>)>;
  using InstallDone = std::function<void(Result<Done>)>;

  // Gives the offered release when it is newer than the running one, nothing
  // when it is not.
  void check(RequestOptions options, CheckDone done);
  void download(UpdateDescriptor descriptor, RequestOptions options, Progress progress,
                DownloadDone done);
  void install(std::shared_ptr<const DownloadedPackage> package, InstallDone done);
  void download_and_install(UpdateDescriptor descriptor, RequestOptions options,
                            Progress progress, InstallDone done);

 private:
  // Shared with the work in flight, which may outlive the service.
  std::shared_ptr<const UpdateSettings> settings_;
};

}  // namespace velune::update
