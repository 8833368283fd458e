// Version order, the manifest, the platform keys and the install plan.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/install_plan.h"
#include "update/manifest.h"
#include "update/version.h"

using namespace velune::update;

namespace {

// Checks the pure update logic with table-driven tests: how semantic versions are parsed and
// ordered, which manifest platform keys are tried and how a manifest body becomes a status, a
// manifest and an error text, how the install kind is told from facts about the running binary,
// and how the deb installer command and the package's own version are checked. This helper parses
// both strings and returns 99 when either fails, a value no row expects, so a parse failure shows
// both as an EXPECT failure and as a mismatch. Each row puts its name or inputs into the failure
// message, so one bad row hides no other.
int order(const char* a, const char* b) {
  const auto left = parse_version(a), right = parse_version(b);
  EXPECT_TRUE(left && right) << a << " / " << b;
  if (!left || !right) return 99;
  return compare_versions(*left, *right);
}

TEST(UpdateVersion, OrderFollowsSemanticVersioning) {
  struct Case {
    const char *a, *b;
    int expected;
  };
  // Rows expect exactly -1, 0 or 1, so compare_versions must return the sign itself, not just any
  // negative or positive number. For example, 1.10.0 against 1.9.0 compares minor 10 with 9 as
  // numbers and gives 1, where a text comparison would put "1.10" first.
  const Case cases[] = {
      {"1.0.3", "1.0.3", 0},
      {"1.0.4", "1.0.3", 1},
      {"1.0.3", "1.0.4", -1},
      {"1.10.0", "1.9.0", 1},  // numbers, not text
      {"2.0.0", "1.99.99", 1},
      {"1.0.4-alpha", "1.0.4", -1},  // a pre-release precedes its release
      {"1.0.4-alpha", "1.0.3", 1},
      {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1},  // numeric before alphanumeric
      {"1.0.0-alpha.beta", "1.0.0-beta", -1},
      {"1.0.0-beta", "1.0.0-beta.2", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},
      {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.0.0-rc.1", "1.0.0", -1},
      {"1.0.0-RC.1", "1.0.0-rc.1", -1},  // ASCII order
      {"1.0.3+build.5", "1.0.3", 0},     // build metadata takes no part
      {"1.0.3+a", "1.0.3+b", 0},
      {"1.0.4+exp.sha.5114f85", "1.0.3", 1},
      {"1.0.0-alpha+001", "1.0.0-alpha", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(order(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

TEST(UpdateVersion, MalformedVersionsAreRefused) {
  // Each entry breaks one rule: too few or too many parts, a prefix, leading zeros, stray spaces,
  // an empty or zero-led identifier, an empty build, non-ASCII text, a leading minus, or a major
  // that cannot fit the numeric field.
  for (const char* text :
       {"", "1", "1.0", "1.0.3.4", "v1.0.4", "01.0.0", "1.00.0", "1.0.x", " 1.0.0", "1.0.0 ",
        "1.0.0-", "1.0.0-01", "1.0.0-a..b", "1.0.0+", "1.0.0+a..b", "1.0.0-ä", "-1.0.0",
        "99999999999999999999.0.0"})
    EXPECT_FALSE(parse_version(text)) << "«" << text << "»";
  // The pre-release is split on dots into separate identifiers, while the build metadata is kept
  // whole, without its plus sign.
  const auto parsed = parse_version("1.2.3-rc.1+build.7");
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->major, 1u);
  EXPECT_EQ(parsed->minor, 2u);
  EXPECT_EQ(parsed->patch, 3u);
  EXPECT_EQ(parsed->prerelease, (std::vector<std::string>{"rc", "1"}));
  EXPECT_EQ(parsed->build, "build.7");
}

TEST(UpdateManifest, PlatformKeysGoFromTheMostSpecific) {
  // Keys run from the most specific to the plain platform, and an unknown kind gets only the plain
  // key.
  EXPECT_EQ(platform_keys("linux", "x86_64", PackageKind::deb),
            (std::vector<std::string>{"linux-x86_64-deb", "linux-x86_64"}));
  EXPECT_EQ(platform_keys("linux", "x86_64", PackageKind::appimage),
            (std::vector<std::string>{"linux-x86_64-appimage", "linux-x86_64"}));
  EXPECT_EQ(platform_keys("linux", "x86_64", PackageKind::unknown),
            (std::vector<std::string>{"linux-x86_64"}));
}

TEST(UpdateManifest, ReadingTable) {
  using Status = ManifestReading::Status;
  // Notes of 2 << 20 bytes (2 MiB) make the body longer than whatever limit read_manifest holds,
  // so it is refused before any field is looked at.
  const std::string huge =
      R"({"version":"1.0.4","url":"https://a/p","signature":"s","notes":")" +
      std::string(2 << 20, 'x') + "\"}";
  struct Case {
    const char* name;
    std::string body;
    Status status;
    std::string expected;  // the url picked, or a part of the failure text
  };
  // In the first row the deb entry comes after the plain one in the text and is still chosen, so
  // the order of the key list decides, not the order of the document. The empty body expects only
  // the shared start of the two "no es" messages, so either of them passes.
  const std::vector<Case> cases = {
      {"both keys: the package kind wins",
       R"({"version":"1.0.4","notes":"n","pub_date":"2026-03-01T10:00:00Z","platforms":{
           "linux-x86_64":{"url":"https://x/img","signature":"s1"},
           "linux-x86_64-deb":{"url":"https://x/deb","signature":"s2"}}})",
       Status::ok, "https://x/deb"},
      {"only the plain platform",
       R"({"version":"1.0.4","platforms":{"linux-x86_64":{"url":"https://x/img","signature":"s"}}})",
       Status::ok, "https://x/img"},
      {"single-platform shape", R"({"version":"1.0.4","url":"https://x/one","signature":"s"})",
       Status::ok, "https://x/one"},
      {"date with an offset",
       R"({"version":"1.0.4","pub_date":"2026-03-01T10:00:00.5+01:00","url":"https://x/one","signature":"s"})",
       Status::ok, "https://x/one"},
      {"missing platform",
       R"({"version":"1.0.4","platforms":{"darwin-aarch64":{"url":"u","signature":"s"}}})",
       Status::invalid,
       "el manifiesto no ofrece esta plataforma (se buscó «linux-x86_64-deb», «linux-x86_64»)"},
      {"missing url", R"({"version":"1.0.4","platforms":{"linux-x86_64":{"signature":"s"}}})",
       Status::invalid, "falta «url» en la entrada «linux-x86_64»"},
      {"missing signature", R"({"version":"1.0.4","url":"https://x/one"})", Status::invalid,
       "falta «signature» en el manifiesto"},
      {"empty url", R"({"version":"1.0.4","url":"","signature":"s"})", Status::invalid,
       "«url» en el manifiesto está vacío"},
      {"missing version", R"({"url":"https://x/one","signature":"s"})", Status::invalid,
       "al manifiesto le falta «version»"},
      {"unreadable date",
       R"({"version":"1.0.4","pub_date":"ayer por la tarde","url":"u","signature":"s"})",
       Status::invalid, "«pub_date» del manifiesto no es una fecha legible: ayer por la tarde"},
      {"version is a number", R"({"version":104,"url":"u","signature":"s"})", Status::invalid,
       "«version» del manifiesto no es un texto"},
      {"notes are a list", R"({"version":"1.0.4","notes":["a"],"url":"u","signature":"s"})",
       Status::invalid, "«notes» del manifiesto no es un texto"},
      {"platforms is a list", R"({"version":"1.0.4","platforms":[]})", Status::invalid,
       "«platforms» del manifiesto no es un objeto"},
      {"platform entry is text", R"({"version":"1.0.4","platforms":{"linux-x86_64":"u"}})",
       Status::invalid, "la entrada «linux-x86_64» de «platforms» no es un objeto"},
      {"url is a number",
       R"({"version":"1.0.4","platforms":{"linux-x86_64":{"url":5,"signature":"s"}}})",
       Status::invalid, "«url» en la entrada «linux-x86_64» no es un texto"},
      {"not JSON", "<html>502 Bad Gateway</html>", Status::unreadable,
       "el manifiesto no es JSON válido"},
      {"a JSON list", "[1,2,3]", Status::unreadable, "el manifiesto no es un objeto JSON"},
      {"empty body", "", Status::unreadable, "el manifiesto no es"},
      {"huge document", huge, Status::unreadable, "el manifiesto es demasiado grande"},
  };
  // Every row is read with the deb key list, which is why the missing-platform message names both
  // keys, in that order.
  const auto keys = platform_keys("linux", "x86_64", PackageKind::deb);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ManifestReading reading = read_manifest(c.body, keys);
    EXPECT_EQ(reading.status, c.status) << reading.error;
    // Successful rows check only the picked url; failing rows only need the expected text to occur
    // somewhere in the error.
    if (c.status == Status::ok)
      EXPECT_EQ(reading.manifest.url, c.expected);
    else
      EXPECT_NE(reading.error.find(c.expected), std::string::npos) << reading.error;
  }
}

TEST(UpdateManifest, KeepsTheFieldsOfTheChosenEntry) {
  const auto reading = read_manifest(
      R"({"version":"1.0.4","notes":"Arreglos.","pub_date":"2026-03-01T10:00:00Z","platforms":{
          "linux-x86_64-deb":{"url":"https://x/deb","signature":"firma"}}})",
      platform_keys("linux", "x86_64", PackageKind::deb));
  ASSERT_EQ(reading.status, ManifestReading::Status::ok) << reading.error;
  EXPECT_EQ(reading.manifest.version, "1.0.4");
  EXPECT_EQ(reading.manifest.notes, "Arreglos.");
  EXPECT_EQ(reading.manifest.pub_date, "2026-03-01T10:00:00Z");
  EXPECT_EQ(reading.manifest.signature, "firma");
  // platform_key records which of the tried keys matched, here the first and most specific one.
  EXPECT_EQ(reading.manifest.platform_key, "linux-x86_64-deb");
}

TEST(UpdateInstallPlan, KnowsHowTheProgramWasInstalled) {
  // Imitates dpkg's file list, one path per line, including the "/." entry.
  const std::string list = "/.\n/usr\n/usr/bin\n/usr/bin/velune\n/usr/share/doc/velune\n";
  struct Case {
    const char* name;
    InstallFacts facts;
    PackageKind expected;
  };
  // The rows show deb only when the first two paths are equal and the list names that path as a
  // whole line, since "velune-old" does not count. A non-empty fourth field gives appimage even
  // with no list.
  const Case cases[] = {
      {"the package's binary, listed by dpkg", {"/usr/bin/velune", "/usr/bin/velune", list, ""},
       PackageKind::deb},
      {"the package's path without dpkg's list",
       {"/usr/bin/velune", "/usr/bin/velune", std::nullopt, ""}, PackageKind::unknown},
      {"a list that does not name the binary",
       {"/usr/bin/velune", "/usr/bin/velune", std::string("/usr/bin/velune-old\n"), ""},
       PackageKind::unknown},
      {"a build under another prefix", {"/opt/velune/bin/velune", "/usr/bin/velune", list, ""},
       PackageKind::unknown},
      {"a build tree", {"/home/ana/velune/build/velune", "/usr/bin/velune", list, ""},
       PackageKind::unknown},
      {"a self-contained image",
       {"/tmp/.mount_Velune/usr/bin/velune", "/usr/bin/velune", std::nullopt,
        "/home/ana/Velune.AppImage"},
       PackageKind::appimage},
  };
  for (const Case& c : cases) EXPECT_EQ(detect_package_kind(c.facts), c.expected) << c.name;
}

TEST(UpdateInstallPlan, InstallerCommandIsFixedButForThePackagePath) {
  const auto plain = deb_install_command("/tmp/velune-update-ab12/velune.deb", false);
  ASSERT_TRUE(plain.ok()) << plain.error().text;
  // Only the package path varies; apt-get is named by its full path and runs through pkexec.
  EXPECT_EQ(plain.value(),
            (std::vector<std::string>{"pkexec", "/usr/bin/apt-get", "install", "--yes",
                                      "--no-remove", "/tmp/velune-update-ab12/velune.deb"}));
  const auto older = deb_install_command("/tmp/velune-update-ab12/velune.deb", true);
  ASSERT_TRUE(older.ok());
  // With allow_older the downgrade flag takes index 5, pushing the package path to index 6.
  EXPECT_EQ(older.value().at(5), "--allow-downgrades");

  // Refused: an empty path, a relative name, a name that could pass as an option, a file without
  // the .deb ending, and a path holding a newline.
  for (const char* path : {"", "velune.deb", "--reinstall.deb", "/tmp/velune.AppImage",
                           "/tmp/a\nb.deb"})
    EXPECT_FALSE(deb_install_command(path, false).ok()) << path;
}

TEST(UpdateInstallPlan, ReadsThePackagesOwnFields) {
  const DebFields fields = parse_deb_fields("Package: velune\nVersion: 1.0.4\n");
  EXPECT_EQ(fields.package, "velune");
  EXPECT_EQ(fields.version, "1.0.4");
  // Values are trimmed of spaces and the trailing carriage return.
  EXPECT_EQ(parse_deb_fields("Version:  2.0.0 \r\n").version, "2.0.0");
  // A line that starts with a space is a continuation, not a field, so no version is read from it.
  EXPECT_EQ(parse_deb_fields(" Version: 9.9.9\n").version, "");  // a continuation line
}

TEST(UpdateInstallPlan, PackageVersionMustBeTheOfferedOneAndNewer) {
  struct Case {
    const char *package, *offered, *current;
    bool allow_older;
    const char* error;  // empty: accepted
  };
  // The first failing check gives the text. A package equal to the installed version is refused
  // even with allow_older, while an older one passes only with it. "1.0.4-1" reads as 1.0.4 with
  // pre-release "1", still newer than 1.0.3, but the epoch form "1:1.0.4" does not parse. A
  // release candidate of 1.0.4 counts as older than 1.0.4 itself.
  const Case cases[] = {
      {"1.0.4", "1.0.4", "1.0.3", false, ""},
      {"1.0.5", "1.0.4", "1.0.3", false,
       "el paquete es de la versión 1.0.5, no de la 1.0.4 que ofrece el manifiesto"},
      {"", "1.0.4", "1.0.3", false, "el paquete no dice su versión"},
      {"1.0.3", "1.0.3", "1.0.3", false, "el paquete es de la versión instalada, 1.0.3"},
      {"1.0.3", "1.0.3", "1.0.3", true, "el paquete es de la versión instalada, 1.0.3"},
      {"1.0.2", "1.0.2", "1.0.3", false,
       "el paquete (1.0.2) es más antiguo que la versión instalada, 1.0.3"},
      {"1.0.2", "1.0.2", "1.0.3", true, ""},
      {"1.0.4-rc.1", "1.0.4-rc.1", "1.0.4", false,
       "el paquete (1.0.4-rc.1) es más antiguo que la versión instalada, 1.0.4"},
      {"1.0.4-1", "1.0.4-1", "1.0.3", false, ""},
      {"1:1.0.4", "1:1.0.4", "1.0.3", false, "la versión del paquete no es válida: 1:1.0.4"},
  };
  for (const Case& c : cases) {
    const auto result = check_package_version(c.package, c.offered, c.current, c.allow_older);
    // An accepted result is compared as an empty string, matching the rows whose error is empty.
    EXPECT_EQ(result.ok() ? std::string() : result.error().text, c.error)
        << c.package << " offered " << c.offered << " over " << c.current;
  }
}

}  // namespace
