#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include "config/embedded.h"
#include "framework/assets.h"
#include "framework/ipc/server.h"
#include "support/ws_client.h"

namespace pelko {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(EmbeddedPage, EveryBuiltFileIsAKeyWithItsExactBytes) {
  std::set<std::string> built;
  for (const auto& entry : fs::recursive_directory_iterator(PELKO_UI_DIST)) {
    if (!entry.is_regular_file()) continue;
    std::string key = "/" + fs::relative(entry.path(), PELKO_UI_DIST).generic_string();
    built.insert(key);
    auto stored = embedded::page_assets.lookup(key);
    ASSERT_TRUE(stored.has_value()) << key;
    auto bytes = decompress_asset(*stored);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(*bytes, read_file(entry.path())) << key;
  }
  std::set<std::string> keys;
  for (const auto& entry : embedded::page_assets.entries()) keys.insert(std::string(entry.key));
  EXPECT_EQ(keys, built);
  EXPECT_TRUE(keys.count("/index.html"));
}

// The index names the entry script and the style sheet; every view's chunk is named by a script
// that loads it. Every stored script and sheet must be reached that way, none left over.
TEST(EmbeddedPage, IndexNamesTheFilesThatAreStored) {
  auto index = decompress_asset(*embedded::page_assets.lookup("/index.html"));
  ASSERT_TRUE(index.has_value());
  std::set<std::string> code;
  for (const auto& entry : embedded::page_assets.entries()) {
    std::string_view key = entry.key;
    if (key.ends_with(".js") || key.ends_with(".css")) code.insert(std::string(key));
  }
  // Its tags name the two; the launcher's view modules, hinted by its head script, come after.
  int named = 0;
  for (const std::string& key : code) {
    named += index->find("src=\"" + key + "\"") != std::string::npos ||
             index->find("href=\"" + key + "\"") != std::string::npos;
  }
  EXPECT_EQ(named, 2) << "the index names the entry script and the style sheet";
  std::set<std::string> reached;
  std::vector<std::string> texts{*index};
  while (!texts.empty()) {
    std::string text = std::move(texts.back());
    texts.pop_back();
    for (const std::string& key : code) {
      std::string name = key.substr(key.rfind('/') + 1);
      if (reached.count(key) || text.find(name) == std::string::npos) continue;
      reached.insert(key);
      auto bytes = decompress_asset(*embedded::page_assets.lookup(key));
      ASSERT_TRUE(bytes.has_value()) << key;
      texts.push_back(std::move(*bytes));
    }
  }
  EXPECT_EQ(reached, code);
  EXPECT_NE(index->find("<title>Pelko</title>"), std::string::npos);
  EXPECT_NE(index->find("<div id=\"root\"></div>"), std::string::npos);
}

TEST(EmbeddedPage, LookupsAreExact) {
  for (const char* path : {"/", "", "index.html", "/INDEX.HTML", "/index.html/", "/index", "/assets", "/assets/"}) {
    EXPECT_FALSE(embedded::page_assets.lookup(path).has_value()) << path;
  }
}

TEST(EmbeddedPage, ContentTypeFollowsTheExtension) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/assets/index-1.css", "text/css"},
      {"/assets/index-1.js", "text/javascript"},
      {"/assets/nunito-latin-400-normal-abc.woff2", "font/woff2"},
      {"/assets/nunito-latin-400-normal-abc.woff", "font/woff"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(EmbeddedPage, ServedDecompressedAndUnknownPathsAre404) {
  ServerOptions options;
  options.assets = &embedded::page_assets;
  options.secret = "s";
  auto server = LoopbackServer::start(std::move(options));
  ASSERT_TRUE(server.has_value()) << server.error();
  std::uint16_t port = (*server)->port();

  auto index = test::http_get(port, "/index.html");
  EXPECT_EQ(index.status, 200);
  EXPECT_EQ(index.headers["Content-Type"], "text/html");
  EXPECT_EQ(index.body, read_file(fs::path(PELKO_UI_DIST) / "index.html"));
  EXPECT_EQ(index.headers.count("Access-Control-Allow-Origin"), 0u);

  for (const char* path : {"/", "/missing.js", "/assets/", "/index"}) {
    EXPECT_EQ(test::http_get(port, path).status, 404) << path;
  }
  (*server)->stop();
}

}  // namespace
}  // namespace pelko
