// The committed API pages and their pictures are what the DLLs, the
// descriptions and the examples make today.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "host/files.h"
#include "host/host.h"
#include "host/pages/page.h"

namespace {

namespace fs = std::filesystem;

// Compares committed documentation with freshly generated output, byte for byte, and names the
// update command when they differ. Each plug-in's page is generated in memory from its loaded DLL,
// whereas the index and the pictures are read from the build's output folder. The picture test
// also cross-checks both ways between the image files and the links on the pages.
const char kUpdate[] = "cmake --build build --target update_api_docs, then commit it";

// Binary mode keeps line endings as they are, so a CRLF difference counts as a difference. A file
// that cannot be opened reads as an empty string, which is why callers check for that.
std::string ReadFile(const std::string& path) {
  std::ifstream in(ref::WindowsPath(path), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The error code keeps a missing folder from throwing; it yields an empty set instead. Subfolders
// are not entered or listed.
std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(ref::WindowsPath(folder), ec))
    if (e.is_regular_file()) names.insert(e.path().filename().string());
  return names;
}

const char* const kPlugins[] = {XKZ_PLUGIN_NAMES};

class ApiDocs : public ::testing::TestWithParam<const char*> {};

TEST_P(ApiDocs, CommittedPageIsWhatTheDllAndTheDescriptionsMake) {
  std::string file = std::string(GetParam()) + ".dll";
  ref::Host host;
  std::string error;
  // Nothing can be generated without the DLL, so a failed load ends the test here.
  ASSERT_TRUE(host.Load(ref::WindowsPath(PLUGIN_DIR "/" + file), &error)) << error;
  std::string page;
  ASSERT_TRUE(ref::pages::ApiPage(host, file, {DOCS_SRC_DIR, DOCS_EXAMPLES_DIR}, &page, &error)) << error;
  std::string committed = API_DOCS_DIR "/" + std::string(GetParam()) + ".md";
  EXPECT_EQ(ReadFile(committed), page) << committed << " is out of date: " << kUpdate;
  // The streamed message is evaluated only when the check fails, so front() is never called on an
  // empty list.
  EXPECT_TRUE(host.Errors().empty())
      << "writing the page of " << file << ": " << host.Errors().front();
}

INSTANTIATE_TEST_SUITE_P(Plugins, ApiDocs, ::testing::ValuesIn(kPlugins));

// The index of the pages, which the build writes from the list of plug-ins.
TEST(ApiIndex, CommittedIndexIsTheBuilds) {
  std::string built = ReadFile(BUILT_API_DOCS_DIR "/README.md");
  // Without this check, two missing files would both read as empty and compare equal.
  ASSERT_FALSE(built.empty()) << "the build wrote no " BUILT_API_DOCS_DIR "/README.md";
  EXPECT_EQ(ReadFile(API_DOCS_DIR "/README.md"), built)
      << API_DOCS_DIR "/README.md is out of date: " << kUpdate;
}

// The build makes the pictures from the sample with the DLL; the committed
// ones must be those, and every one must be shown on a page.
TEST(ApiPictures, CommittedPicturesAreTheBuildsAndEachIsShown) {
  const std::string built = BUILT_API_DOCS_DIR "/images", committed = API_DOCS_DIR "/images";
  std::set<std::string> names = FilesIn(built);
  // Guards the comparisons below: two missing folders would otherwise match as empty sets.
  ASSERT_FALSE(names.empty()) << "the build made no pictures in " << built;
  EXPECT_EQ(FilesIn(committed), names) << committed << " holds other pictures: " << kUpdate;
  std::set<std::string> shown;
  // Captures the file name from a Markdown image link: "](images/turn.png)" gives "turn.png".
  const std::regex image(R"(\]\(images/([^)]+)\))");
  for (const char* plugin : kPlugins) {
    std::string page = ReadFile(API_DOCS_DIR "/" + std::string(plugin) + ".md");
    for (std::sregex_iterator it(page.begin(), page.end(), image), end; it != end; ++it)
      shown.insert((*it)[1].str());
  }
  // Goes through the built names, so a picture missing from the committed folder reads as empty
  // and fails here as well.
  for (const std::string& name : names) {
    EXPECT_EQ(ReadFile(committed + "/" + name), ReadFile(built + "/" + name))
        << committed << "/" << name << " is out of date: " << kUpdate;
    EXPECT_TRUE(shown.count(name)) << name << " is on no page";
  }
  // The opposite direction: a link to a picture that is not built would be broken on the page.
  for (const std::string& name : shown)
    EXPECT_TRUE(names.count(name))
        << "a page shows images/" << name << ", which the build does not make";
}

}  // namespace
