#include "shell/navigation_policy.h"

#include <gtest/gtest.h>

namespace velune {
namespace {

TEST(NavigationPolicy, OnlyTheApplicationOriginLoadsInTheWindow) {
  const struct {
    const char* address;
    bool allowed;
  } cases[] = {
      {"velune://localhost", true},
      {"velune://localhost/", true},
      {"velune://localhost/index.html", true},
      {"velune://localhost/privacidad.html?x#y", true},
      {"velune://localhost#top", true},
      {"velune://localhost.example/index.html", false},
      {"velune://localhost:8080/index.html", false},
      {"velune://evil/index.html", false},
      {"https://localhost/index.html", false},
      {"https://example.org/", false},
      {"file:///etc/passwd", false},
      {"data:text/html,<script>1</script>", false},
      {"about:blank", false},
      {"javascript:alert(1)", false},
      {"", false},
  };
  // Each address is streamed into its failure message so a failing row names itself; near misses
  // such as a longer host, an added port or another scheme must all be refused, as must the empty
  // string.
  for (const auto& c : cases) EXPECT_EQ(is_app_address(c.address), c.allowed) << c.address;
}

TEST(NavigationPolicy, EntryAddressIsTheOriginAndTheEntryDocument) {
  EXPECT_STREQ(entry_address(), "velune://localhost/index.html");
  EXPECT_TRUE(is_app_address(entry_address()));
}

}  // namespace
}  // namespace velune
