// Images of fixture trees, extracted by independent readers and compared
// with the source folder: names, sizes and contents.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "support/test_support.h"

namespace corvane {
namespace {

using test::fs::path;
using test::Quote;
using test::TempDir;

// Fixed interpreter path for the pycdlib extraction script.
const char* const kPython = "/usr/bin/python3";

// The script lives under CORVANE_TEST_DIR and takes an image, a view name and an output folder.
std::string ScriptPath() { return std::string(CORVANE_TEST_DIR) + "/e2e/pycdlib_extract.py"; }

// A tree with what readers find hard: empty folders and files, spaces,
// mixed case, non-ASCII names, a folder of several directory sectors,
// nesting 8 deep, names at the Joliet limit.
void MakeFixture(const path& root, bool withLongNames) {
  test::WriteFile(root / "Readme.TXT", "read me\n");
  test::WriteFile(root / "empty file", "");
  test::WriteFile(root / ".hidden file", "hidden\n");
  test::WriteFile(root / ".hidden folder" / "inside", "inside\n");
  std::filesystem::create_directories(root / "Empty Folder");
  std::filesystem::create_directories(root / "outer" / "inner empty");
  test::WritePatternFile(root / "Data" / "blob.bin", 300000, 3);
  // Exactly one sector, so that padding errors at a sector boundary show up.
  test::WritePatternFile(root / "Data" / "exactly 2048.bin", 2048, 4);
  test::WriteFile(root / "Data" / "MiXeD CaSe.Txt", "case\n");
  test::WriteFile(root / "Ünïcödé" / "日本語のファイル.txt", "unicode\n");
  test::WriteFile(root / "Ünïcödé" / "emoji \xF0\x9F\x98\x80.txt", "pair\n");
  path deep = root;
  // The folders level1 to level8 sit one inside the other.
  for (int i = 1; i <= 8; ++i) deep /= "level" + std::to_string(i);
  test::WriteFile(deep / "bottom.txt", "deep\n");
  // 150 entries with long names fill more than one directory sector of "Crowded".
  for (int i = 0; i < 150; ++i)
    test::WriteFile(root / "Crowded" / ("entry number " + std::to_string(i) + " of the crowded folder.dat"),
                    std::to_string(i));
  if (withLongNames) {
    test::WriteFile(root / "Long" / (std::string(100, 'L') + ".text"), "long file\n");  // 105 of 108 units
    std::filesystem::create_directories(root / "Long" / std::string(110, 'F'));
  }
}

// ListTree yields name and content pairs, with folders shown as "<dir>"; loading them into maps
// pairs the entries by name whatever order they are listed in. Every source item must appear with
// the same size and bytes, and any extra extracted item also fails.
void ExpectSameTree(const path& extracted, const path& source, const std::string& reader) {
  auto got = test::ListTree(extracted), want = test::ListTree(source);
  std::map<std::string, std::string> gotMap(got.begin(), got.end()), wantMap(want.begin(), want.end());
  for (const auto& [name, content] : wantMap) {
    auto it = gotMap.find(name);
    if (it == gotMap.end()) {
      ADD_FAILURE() << reader << ": missing " << name;
      continue;
    }
    // Size is checked apart from content, so a cut-off file is reported as a size mismatch and not
    // only as different bytes.
    EXPECT_EQ(it->second.size(), content.size()) << reader << ": size of " << name;
    EXPECT_TRUE(it->second == content) << reader << ": content of " << name;
  }
  for (const auto& [name, content] : gotMap)
    if (!wantMap.count(name)) ADD_FAILURE() << reader << ": unexpected " << name;
}

// Each test gets its own temporary folder; source and image are declared after dir because their
// initialisers use it.
class Readers : public ::testing::Test {
 protected:
  // Builds the fixture and authors it with the given file format and start address 0; Author
  // returns 1 on success.
  void Build(std::int32_t fileFormat, bool withLongNames = true) {
    MakeFixture(source, withLongNames);
    ASSERT_EQ(test::Author(source, image, fileFormat, 0, "FIXTURE"), 1);
  }
  TempDir dir;
  path source = dir / "source";
  path image = dir / "image.iso";
};

TEST_F(Readers, SevenZipExtractsTheJolietTree) {
  Build(0);
  path out = dir / "7z";
  // 7-Zip can exit with 0 and still warn, so its output is searched for warnings as well.
  auto r = test::Run("7zz x -y -o" + Quote(out.string()) + " " + Quote(image.string()));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("Unexpected end"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find("WARNING"), std::string::npos) << r.output;
  ExpectSameTree(out, source, "7-Zip");
}

TEST_F(Readers, BsdtarExtractsTheTree) {
  Build(0, false);  // bsdtar cuts Joliet names over 103 characters
  path out = dir / "bsdtar";
  std::filesystem::create_directories(out);
  auto r = test::Run("bsdtar -xf " + Quote(image.string()) + " -C " + Quote(out.string()));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ExpectSameTree(out, source, "bsdtar");
}

TEST_F(Readers, XorrisoExtractsTheTreeAndFindsTheWholeVolume) {
  Build(0);
  path out = dir / "xorriso";
  // "-abort_on NEVER" keeps xorriso going past problems so that they appear in the output, where
  // the message checked below is searched for.
  auto r = test::Run("xorriso -abort_on NEVER -indev " + Quote(image.string()) + " -osirrox on -extract / " +
               Quote(out.string()));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  EXPECT_EQ(r.output.find("larger than readable size"), std::string::npos) << r.output;
  ExpectSameTree(out, source, "xorriso");
}

TEST_F(Readers, PycdlibExtractsBothNameSpaces) {
  Build(0);
  // The same image is read once through its ISO 9660 names and once through its Joliet names, and
  // each must give the whole tree.
  for (const char* view : {"iso", "joliet"}) {
    path out = dir / view;
    std::filesystem::create_directories(out);
    auto r = test::Run(std::string(kPython) + " " + Quote(ScriptPath()) + " " + Quote(image.string()) + " " + view + " " +
                 Quote(out.string()));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectSameTree(out, source, std::string("pycdlib ") + view);
  }
}

TEST_F(Readers, IsovfyFindsNoStructuralError) {
  Build(0);
  auto r = test::Run("isovfy " + Quote(image.string()));
  // isovfy notes every identifier longer than ISO 9660 level 2 allows and
  // every record with the existence (hidden) flag; the image records names
  // as they are and marks hidden items by design. Anything else is an error.
  std::istringstream lines(r.output);
  std::string line;
  int notices = 0;
  while (std::getline(lines, line)) {
    // Header lines, blank lines and the closing summary carry no finding.
    if (line.rfind("Root at extent", 0) == 0 || line == "[0 0]" || line.empty() || line == "No errors found") continue;
    // The two kinds of notice described above are counted rather than failed: name lengths, and
    // the flags 1 (hidden) and 3 (hidden folder).
    if (line.find("File name length=") != std::string::npos || line.find("Flags=(1)") != std::string::npos ||
        line.find("Flags=(3)") != std::string::npos) {
      ++notices;
      continue;
    }
    ADD_FAILURE() << "isovfy: " << line;
  }
  // At least one notice must appear, so the filter is seen to have matched something.
  EXPECT_GT(notices, 0);
}

TEST_F(Readers, UdfReadersSeeTheSameTree) {
  // Format 1 gives the UDF bridge image that udfinfo reads.
  Build(1);
  auto info = test::Run("udfinfo " + Quote(image.string()));
  ASSERT_EQ(info.exitCode, 0) << info.output;
  // folders starts at 1 to count the root, which is not among the entries listed below it.
  std::size_t files = 0, folders = 1;
  for (const auto& [name, content] : test::ListTree(source)) (content == "<dir>" ? folders : files)++;
  // The trailing newline makes the count match exactly: without it, "numfiles=15" would also match
  // inside "numfiles=150".
  EXPECT_NE(info.output.find("numfiles=" + std::to_string(files) + "\n"), std::string::npos) << info.output;
  EXPECT_NE(info.output.find("numdirs=" + std::to_string(folders) + "\n"), std::string::npos) << info.output;
  // The bridge must declare UDF revision 1.02 and closed integrity.
  EXPECT_NE(info.output.find("udfrev=1.02"), std::string::npos);
  EXPECT_NE(info.output.find("integrity=closed"), std::string::npos);

  path out = dir / "7z-udf";
  auto r = test::Run("7zz x -tudf -y -o" + Quote(out.string()) + " " + Quote(image.string()));
  ASSERT_EQ(r.exitCode, 0) << r.output;
  ExpectSameTree(out, source, "7-Zip UDF");

  // pycdlib reads all three name spaces of the bridge (UDF, ISO 9660 and Joliet), and each must
  // give the whole tree.
  for (const char* view : {"udf", "iso", "joliet"}) {
    path viewOut = dir / (std::string("py-") + view);
    std::filesystem::create_directories(viewOut);
    auto p = test::Run(std::string(kPython) + " " + Quote(ScriptPath()) + " " + Quote(image.string()) + " " + view + " " +
                 Quote(viewOut.string()));
    ASSERT_EQ(p.exitCode, 0) << p.output;
    ExpectSameTree(viewOut, source, std::string("pycdlib bridge ") + view);
  }
}

}  // namespace
}  // namespace corvane
