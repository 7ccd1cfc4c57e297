// The cross-references of the database: component texts leave as offsets into the pool text that
// follows them, so that the file does not depend on where a run kept its texts, and come back as
// texts of the reading run; a value that starts no text of the pool is refused.
#include "driver/driver.h"
#include "global/global.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Database : ::testing::Test {
  optslot *opts = nullptr;
  void SetUp() override
  {
    setsymtdefaults();
    opensymt();
    rectbl_init();
    initfilnam(0);
    // No message records: those of an earlier test would be written into the database.
    if (msgrecfp) iclose(msgrecfp);
    msgrecfp = 0;
    msgreccount = msgrecend = 0;
    char prog[] = "quarn", sw[] = "-g";
    char *argv[] = {prog, sw};
    fifo *names = fifonew(poolbyname("file"));
    ASSERT_EQ(parseopts(&opts, 2, argv, names, nullptr, OL_COMMAND), 1);
  }
  void TearDown() override
  {
    if (xrefstream.fp) iclose(xrefstream.fp);
    xrefstream = xrefstreamstate{};
    closesymt();
  }
};

// The run's cross-reference file: one reference to each component text given (null: none).
void references(const std::vector<const char *> &texts)
{
  int fp = iopen(nullptr, IO_UPDATE, nullptr, 0);
  for (const char *t : texts) {
    normxref r{};
    r.kind = XK_REF;
    r.line = 7;
    r.comptext = t ? (uint64_t)(uintptr_t)t : 0;
    iwrite(fp, &r, sizeof r);
  }
  xrefstream = xrefstreamstate{fp, (long)texts.size(), (int64_t)(texts.size() * sizeof(normxref)), 0};
}

std::string writedb(const char *name, optslot *opts)
{
  std::string path = scratchdir() + "/" + name;
  strcpyn(dbname, path.c_str(), sizeof dbname);
  qdbwrite(opts);
  return path;
}

std::string bytesof(const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  std::string bytes;
  for (int c; f && (c = getc(f)) != EOF;) bytes += (char)c;
  if (f) fclose(f);
  return bytes;
}

uint64_t comptextat(int64_t pos)
{
  unsigned char rec[sizeof(normxref)];
  EXPECT_EQ(xrefread(&pos, rec), XK_REF);
  normxref r;
  memcpy(&r, rec, sizeof r);
  return r.comptext;
}

TEST_F(Database, ComponentTextsTravelAsOffsets)
{
  // Two texts kept at different places in two runs give the same file.
  const char *ab = rectbl_intern("A%B", 3), *cd = rectbl_intern("C%D", 3);
  references({ab, nullptr, cd, ab});
  std::string first = bytesof(writedb("texts1.qdb", opts));
  iclose(xrefstream.fp);
  rectbl_init();
  rectbl_intern("X%Y", 3);
  const char *ab2 = rectbl_intern("A%B", 3), *cd2 = rectbl_intern("C%D", 3);
  EXPECT_NE(ab2, ab);
  references({ab2, nullptr, cd2, ab2});
  std::string path = writedb("texts2.qdb", opts);
  EXPECT_EQ(bytesof(path), first);
  size_t at = first.find("A%B");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(first.compare(at, 8, std::string("A%B\0C%D\0", 8)), 0);

  iclose(xrefstream.fp);
  xrefstream = xrefstreamstate{};
  rectbl_init();
  ASSERT_EQ(qdbread(path.c_str()), 1);
  ASSERT_NE(xrefstream.fp, 0);
  EXPECT_EQ(xrefstream.nrecs, 4);
  EXPECT_EQ(xrefstream.base, 0); // rewritten into a file of their own
  EXPECT_STREQ((const char *)(uintptr_t)comptextat(0), "A%B");
  EXPECT_EQ(comptextat(40), 0u);
  EXPECT_STREQ((const char *)(uintptr_t)comptextat(80), "C%D");
  EXPECT_EQ(comptextat(120), comptextat(0));
}

TEST_F(Database, ReferencesWithoutTextsStayInTheFile)
{
  references({nullptr, nullptr});
  std::string path = writedb("plain.qdb", opts);
  iclose(xrefstream.fp);
  xrefstream = xrefstreamstate{};
  ASSERT_EQ(qdbread(path.c_str()), 1);
  EXPECT_GT(xrefstream.base, 0);
  EXPECT_EQ(comptextat(40), 0u);
}

TEST_F(Database, ValueOutsideThePoolIsRefused)
{
  const char *ab = rectbl_intern("A%B", 3);
  references({ab});
  std::string path = writedb("bad.qdb", opts);
  iclose(xrefstream.fp);
  xrefstream = xrefstreamstate{};
  std::string bytes = bytesof(path);
  // The one reference lies before the pool, which opens with an empty text; its component text
  // at offset 1 becomes 2, inside the text, not at its start.
  size_t rec = bytes.find(std::string("\0A%B\0", 5)) - sizeof(normxref);
  ASSERT_EQ(bytes[rec], (char)XK_REF);
  ASSERT_EQ(bytes[rec + offsetof(normxref, comptext)], 1);
  bytes[rec + offsetof(normxref, comptext)] = 2;
  FILE *f = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), f);
  fclose(f);
  EXPECT_EXIT(qdbread(path.c_str()), testing::ExitedWithCode(4), "is corrupt");
}

} // namespace
