#pragma once

// Helpers for the update tests: files in a temporary directory, tools run to
// make fixtures (signatures, certificates, packages), and a main-loop wait.

#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace update_fixtures {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a fixture tool; a failure stops the test with its output.
inline void run_tool(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  g_autofree char* out = nullptr;
  g_autofree char* err = nullptr;
  int status = 0;
  g_autoptr(GError) error = nullptr;
  const std::string cwd = dir.string();
  ASSERT_TRUE(g_spawn_sync(cwd.c_str(), args.data(), nullptr, G_SPAWN_STDIN_FROM_DEV_NULL, nullptr,
                           nullptr, &out, &err, &status, &error))
      << argv[0] << ": " << error->message;
  ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr))
      << argv[0] << " failed:\n" << (out ? out : "") << (err ? err : "");
}

// A minisign key pair made for this run, without a password.
struct KeyPair {
  std::filesystem::path public_file, secret_file;
  // The public-key file in Base64, the form the build settings hold.
  std::string public_key_base64() const {
    const std::string file = read_file(public_file);
    g_autofree char* encoded =
        g_base64_encode(reinterpret_cast<const guchar*>(file.data()), file.size());
    return encoded;
  }
};

inline KeyPair make_key_pair(const std::filesystem::path& dir, const std::string& name) {
  KeyPair pair{dir / (name + ".pub"), dir / (name + ".key")};
  run_tool({VELUNE_MINISIGN, "-G", "-W", "-p", pair.public_file.string(), "-s",
            pair.secret_file.string()},
           dir);
  return pair;
}

// Signs `file` and returns the signature file's text: prehashed, or the
// legacy form when `legacy`.
inline std::string sign(const KeyPair& key, const std::filesystem::path& file, bool legacy,
                        const std::string& trusted_comment = "velune prueba") {
  const std::filesystem::path signature = file.string() + (legacy ? ".legacy" : ".minisig");
  std::vector<std::string> argv = {VELUNE_MINISIGN, "-S", "-s", key.secret_file.string(),
                                   "-m", file.string(), "-x", signature.string(),
                                   "-t", trusted_comment};
  if (legacy) argv.insert(argv.begin() + 2, "-l");
  run_tool(argv, file.parent_path());
  return read_file(signature);
}

inline std::string base64(const std::string& bytes) {
  g_autofree char* encoded =
      g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  return encoded;
}

// Iterates the thread-default main context until `ready` holds; the deadline
// only keeps a broken service from hanging the test run.
inline void wait_until(const std::function<bool()>& ready) {
  bool expired = false;
  GSource* timer = g_timeout_source_new_seconds(60);
  g_source_set_callback(
      timer,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired, nullptr);
  g_source_attach(timer, g_main_context_get_thread_default());
  while (!ready() && !expired) g_main_context_iteration(g_main_context_get_thread_default(), TRUE);
  g_source_destroy(timer);
  g_source_unref(timer);
  ASSERT_FALSE(expired) << "the service never answered";
}

}  // namespace update_fixtures
