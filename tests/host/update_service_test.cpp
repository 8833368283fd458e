// The update service against a real HTTPS server started by the test, whose
// certificate authority is made for this run and trusted only by the
// service instances the test builds; installs go to stand-ins that record
// what they were asked.

#include "update/update_service.h"
#include "update/update_cli.h"

#include <gio/gio.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "update_fixtures.h"

using namespace velune::update;
using namespace update_fixtures;
namespace fs = std::filesystem;

namespace {

// This describes how serve_cb answers one path. A nonzero generated wins over chunked, which wins
// over a plain body sent with a length. redirect_to only adds a Location header, and the status is
// sent as given.
struct Response {
  Response(guint status = 200, std::string body = "", bool chunked = false,
           std::string redirect_to = "")
      : status(status), body(std::move(body)), chunked(chunked), redirect_to(redirect_to) {}
  guint status;
  std::string body;
  bool chunked;             // sent without a length, in pieces
  std::string redirect_to;  // a Location for a 3xx status
  uint64_t generated = 0;   // a body of this many bytes, made as it is sent
};

// The HTTPS server, the plain server, the certificates and the key pairs are made once per suite.
// The route table and the request log are static as well, so SetUp empties them before each test.
class UpdateServiceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string pattern = (fs::temp_directory_path() / "velune-upd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = new fs::path(pattern);
    // The certificates are made before the server, because start_server loads server.pem and
    // server.key from dir_.
    make_certificates();
    keys_ = new KeyPair(make_key_pair(*dir_, "nuestra"));
    other_keys_ = new KeyPair(make_key_pair(*dir_, "ajena"));
    start_server();
  }

  static void TearDownTestSuite() {
    // Each server is disconnected, which closes its listening socket, before its reference is
    // dropped.
    soup_server_disconnect(server_);
    g_object_unref(server_);
    soup_server_disconnect(plain_server_);
    g_object_unref(plain_server_);
    delete plain_base_;
    g_object_unref(trusted_);
    fs::remove_all(*dir_);
    delete dir_;
    delete keys_;
    delete other_keys_;
    delete routes_;
    delete requests_;
    delete base_;
  }

  static void make_certificates() {
    const fs::path& d = *dir_;
    // run_tool runs in d, so the relative file names here land in the run's directory. This makes
    // a self-signed P-256 CA.
    run_tool({VELUNE_OPENSSL, "req", "-x509", "-newkey", "ec", "-pkeyopt",
              "ec_paramgen_curve:P-256", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days",
              "2", "-subj", "/CN=Velune test CA"},
             d);
    write_file(d / "server.ext",
               "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
               "extendedKeyUsage=serverAuth\n");
    run_tool({VELUNE_OPENSSL, "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
              "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"},
             d);
    run_tool({VELUNE_OPENSSL, "x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey",
              "ca.key", "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
             d);
    g_autoptr(GError) error = nullptr;
    // This database holds only the run's CA. settings() hands it to each service, so only those
    // instances accept the server's certificate.
    trusted_ = g_tls_file_database_new((d / "ca.pem").c_str(), &error);
    ASSERT_TRUE(trusted_) << error->message;
  }

  static void start_server() {
    routes_ = new std::map<std::string, Response>();
    requests_ = new std::vector<std::map<std::string, std::string>>();
    g_autoptr(GError) error = nullptr;
    g_autoptr(GTlsCertificate) certificate = g_tls_certificate_new_from_files(
        (*dir_ / "server.pem").c_str(), (*dir_ / "server.key").c_str(), &error);
    ASSERT_TRUE(certificate) << error->message;
    // The handler is registered with a null path, so it receives every request path.
    server_ = soup_server_new("tls-certificate", certificate, nullptr);
    soup_server_add_handler(server_, nullptr, serve_cb, nullptr, nullptr);
    // Port 0 lets the system choose a free port; the real address is read back from
    // soup_server_get_uris.
    ASSERT_TRUE(soup_server_listen_local(
        server_, 0, SoupServerListenOptions(SOUP_SERVER_LISTEN_HTTPS | SOUP_SERVER_LISTEN_IPV4_ONLY),
        &error))
        << error->message;
    GSList* uris = soup_server_get_uris(server_);
    g_autofree char* base = g_uri_to_string(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    base_ = new std::string(base);
    if (base_->back() == '/') base_->pop_back();

    // A plain server that redirects may point to: nothing may reach it.
    plain_server_ = soup_server_new(nullptr, nullptr);
    soup_server_add_handler(
        plain_server_, nullptr,
        [](SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer) {
          requests_->push_back({{"path", std::string("plain:") + path}});
          soup_server_message_set_status(message, 200, nullptr);
        },
        nullptr, nullptr);
    ASSERT_TRUE(soup_server_listen_local(plain_server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error))
        << error->message;
    uris = soup_server_get_uris(plain_server_);
    g_autofree char* plain = g_uri_to_string(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    plain_base_ = new std::string(plain);
    if (plain_base_->back() == '/') plain_base_->pop_back();
  }

  // Every request, routed or not, is logged with its path and headers before the route lookup. A
  // path with no route gets a 404.
  static void serve_cb(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                       gpointer) {
    std::map<std::string, std::string> seen = {{"path", path}};
    soup_message_headers_foreach(
        soup_server_message_get_request_headers(message),
        [](const char* name, const char* value, gpointer data) {
          (*static_cast<std::map<std::string, std::string>*>(data))[name] = value;
        },
        &seen);
    requests_->push_back(seen);
    const auto route = routes_->find(path);
    if (route == routes_->end()) {
      soup_server_message_set_status(message, 404, nullptr);
      return;
    }
    const Response& response = route->second;
    soup_server_message_set_status(message, response.status, nullptr);
    if (!response.redirect_to.empty())
      soup_message_headers_replace(soup_server_message_get_response_headers(message), "Location",
                                   response.redirect_to.c_str());
    // A generated body is chunked with accumulation off, so each piece is dropped once written.
    // Every "wrote-chunk" signal appends the next piece until the counter reaches zero, and the
    // counter is freed when the signal connection is destroyed. For example, 600 MiB takes 600
    // one-MiB pieces, and then the body is completed.
    if (response.generated) {
      // One static piece sent again and again, the next once the last is
      // written: the server holds no more than a piece.
      static const std::string piece(1 << 20, 'g');
      soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                        SOUP_ENCODING_CHUNKED);
      SoupMessageBody* body = soup_server_message_get_response_body(message);
      soup_message_body_set_accumulate(body, FALSE);
      auto* left = new uint64_t(response.generated);
      // The unary plus at the connect call turns this captureless lambda into a plain function
      // pointer for G_CALLBACK.
      auto send_next = [](SoupServerMessage* message, gpointer data) {
        auto* left = static_cast<uint64_t*>(data);
        SoupMessageBody* body = soup_server_message_get_response_body(message);
        if (*left == 0) {
          soup_message_body_complete(body);
          return;
        }
        const size_t size = static_cast<size_t>(std::min<uint64_t>(*left, piece.size()));
        *left -= size;
        soup_message_body_append(body, SOUP_MEMORY_STATIC, piece.data(), size);
      };
      g_signal_connect_data(message, "wrote-chunk", G_CALLBACK(+send_next), left,
                            [](gpointer data, GClosure*) { delete static_cast<uint64_t*>(data); },
                            GConnectFlags(0));
      // The first piece is appended here; each later one follows the write of the piece before it.
      send_next(message, left);
    } else if (response.chunked) {
      soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                        SOUP_ENCODING_CHUNKED);
      SoupMessageBody* body = soup_server_message_get_response_body(message);
      for (size_t at = 0; at < response.body.size(); at += 16384)
        soup_message_body_append(body, SOUP_MEMORY_COPY, response.body.data() + at,
                                 std::min<size_t>(16384, response.body.size() - at));
      soup_message_body_complete(body);
    } else {
      // In the plain case the whole body is copied and sent with a length.
      soup_server_message_set_response(message, "application/octet-stream", SOUP_MEMORY_COPY,
                                       response.body.data(), response.body.size());
    }
  }

  // Routes and the request log are static, so they are cleared here to keep each test's state its
  // own.
  void SetUp() override {
    routes_->clear();
    requests_->clear();
  }

  static std::string url(const std::string& path) { return *base_ + path; }

  // The current version, 1.0.3, matches descriptor_for and the expected texts. tls_database is the
  // run's CA, which CertificatesAreVerified removes to make the handshake fail.
  UpdateSettings settings(std::vector<std::string> endpoints,
                          PackageKind kind = PackageKind::deb) const {
    UpdateSettings settings;
    settings.endpoints = std::move(endpoints);
    settings.public_key = keys_->public_key_base64();
    settings.current_version = "1.0.3";
    settings.package_kind = kind;
    settings.tls_database = trusted_;
    return settings;
  }

  // The manifest offers two platforms: linux-x86_64-deb with the given package and signature, and
  // linux-x86_64 pointing at /image with signature "s". The check test expects the deb entry to be
  // chosen for a deb install.
  static std::string manifest(const std::string& version, const std::string& package_path,
                              const std::string& signature) {
    return R"({"version":")" + version +
           R"(","notes":"Arreglos y mejoras.","pub_date":"2026-03-01T10:00:00Z","platforms":{)"
           R"("linux-x86_64-deb":{"url":")" +
           url(package_path) + R"(","signature":")" + signature +
           R"("},"linux-x86_64":{"url":")" + url("/image") + R"(","signature":"s"}}})";
  }

  // A package file signed with `key`, served at `path`; returns the signature.
  std::string publish(const std::string& path, const std::string& bytes, const KeyPair& key) {
    // published_ makes each file name new (pub0, pub1, and so on), so a later publication never
    // overwrites an earlier one. The route serves the bytes with a length, and the prehashed
    // signature is returned Base64-encoded, as a manifest carries it.
    const fs::path file = *dir_ / ("pub" + std::to_string(published_++));
    write_file(file, bytes);
    (*routes_)[path] = Response{200, bytes};
    return base64(sign(key, file, false));
  }

  // The callback writes into a local variable, so wait_until must run the loop until it fires
  // before this returns. download and install work the same way.
  Result<std::optional<UpdateDescriptor>> check(UpdateService& service,
                                                RequestOptions options = {}) {
    std::optional<Result<std::optional<UpdateDescriptor>>> result;
    service.check(std::move(options), [&](auto r) { result.emplace(std::move(r)); });
    wait_until([&] { return result.has_value(); });
    return std::move(*result);
  }

  struct Downloaded {
    // This initial value is replaced by the completion callback before download returns.
    Result<std::shared_ptr<const DownloadedPackage>> result =
        Result<std::shared_ptr<const DownloadedPackage>>::failure({});
    std::vector<DownloadEvent> events;
  };

  // Progress events are kept in the order the callback receives them, and done marks completion.
  Downloaded download(UpdateService& service, UpdateDescriptor descriptor) {
    Downloaded got;
    bool done = false;
    service.download(
        std::move(descriptor), {}, [&](const DownloadEvent& event) { got.events.push_back(event); },
        [&](auto r) {
          got.result = std::move(r);
          done = true;
        });
    wait_until([&] { return done; });
    return got;
  }

  Result<Done> install(UpdateService& service, std::shared_ptr<const DownloadedPackage> package) {
    std::optional<Result<Done>> result;
    service.install(std::move(package), [&](auto r) { result.emplace(std::move(r)); });
    wait_until([&] { return result.has_value(); });
    return std::move(*result);
  }

  // This builds the descriptor a check would give, with no manifest involved. allow_older is
  // passed through for the downgrade cases.
  static UpdateDescriptor descriptor_for(const std::string& version, const std::string& path,
                                         const std::string& signature, bool allow_older = false) {
    UpdateDescriptor descriptor;
    descriptor.current_version = "1.0.3";
    descriptor.version = version;
    descriptor.url = url(path);
    descriptor.signature = signature;
    descriptor.allow_older = allow_older;
    return descriptor;
  }

  static inline fs::path* dir_;
  static inline KeyPair *keys_, *other_keys_;
  static inline GTlsDatabase* trusted_;
  static inline SoupServer* server_;
  static inline SoupServer* plain_server_;
  static inline std::string *base_, *plain_base_;
  static inline std::map<std::string, Response>* routes_;
  static inline std::vector<std::map<std::string, std::string>>* requests_;
  // One counter is shared by publish, the install fixture and the image test, so names inside dir_
  // stay distinct.
  static inline int published_ = 0;
};

TEST_F(UpdateServiceTest, CheckFindsTheNewerRelease) {
  (*routes_)["/velune/latest.json"] = {200, manifest("1.0.4", "/velune_1.0.4.deb", "firma")};
  UpdateService service(settings({url("/velune/latest.json")}));
  RequestOptions options;
  options.headers = {{"X-Velune-Prueba", "si"}};
  // The header given in options must reach the server, along with a User-Agent built from the
  // current version.
  const auto result = check(service, options);
  ASSERT_TRUE(result.ok()) << result.error().text;
  ASSERT_TRUE(result.value());
  const UpdateDescriptor& update = *result.value();
  EXPECT_EQ(update.current_version, "1.0.3");
  EXPECT_EQ(update.version, "1.0.4");
  EXPECT_EQ(update.date, "2026-03-01T10:00:00Z");
  EXPECT_EQ(update.notes, "Arreglos y mejoras.");
  EXPECT_EQ(update.platform_key, "linux-x86_64-deb");
  EXPECT_EQ(update.url, url("/velune_1.0.4.deb"));
  EXPECT_EQ(update.signature, "firma");
  EXPECT_EQ(update.manifest, (*routes_)["/velune/latest.json"].body);

  // A check makes exactly one request when the first endpoint answers.
  ASSERT_EQ(requests_->size(), 1u);
  EXPECT_EQ(requests_->at(0).at("User-Agent"), "Velune-Updater/1.0.3");
  EXPECT_EQ(requests_->at(0).at("X-Velune-Prueba"), "si");
}

TEST_F(UpdateServiceTest, CheckOffersOnlyNewerUnlessOlderAreAllowed) {
  struct Case {
    const char* offered;
    bool allow_older;
    bool expect_update;
  };
  // Against the installed 1.0.3, these are not offered: an equal version (even with allow_older),
  // an equal one with build metadata, and 1.0.3-rc.1. 1.0.2 is offered only with allow_older.
  // 1.0.4-rc.1 and 2.0.0 are always offered.
  const Case cases[] = {
      {"1.0.3", false, false}, {"1.0.3", true, false},        {"1.0.3+build.2", false, false},
      {"1.0.2", false, false}, {"1.0.2", true, true},         {"1.0.4-rc.1", false, true},
      {"1.0.3-rc.1", false, false}, {"2.0.0", false, true},
  };
  // One service serves all cases, and each check reads the route as rewritten for that case.
  UpdateService service(settings({url("/velune/latest.json")}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    (*routes_)["/velune/latest.json"] = {200, manifest(c.offered, "/p.deb", "firma")};
    RequestOptions options;
    options.allow_older = c.allow_older;
    const auto result = check(service, options);
    ASSERT_TRUE(result.ok()) << result.error().text;
    EXPECT_EQ(result.value().has_value(), c.expect_update);
    if (result.value()) {
      // The descriptor carries the allow_older value the check was asked with.
      EXPECT_EQ(result.value()->allow_older, c.allow_older);
    }
  }
}

TEST_F(UpdateServiceTest, CheckMovesOnToTheNextEndpoint) {
  (*routes_)["/uno/velune/latest.json"] = {500, "fallo"};
  (*routes_)["/dos/velune/latest.json"] = {200, "<html>mantenimiento</html>"};
  (*routes_)["/tres/velune/latest.json"] = {200, manifest("1.0.4", "/p.deb", "firma")};
  // A 500 and a non-JSON page are both passed over. The third endpoint's manifest is used, and all
  // three were requested in order.
  UpdateService service(settings({url("/uno/velune/latest.json"), url("/dos/velune/latest.json"),
                                  url("/tres/velune/latest.json")}));
  const auto result = check(service);
  ASSERT_TRUE(result.ok()) << result.error().text;
  ASSERT_TRUE(result.value());
  EXPECT_EQ(result.value()->version, "1.0.4");
  ASSERT_EQ(requests_->size(), 3u);
  EXPECT_EQ(requests_->at(2).at("path"), "/tres/velune/latest.json");
}

TEST_F(UpdateServiceTest, CheckFailuresNameTheirCause) {
  (*routes_)["/roto/velune/latest.json"] = {503, ""};
  (*routes_)["/sin-plataforma/velune/latest.json"] = {
      200, R"({"version":"1.0.4","platforms":{"windows-x86_64":{"url":"u","signature":"s"}}})"};
  (*routes_)["/version-rara/velune/latest.json"] = {200,
                                                   R"({"version":"v5","url":"u","signature":"s"})"};
  (*routes_)["/salta/velune/latest.json"] = {
      302, "", false, *plain_base_ + "/velune/latest.json"};
  struct Case {
    const char* name;
    std::vector<std::string> endpoints;
    std::string error;
  };
  // The expected texts are compared whole. Endpoint failures are joined after a common prefix and
  // separated by "; ", while a manifest without this platform gives an error that names only the
  // keys searched.
  const std::vector<Case> cases = {
      {"no endpoint answers",
       {url("/roto/velune/latest.json"), url("/nada/velune/latest.json")},
       "ninguna dirección de actualización respondió: " + url("/roto/velune/latest.json") +
           " respondió con el estado 503 (Service Unavailable); " +
           url("/nada/velune/latest.json") + " respondió con el estado 404 (Not Found)"},
      {"platform missing: a failure, not an empty result",
       {url("/sin-plataforma/velune/latest.json"), url("/roto/velune/latest.json")},
       "el manifiesto no ofrece esta plataforma (se buscó «linux-x86_64-deb», «linux-x86_64»)"},
      {"offered version unreadable", {url("/version-rara/velune/latest.json")},
       "la versión que ofrece el manifiesto no es válida: v5"},
      {"plain address", {"http://127.0.0.1:9/velune/latest.json"},
       "ninguna dirección de actualización respondió: se rechaza una dirección sin TLS: "
       "http://127.0.0.1:9/velune/latest.json"},
      {"redirect to a plain address", {url("/salta/velune/latest.json")},
       "ninguna dirección de actualización respondió: se rechaza una redirección sin TLS desde " +
           url("/salta/velune/latest.json")},
  };
  // A fresh service is built per case because each case has its own endpoints.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdateService service(settings(c.endpoints));
    const auto result = check(service);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text, c.error);
  }
  // rfind with position 0 tests for a prefix, so no logged request may have come from the plain
  // server.
  for (const auto& request : *requests_)
    EXPECT_NE(request.at("path").rfind("plain:", 0), 0u) << "sent over plain HTTP";
}

TEST_F(UpdateServiceTest, MaintainerCheckPrintsTheAnswer) {
  (*routes_)["/velune/latest.json"] = {200, manifest("1.0.4", "/velune_1.0.4.deb", "firma")};
  (*routes_)["/igual/velune/latest.json"] = {200, manifest("1.0.3", "/p.deb", "firma")};
  struct Case {
    const char* endpoint;
    int status;
    std::string out, err;
  };
  const Case cases[] = {
      {"/velune/latest.json", 0,
       "Hay una versión nueva: 1.0.4 (instalada: 1.0.3)\nFecha: 2026-03-01T10:00:00Z\n"
       "Plataforma: linux-x86_64-deb\nPaquete: " +
           url("/velune_1.0.4.deb") + "\nNotas:\nArreglos y mejoras.\n",
       ""},
      {"/igual/velune/latest.json", 0, "No hay una versión más nueva que la 1.0.3.\n", ""},
      {"/falta/velune/latest.json", 1, "",
       "velune: no se pudo buscar una versión nueva: ninguna dirección de actualización "
       "respondió: " +
           url("/falta/velune/latest.json") + " respondió con el estado 404 (Not Found)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.endpoint);
    // The check runs its own loop, so the server answers from a thread of its own here.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // This is atomic because the thread writes it while the main thread polls it; -1 means the
    // check has not finished.
    std::atomic<int> status = -1;
    // The main context keeps running inside wait_until so it can serve the thread's requests. The
    // wakeup lets that loop return and see the new status.
    std::thread asker([&] {
      status = print_update_check(settings({url(c.endpoint)}), false);
      g_main_context_wakeup(nullptr);
    });
    wait_until([&] { return status >= 0; });
    asker.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
    EXPECT_EQ(status, c.status);
  }
}

TEST_F(UpdateServiceTest, CertificatesAreVerified) {
  (*routes_)["/velune/latest.json"] = {200, manifest("1.0.4", "/p.deb", "firma")};
  UpdateSettings untrusting = settings({url("/velune/latest.json")});
  untrusting.tls_database = nullptr;  // the system's authorities only
  UpdateService service(untrusting);
  // Without the run's CA the handshake fails. The error is expected to be Network with the fetch
  // prefix, and no request may reach the handler.
  const auto result = check(service);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().code, ErrorCode::Network);
  EXPECT_EQ(result.error().text.rfind("ninguna dirección de actualización respondió: no se pudo "
                                 "obtener " +
                                     url("/velune/latest.json") + ": ",
                                 0),
            0u)
      << result.error().text;
  EXPECT_TRUE(requests_->empty());
}

TEST_F(UpdateServiceTest, NothingWorksWithoutSettings) {
  UpdateSettings empty;
  empty.current_version = "1.0.3";
  UpdateService service(empty);
  // Both the manifest address and the key are missing, and each operation returns this same text.
  EXPECT_EQ(service.configuration_problem(),
            "el servicio de actualización no está configurado en esta compilación: falta la "
            "dirección del manifiesto y la clave pública");
  EXPECT_EQ(check(service).error().text, service.configuration_problem());
  // A download fails with the same text, before any event or request.
  const auto got = download(service, descriptor_for("1.0.4", "/p.deb", "firma"));
  EXPECT_EQ(got.result.error().text, service.configuration_problem());
  EXPECT_TRUE(got.events.empty());
  EXPECT_TRUE(requests_->empty());

  UpdateSettings no_key = settings({url("/velune/latest.json")});
  no_key.public_key.clear();
  EXPECT_EQ(UpdateService(no_key).configuration_problem(),
            "el servicio de actualización no está configurado en esta compilación: falta la "
            "clave pública");
}

TEST_F(UpdateServiceTest, DownloadReportsProgressInOrderAndVerifies) {
  std::string bytes;
  // The package is built line by line until it passes 300 KiB, so the download arrives in more
  // than one chunk.
  for (int i = 0; bytes.size() < 300 * 1024; ++i) bytes += "bloque " + std::to_string(i) + "\n";
  const std::string signature = publish("/velune_1.0.4.deb", bytes, *keys_);
  UpdateService service(settings({url("/velune/latest.json")}));
  const auto got = download(service, descriptor_for("1.0.4", "/velune_1.0.4.deb", signature));
  ASSERT_TRUE(got.result.ok()) << got.result.error().text;
  EXPECT_EQ(read_file(got.result.value()->path()), bytes);

  ASSERT_GE(got.events.size(), 4u);  // started, at least two chunks, finished
  EXPECT_EQ(got.events.front().kind, DownloadEvent::Kind::started);
  EXPECT_EQ(got.events.front().total, bytes.size());
  EXPECT_EQ(got.events.back().kind, DownloadEvent::Kind::finished);
  uint64_t received = 0;
  // Every event between the first and the last must be progress, and their chunk sizes must add up
  // to the package size.
  for (size_t i = 1; i + 1 < got.events.size(); ++i) {
    EXPECT_EQ(got.events[i].kind, DownloadEvent::Kind::progress) << i;
    received += got.events[i].chunk;
  }
  EXPECT_EQ(received, bytes.size());

  // Without a length the total is unknown, and the bytes are the same.
  (*routes_)["/velune_1.0.4.deb"].chunked = true;
  // The route now sends the same bytes chunked, so the earlier signature still verifies.
  auto chunked = download(service, descriptor_for("1.0.4", "/velune_1.0.4.deb", signature));
  ASSERT_TRUE(chunked.result.ok()) << chunked.result.error().text;
  EXPECT_EQ(read_file(chunked.result.value()->path()), bytes);
  // The package's file goes with the package.
  const std::string kept = chunked.result.value()->path();
  // Replacing the result drops the test's reference to the package, after which the directory of
  // its file is expected to be gone.
  chunked.result = Result<std::shared_ptr<const DownloadedPackage>>::failure({});
  EXPECT_FALSE(fs::exists(fs::path(kept).parent_path()));
  // Without a Content-Length, the started event carries no total.
  EXPECT_FALSE(chunked.events.front().total.has_value());
}

// The highest resident memory of this process since the last reset, and a
// reset, in KiB (Linux keeps the peak in /proc/self/status).
long peak_memory_kib(bool reset) {
  // Writing 5 to clear_refs resets the peak resident size (VmHWM) to the current one.
  if (reset) std::ofstream("/proc/self/clear_refs") << "5";
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(UpdateServiceTest, ADownloadNeverHoldsThePackageInMemory) {
  // 600 MiB without a length, over the 512 MiB a package may have.
  Response endless{200, "", true};
  // 600 MiB is 629145600 bytes, above the 536870912 bytes named in the expected error.
  endless.generated = uint64_t{600} << 20;
  (*routes_)["/enorme.deb"] = endless;
  UpdateService service(settings({url("/velune/latest.json")}));
  const long before = peak_memory_kib(true);
  ASSERT_GT(before, 0);
  // The signature "firma" would never verify, so the size limit must be what stops the download
  // first.
  const auto got = download(service, descriptor_for("1.0.4", "/enorme.deb", "firma"));
  const long peak = peak_memory_kib(false);
  ASSERT_FALSE(got.result.ok());
  EXPECT_EQ(got.result.error().code, ErrorCode::TooBig);
  EXPECT_NE(got.result.error().text.find("envía más de 536870912 bytes"), std::string::npos)
      << got.result.error().text;
  // 64 * 1024 KiB is 64 MiB, about a tenth of the body, so holding the body in memory would fail
  // this check.
  EXPECT_LT(peak - before, 64 * 1024) << "the peak grew by " << (peak - before) / 1024 << " MiB";
}

TEST_F(UpdateServiceTest, DownloadRefusals) {
  const std::string bytes(20000, 'p');
  const std::string ours = publish("/bueno.deb", bytes, *keys_);
  const std::string theirs = publish("/ajeno.deb", bytes, *other_keys_);
  // The next line changes byte 100 of the served body after signing, so the bytes served no longer
  // match the file that was signed.
  publish("/cambiado.deb", bytes, *keys_);
  (*routes_)["/cambiado.deb"].body[100] = 'q';
  (*routes_)["/salta.deb"] = {301, "", false, *plain_base_ + "/bueno.deb"};
  // The /salta.deb route redirects to the plain server, which must receive nothing.
  struct Case {
    const char* name;
    UpdateDescriptor descriptor;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"signed with another key", descriptor_for("1.0.4", "/ajeno.deb", theirs),
       "el paquete descargado no pasó la comprobación de firma: la firma se hizo con otra clave"},
      {"changed after signing", descriptor_for("1.0.4", "/cambiado.deb", ours),
       "el paquete descargado no pasó la comprobación de firma: la firma no corresponde al "
       "paquete"},
      {"not found", descriptor_for("1.0.4", "/falta.deb", ours),
       url("/falta.deb") + " respondió con el estado 404 (Not Found)"},
      {"plain address", [&] {
         auto d = descriptor_for("1.0.4", "/bueno.deb", ours);
         d.url = "http://127.0.0.1:9/bueno.deb";
         return d;
       }(),
       "se rechaza una dirección sin TLS: http://127.0.0.1:9/bueno.deb"},
      {"redirect to a plain address", descriptor_for("1.0.4", "/salta.deb", ours),
       "se rechaza una redirección sin TLS desde " + url("/salta.deb")},
  };
  UpdateService service(settings({url("/velune/latest.json")}));
  // One service runs all cases, and each refusal is matched by its prefix.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto got = download(service, c.descriptor);
    ASSERT_FALSE(got.result.ok());
    EXPECT_EQ(got.result.error().text.substr(0, c.error.size()), c.error) << got.result.error().text;
  }
  // As in the check test, no request may have reached the plain server.
  for (const auto& request : *requests_)
    EXPECT_NE(request.at("path").rfind("plain:", 0), 0u) << "sent over plain HTTP";
}

// Install tests: stand-ins for the privileged installer on PATH, real Debian
// packages built for the run.
class UpdateInstallTest : public UpdateServiceTest {
 protected:
  // Each test gets a fresh bin directory holding a pkexec script, placed first on PATH. The script
  // writes its arguments one per line to args, copies its last argument to installed.deb, and
  // exits with the number in status, or 0 when that file is absent.
  void SetUp() override {
    UpdateServiceTest::SetUp();
    stand_in_ = *dir_ / ("bin" + std::to_string(published_++));
    fs::create_directories(stand_in_);
    write_file(stand_in_ / "pkexec",
               "#!/bin/sh\n"
               "here=$(dirname \"$0\")\n"
               "printf '%s\\n' \"$@\" > \"$here/args\"\n"
               "for last; do :; done\n"
               "cp \"$last\" \"$here/installed.deb\"\n"
               "exit $(cat \"$here/status\" 2>/dev/null || echo 0)\n");
    // owner_all gives the owner the execute permission the script needs.
    fs::permissions(stand_in_ / "pkexec", fs::perms::owner_all);
    // The old PATH is kept so TearDown can restore it; until then the prepended directory applies
    // to every child process started in the test.
    old_path_ = g_getenv("PATH");
    g_setenv("PATH", (stand_in_.string() + ":" + old_path_).c_str(), TRUE);
  }
  void TearDown() override { g_setenv("PATH", old_path_.c_str(), TRUE); }

  // Builds a small package once per run for each name and version.
  std::string deb(const std::string& package, const std::string& version) {
    // The cache is static, so each name and version pair is built once per run. The files stay in
    // dir_, which lives until the suite ends.
    static std::map<std::string, std::string> built;
    const std::string key = package + " " + version;
    if (const auto found = built.find(key); found != built.end()) return found->second;
    const fs::path root = *dir_ / ("deb" + std::to_string(published_++));
    fs::create_directories(root / "DEBIAN");
    fs::create_directories(root / "usr/bin");
    write_file(root / "DEBIAN/control", "Package: " + package + "\nVersion: " + version +
                                            "\nArchitecture: all\nMaintainer: Prueba <p@e>\n"
                                            "Description: prueba\n");
    write_file(root / "usr/bin/velune", "#!/bin/sh\n");
    // -Znone builds an uncompressed package and --root-owner-group makes root the owner of its
    // files; the output file is root plus ".deb".
    run_tool({VELUNE_DPKG_DEB, "-Znone", "--root-owner-group", "--build", root.string(),
              (root.string() + ".deb")},
             *dir_);
    return built[key] = read_file(root.string() + ".deb");
  }

  // Downloads `bytes` as the package the manifest offered at `offered`.
  std::shared_ptr<const DownloadedPackage> fetch_package(UpdateService& service,
                                                         const std::string& bytes,
                                                         const std::string& offered,
                                                         bool allow_older = false) {
    // The path uses published_ before publish increments it. With published_ at 7, this serves
    // /p7.deb from file pub7, and the counter moves to 8.
    const std::string path = "/p" + std::to_string(published_) + ".deb";
    const std::string signature = publish(path, bytes, *keys_);
    auto got = download(service, descriptor_for(offered, path, signature, allow_older));
    EXPECT_TRUE(got.result.ok()) << got.result.error().text;
    // On a failed download the error is reported and nullptr is returned, which install then
    // receives.
    return got.result.ok() ? got.result.value() : nullptr;
  }

  std::vector<std::string> installer_arguments() {
    std::vector<std::string> args;
    // The trailing newline gives an empty last piece, and the loop stops there.
    g_auto(GStrv) lines = g_strsplit(read_file(stand_in_ / "args").c_str(), "\n", -1);
    for (size_t i = 0; lines[i] && *lines[i]; ++i) args.emplace_back(lines[i]);
    return args;
  }

  fs::path stand_in_;
  std::string old_path_;
};

TEST_F(UpdateInstallTest, DebianPackageGoesToThePrivilegedInstaller) {
  UpdateService service(settings({url("/velune/latest.json")}));
  const std::string bytes = deb("velune", "1.0.4");
  // The script is expected to get apt-get install --yes --no-remove and the downloaded velune.deb,
  // and to have copied the exact bytes; the download's directory must be gone afterwards.
  const auto result = install(service, fetch_package(service, bytes, "1.0.4"));
  ASSERT_TRUE(result.ok()) << result.error().text;
  const auto args = installer_arguments();
  ASSERT_EQ(args.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(args.begin(), args.begin() + 4),
            (std::vector<std::string>{"/usr/bin/apt-get", "install", "--yes", "--no-remove"}));
  EXPECT_EQ(fs::path(args[4]).filename(), "velune.deb");
  EXPECT_EQ(read_file(stand_in_ / "installed.deb"), bytes);
  EXPECT_FALSE(fs::exists(fs::path(args[4]).parent_path())) << "the download is cleaned up";

  // An older release, when the caller allowed it, may replace the program.
  const auto older = install(service, fetch_package(service, deb("velune", "1.0.2"), "1.0.2",
                                                    /*allow_older=*/true));
  // With allow_older, the fifth argument is --allow-downgrades, so the package path comes after
  // it.
  ASSERT_TRUE(older.ok()) << older.error().text;
  EXPECT_EQ(installer_arguments().at(4), "--allow-downgrades");
}

TEST_F(UpdateInstallTest, PackagesThatMayNotReplaceTheProgramAreRefused) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string offered;
    std::string installer_status;
    std::string error;
  };
  // Cases with status "0" must be refused before the script runs. "126" and "100" make the script
  // itself fail after it has been called.
  const std::vector<Case> cases = {
      {"not the offered version", deb("velune", "1.0.5"), "1.0.4", "0",
       "el paquete es de la versión 1.0.5, no de la 1.0.4 que ofrece el manifiesto"},
      {"older, not allowed", deb("velune", "1.0.2"), "1.0.2", "0",
       "el paquete (1.0.2) es más antiguo que la versión instalada, 1.0.3"},
      {"the running version", deb("velune", "1.0.3"), "1.0.3", "0",
       "el paquete es de la versión instalada, 1.0.3"},
      {"another program", deb("otro", "1.0.4"), "1.0.4", "0",
       "el paquete descargado es «otro», no «velune»"},
      {"not a Debian package", std::string(4096, 'x'), "1.0.4", "0",
       "el paquete descargado no es un paquete Debian legible: "},
      {"authentication dismissed", deb("velune", "1.0.4"), "1.0.4", "126",
       "no se autorizó la instalación: se cerró la petición de contraseña"},
      {"installer fails", deb("velune", "1.0.4"), "1.0.4", "100",
       "el instalador terminó con el estado 100"},
  };
  UpdateService service(settings({url("/velune/latest.json")}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // args is removed first, so its reappearance shows whether the script ran.
    fs::remove(stand_in_ / "args");
    write_file(stand_in_ / "status", c.installer_status);
    const auto result = install(service, fetch_package(service, c.bytes, c.offered));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().text.substr(0, c.error.size()), c.error) << result.error().text;
    // The refusals come before the installer; its own failures after it ran.
    EXPECT_EQ(fs::exists(stand_in_ / "args"), c.installer_status != "0");
  }
}

// For an AppImage install, the image at running is replaced. The test image is a shell script that
// prints "velune <version>", and the outcome follows that printed version against the offered
// 1.0.4.
TEST_F(UpdateInstallTest, ImageIsReplacedInOneStep) {
  const fs::path images = *dir_ / ("img" + std::to_string(published_++));
  fs::create_directories(images);
  const fs::path running = images / "Velune.AppImage";
  UpdateSettings image_settings = settings({url("/velune/latest.json")}, PackageKind::appimage);
  image_settings.running_image = running.string();
  UpdateService service(image_settings);

  struct Case {
    const char* name;
    std::string printed_version;
    std::string error;
  };
  const Case cases[] = {
      {"another version than offered", "1.0.5",
       "el paquete es de la versión 1.0.5, no de la 1.0.4 que ofrece el manifiesto"},
      {"the offered version", "1.0.4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The old image is written back before each case, so a refusal must leave exactly these bytes.
    write_file(running, "imagen antigua");
    const std::string image = "#!/bin/sh\necho velune " + c.printed_version + "\n";
    const auto result = install(service, fetch_package(service, image, "1.0.4"));
    EXPECT_EQ(result.ok() ? std::string() : result.error().text, c.error);
    // Success replaces the image with the downloaded script; a refusal leaves the old bytes in
    // place.
    EXPECT_EQ(read_file(running), c.error.empty() ? image : "imagen antigua");
    // Nothing is left beside the image, whatever the outcome.
    EXPECT_EQ(std::distance(fs::directory_iterator(images), fs::directory_iterator()), 1);
  }
  // After the successful case, the replaced image must be executable by its owner.
  EXPECT_NE(fs::status(running).permissions() & fs::perms::owner_exec, fs::perms::none);

  // With an unknown package kind, the install is refused with a text that starts with the
  // Debian-package notice.
  UpdateService unknown(settings({url("/velune/latest.json")}, PackageKind::unknown));
  const auto refused = install(unknown, fetch_package(unknown, "x", "1.0.4"));
  EXPECT_EQ(refused.error().text.rfind("este programa no se instaló desde el paquete Debian", 0), 0u);
}

TEST_F(UpdateInstallTest, DownloadAndInstallChainsBothSteps) {
  UpdateService service(settings({url("/velune/latest.json")}));
  const std::string bytes = deb("velune", "1.0.4");
  const std::string signature = publish("/velune_1.0.4.deb", bytes, *keys_);
  std::vector<DownloadEvent> events;
  std::optional<Result<Done>> result;
  // download_and_install reports progress as download does and completes once, after installation.
  service.download_and_install(
      descriptor_for("1.0.4", "/velune_1.0.4.deb", signature), {},
      [&](const DownloadEvent& event) { events.push_back(event); },
      [&](Result<Done> r) { result.emplace(std::move(r)); });
  wait_until([&] { return result.has_value(); });
  ASSERT_TRUE(result->ok()) << result->error().text;
  EXPECT_EQ(read_file(stand_in_ / "installed.deb"), bytes);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, DownloadEvent::Kind::finished);

  // A bad signature stops the chain before the installer.
  fs::remove(stand_in_ / "args");
  result.reset();
  // A null progress callback is accepted. With a signature that cannot be parsed, the chain stops
  // before the script can write args.
  service.download_and_install(descriptor_for("1.0.4", "/velune_1.0.4.deb", "no es una firma"),
                               {}, nullptr, [&](Result<Done> r) { result.emplace(std::move(r)); });
  wait_until([&] { return result.has_value(); });
  EXPECT_FALSE(result->ok());
  EXPECT_FALSE(fs::exists(stand_in_ / "args"));
}

}  // namespace
