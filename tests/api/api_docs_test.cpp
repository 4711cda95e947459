// The committed API reference pages are what the DLLs register today.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "host/host.h"
#include "host/reference.h"

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(ref::WindowsPath(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ApiDocs : public ::testing::TestWithParam<const char*> {};

TEST_P(ApiDocs, CommittedPageMatchesTheRegisteredRecords) {
  std::string file = std::string(GetParam()) + ".dll";
  ref::Host host;
  std::string error;
  ASSERT_TRUE(host.Load(ref::WindowsPath(PLUGIN_DIR "/" + file), &error)) << error;
  std::string page = API_DOCS_DIR "/" + std::string(GetParam()) + ".md";
  EXPECT_EQ(ReadFile(page), ref::ApiReference(host.Registrations(), file))
      << page << " is out of date: cmake --build build --target update_api_docs, then commit it";
}

INSTANTIATE_TEST_SUITE_P(Plugins, ApiDocs, ::testing::Values(XKZ_PLUGIN_NAMES));

}  // namespace
