#pragma once

// The application's built-in configuration. Nothing here is read from a file,
// the command line or the environment at run time.

namespace velune::config {

inline constexpr char kAppId[] = "com.tessaluna.velune";
inline constexpr char kProductName[] = "Velune";
// The version comes from the project's version in CMakeLists.txt.
inline constexpr char kVersion[] = VELUNE_VERSION;
inline constexpr int kVersionMajor = VELUNE_VERSION_MAJOR, kVersionMinor = VELUNE_VERSION_MINOR,
                     kVersionPatch = VELUNE_VERSION_PATCH;

// The page's origin. WebKit keys the page's storage by origin, so these never
// change from one release to the next.
inline constexpr char kScheme[] = "velune";
inline constexpr char kOrigin[] = "velune://localhost";

struct WindowRecord {
  const char* label;
  const char* title;
  const char* entry_document;
  int width, height;
  int min_width, min_height;
};

inline constexpr WindowRecord kMainWindow = {
    "main", "Velune · diario de sueños", "index.html", 1200, 750, 800, 600,
};

}  // namespace velune::config
