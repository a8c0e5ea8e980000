/*
 * Checks how project text is stored as gzip and read back: the bytes of a saved file, which inputs
 * are read or refused, and what a failed save leaves behind. Most tests send save_text and
 * read_text through the fixture's command layer; the size-limit test calls the read function
 * directly, so that it can pass a limit of its own. Each test starts with a fresh scratch folder,
 * so listing that folder also shows stray temporary files.
 */
#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "storage/text_files.h"
#include "storage_fixture.h"

namespace tavolux::testing {
namespace {

class TextFilesTest : public StorageTest {
 protected:
  std::string project = (scratch / "project.tvq").string();

  Reply save(const std::string& path, const std::string& contents) {
    return call("save_text", {{"path", path}, {"contents", contents}});
  }
  Reply read(const std::string& path) { return call("read_text", {{"path", path}}); }

  std::vector<std::string> scratch_entries() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives entries in no set order; sorting lets the result be compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Starts at the highest byte and shifts it up, so 78 56 34 12 gives 0x12345678. The cast stops
// bytes from 0x80 up being sign-extended where char is signed. Needs four bytes from `at` on.
std::uint32_t little_endian_u32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// What the system's own gzip tool makes of a file, so the stream is checked by another decoder.
std::string gunzip_with_system_tool(const std::string& path) {
  std::unique_ptr<FILE, decltype(&::pclose)> pipe(::popen(("gzip -dc '" + path + "'").c_str(), "r"),
                                                  ::pclose);
  std::string out;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0) out.append(buffer, got);
  return out;
}

TEST_F(TextFilesTest, SaveWritesOneStandardGzipMemberThatReadsBack) {
  const std::string texts[] = {"", R"({"version":2,"title":"Café · 3×4 …"})",
                               incompressible_text(300'000)};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.size());
    Reply saved = save(project, text);
    ASSERT_FALSE(saved.is_error()) << saved.error_message();
    EXPECT_TRUE(saved.json().is_null());

    std::string bytes = read_bytes(project);
    // A gzip member has at least a 10-byte header and an 8-byte trailer; the reads from the end
    // below rely on this size.
    ASSERT_GE(bytes.size(), 18u);
    // The length is given because the literal holds NUL bytes, which would otherwise end it after
    // three. The time field is zero, so the header does not depend on when the file was saved.
    EXPECT_EQ(bytes.substr(0, 10), std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\xFF", 10));
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(text.data()), text.size());
    // The trailer holds the CRC-32 of the uncompressed text and then its length, each in four
    // little-endian bytes.
    EXPECT_EQ(little_endian_u32(bytes, bytes.size() - 8), crc);
    EXPECT_EQ(little_endian_u32(bytes, bytes.size() - 4), text.size());
    EXPECT_EQ(gunzip_with_system_tool(project), text);

    Reply back = read(project);
    ASSERT_FALSE(back.is_error()) << back.error_message();
    EXPECT_EQ(back.json(), text);
  }
}

TEST_F(TextFilesTest, ReadsPlainTextAndOnlyTheFirstGzipMember) {
  ASSERT_FALSE(save(project, "first").is_error());
  // Must be read before the next save, which replaces the same file.
  std::string first_member = read_bytes(project);
  ASSERT_FALSE(save(project, "second").is_error());
  // Gzip members placed end to end form a valid gzip file, which the gzip tool would unpack to
  // both texts; read_text is expected to stop after "first".
  std::string two_members = first_member + read_bytes(project);

  struct Case {
    const char* label;
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain JSON", R"({"version":2,"photos":[]})", R"({"version":2,"photos":[]})"},
      {"a lone 0x1F byte is not gzip", "\x1F", "\x1F"},
      {"a NUL byte is valid text", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"two members", two_members, "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_bytes(project, c.bytes);
    Reply r = read(project);
    ASSERT_FALSE(r.is_error()) << r.error_message();
    EXPECT_EQ(r.json(), c.text);
  }
}

TEST_F(TextFilesTest, NamesTheFailedStepAndThePath) {
  ASSERT_FALSE(save(project, "{\"ok\":true}").is_error());
  std::string good_gzip = read_bytes(project);
  std::string bad_checksum = good_gzip;
  // The eighth byte from the end is the first of the stored CRC. Flipping one bit there leaves the
  // compressed data intact, so only the checksum comparison can fail.
  bad_checksum[bad_checksum.size() - 8] ^= 0x01;
  ASSERT_FALSE(save(project, "caf\xE9").is_error());  // Latin-1, not UTF-8
  std::string gzip_of_latin1 = read_bytes(project);

  struct Case {
    const char* label;
    std::string bytes;
    const char* step;
  };
  // The step depends on the kind of file: anything with the gzip signature fails as "decompress",
  // even when only its text is bad UTF-8, and plain files fail as "decode". Cutting off five bytes
  // leaves three of the eight trailer bytes, so even the CRC is incomplete.
  const Case cases[] = {
      {"gzip signature alone", "\x1F\x8B", "decompress "},
      {"gzip cut short", good_gzip.substr(0, good_gzip.size() - 5), "decompress "},
      {"gzip with a wrong checksum", bad_checksum, "decompress "},
      {"gzip of text that is not UTF-8", gzip_of_latin1, "decompress "},
      {"plain Latin-1", "caf\xE9", "decode "},
      {"overlong form", "\xC0\xAF", "decode "},
      {"surrogate", "\xED\xA0\x80", "decode "},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "decode "},
      {"sequence cut at the end", "ab\xE2\x82", "decode "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_bytes(project, c.bytes);
    EXPECT_TRUE(FailsWith(read(project), c.step + project + ": "));
  }

  std::string missing = (scratch / "missing.tvq").string();
  EXPECT_TRUE(FailsWith(read(missing), "read " + missing + ": "));
  // A folder exists but has no contents to read, so it must fail at the same step as a missing
  // file.
  EXPECT_TRUE(FailsWith(read(scratch.path().string()), "read " + scratch.path().string() + ": "));
}

// A small crafted gzip file must not inflate without limit, nor a huge file be read whole.
TEST_F(TextFilesTest, RefusesFilesAndTextsOverTheLimitNamingIt) {
  constexpr std::size_t limit = std::size_t{1} << 20;
  // A run of one letter packs into a file far smaller than the limit, so only the size of the
  // unpacked text can cause a refusal. The sizes limit and limit + 1 test both sides of the
  // boundary.
  auto gzip_of = [&](const std::string& name, std::size_t size) {
    std::string path = (scratch / name).string();
    gzFile file = gzopen(path.c_str(), "wb9");
    std::string text(size, 'a');
    gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
    gzclose(file);
    return path;
  };
  std::string large_plain = (scratch / "large.tvq").string();
  std::ofstream(large_plain).close();
  // Grows the empty file to one byte over the limit without the test writing that many bytes; the
  // added part reads as zeros.
  std::filesystem::resize_file(large_plain, limit + 1);
  struct Case {
    std::string path;
    std::string error;  // empty: reads whole
  };
  const Case cases[] = {
      {gzip_of("bomb.tvq", limit + 1), "decompress {}: the text is larger than 1 MiB"},
      {gzip_of("full.tvq", limit), ""},
      {large_plain, "read {}: the file is larger than 1 MiB"},
  };
  for (const Case& c : cases) {
    Reply reply = read_text(c.path, limit);
    if (c.error.empty()) {
      ASSERT_FALSE(reply.is_error()) << reply.error_message();
      EXPECT_EQ(reply.json().get<std::string>().size(), limit);
    } else {
      std::string expected = c.error;
      // Puts the path in place of the two characters {}, so the whole message is compared and not
      // just its beginning.
      expected.replace(expected.find("{}"), 2, c.path);
      ASSERT_TRUE(reply.is_error()) << c.path;
      EXPECT_EQ(reply.error_message(), expected);
    }
  }
}

TEST_F(TextFilesTest, SaveCannotCreateInAMissingFolderOrUnderAFile) {
  write_bytes(scratch / "plain-file", "x");
  for (const std::string& path : {(scratch / "no-such-folder" / "p.tvq").string(),
                                  (scratch / "plain-file" / "p.tvq").string()}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(FailsWith(save(path, "{}"), "create " + path + ": "));
  }
  // Here the target is itself an existing folder, which a file cannot replace.
  EXPECT_TRUE(FailsWith(save(scratch.path().string(), "{}"), "create "));
  // The system would see only the part before the NUL byte, a different file.
  std::string cut_short = (scratch / "plain-file").string() + std::string("\0.tvq", 5);
  EXPECT_TRUE(FailsWith(save(cut_short, "{}"), "create " + cut_short + ": "));
  EXPECT_TRUE(FailsWith(read(cut_short), "read " + cut_short + ": "));
  // Neither the path below this file nor the one cut at its NUL byte may have changed it, and the
  // listing shows that no temporary file stayed.
  EXPECT_EQ(read_bytes(scratch / "plain-file"), "x");
  EXPECT_EQ(scratch_entries(), std::vector<std::string>{"plain-file"});
}

TEST_F(TextFilesTest, AFailedSaveLeavesTheOldProjectWholeAndNoTemporaryFile) {
  ASSERT_FALSE(save(project, "old project").is_error());
  {
    // 200,000 characters drawn from 90 symbols need about 160 kB even when compressed, far over
    // 4096 bytes, so writing fails partway. The block ends the limit before the old project is
    // read back.
    FileSizeLimit disk_full(4096);
    EXPECT_TRUE(
        FailsWith(save(project, incompressible_text(200'000)), "compress " + project + ": "));
  }
  Reply back = read(project);
  ASSERT_FALSE(back.is_error()) << back.error_message();
  EXPECT_EQ(back.json(), "old project");
  EXPECT_EQ(scratch_entries(), std::vector<std::string>{"project.tvq"});
}

TEST_F(TextFilesTest, SaveKeepsTheReplacedFilesPermissionsAndWritesThroughALink) {
  ASSERT_FALSE(save(project, "v1").is_error());
  // 0640 differs from the 0600 that mkstemp gives a new file and from the 0644 usual under umask
  // 022, so it shows that the mode was carried over.
  ASSERT_EQ(::chmod(project.c_str(), 0640), 0);
  std::filesystem::path link = scratch / "link.tvq";
  std::filesystem::create_symlink(project, link);

  ASSERT_FALSE(save(link.string(), "v2").is_error());
  // Renaming a new file onto the link's own path would have turned the link into a regular file
  // and left "v1" in the project.
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(read(project).json(), "v2");
  struct stat status {};
  ASSERT_EQ(::stat(project.c_str(), &status), 0);
  // The mask drops the file-type bits that st_mode also holds.
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(TextFilesTest, BadArgumentsAreRejectedBeforeAnyFileIsTouched) {
  struct Case {
    const char* command;
    Json args;
    const char* key;
  };
  // Covers a missing key, a number, an array and null; each message must name both the command and
  // the offending key.
  const Case cases[] = {
      {"save_text", {{"path", project}}, "contents"},
      {"save_text", {{"path", project}, {"contents", 5}}, "contents"},
      {"save_text", {{"path", Json::array({project})}, {"contents", "{}"}}, "path"},
      {"read_text", {{"path", nullptr}}, "path"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    Reply r = call(c.command, c.args);
    ASSERT_TRUE(r.is_error());
    EXPECT_NE(r.error_message().find(c.command), std::string::npos) << r.error_message();
    EXPECT_NE(r.error_message().find(c.key), std::string::npos) << r.error_message();
  }
  // No case may create the project, not even those whose path is valid and only the contents are
  // wrong.
  EXPECT_FALSE(std::filesystem::exists(project));
}

}  // namespace
}  // namespace tavolux::testing
