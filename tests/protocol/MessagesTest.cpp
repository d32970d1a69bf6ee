/*
 * Pins the JSON body format of the protocol messages: keys sorted, no spaces, non-ASCII UTF-8
 * written as raw bytes, control characters escaped, and one trailing line feed. ReadBody is
 * expected to give absent keys empty values, ignore unknown keys and order, and reject any text
 * that is not exactly one object with values of the right types, leaving the target as it was on
 * failure.
 */
#include "protocol/Messages.h"

#include <gtest/gtest.h>

using namespace protocol;

TEST(Messages, WritesSortedCompactRawUtf8WithOneLineFeed) {
  ConversionRequest r;
  r.filePath = "/home/u/\xe6\x96\x87\xe4\xbb\xb6 \"q\"\\.pdf";
  r.docType = 4;
  r.imageType = 3;
  r.bConvertToPDF = true;
  r.passWord = "a\tb\x01";
  EXPECT_EQ(
      WriteBody(r),
      "{\"bConvertToPDF\":true,\"bOCR\":false,\"convertRange\":\"\",\"docType\":4,"
      "\"filePath\":\"/home/u/\xe6\x96\x87\xe4\xbb\xb6 \\\"q\\\"\\\\.pdf\",\"filepaths\":\"\","
      "\"imageConversionType\":0,\"imageType\":3,\"ocrLang\":\"\",\"outPath\":\"\","
      "\"passWord\":\"a\\tb\\u0001\",\"recMode\":0}\n");
  EXPECT_EQ(WriteBody(PageCountResponse{12, 0, ""}),
            "{\"countPage\":12,\"errorCode\":0,\"errorMsg\":\"\"}\n");
}

TEST(Messages, RoundTripsEveryBody) {
  ConversionRequest r{"/a/\xc3\xa9.pdf",   "pw", "1-3", "zh", "/out", 11, -1, true, 1, 5,
                      "/a/1.png|/a/2.png", true};
  ConversionRequest back;
  ASSERT_TRUE(ReadBody(WriteBody(r), &back));
  // Comparing through WriteBody checks every field without naming each one.
  EXPECT_EQ(WriteBody(back), WriteBody(r));

  StatusResponse s{1, 301, "", 42};
  StatusResponse sBack;
  ASSERT_TRUE(ReadBody(WriteBody(s), &sBack));
  EXPECT_EQ(sBack.jobStatus, 1);
  EXPECT_EQ(sBack.errorCode, 301);
  EXPECT_EQ(sBack.Progress, 42);

  PasswordResponse p{1, "password protected"};
  PasswordResponse pBack;
  ASSERT_TRUE(ReadBody(WriteBody(p), &pBack));
  EXPECT_EQ(pBack.errorMsg, p.errorMsg);
}

TEST(Messages, AbsentKeysReadAsEmptyValues) {
  ConversionRequest r;
  r.docType = 9;
  r.filePath = "x";
  ASSERT_TRUE(ReadBody("{\"filePath\":\"/a.pdf\"}", &r));
  EXPECT_EQ(r.filePath, "/a.pdf");
  // Fields missing from the text are reset to empty values, not left with what the object held
  // before.
  EXPECT_EQ(r.docType, 0);
  EXPECT_EQ(r.convertRange, "");
  EXPECT_FALSE(r.bConvertToPDF);

  StatusResponse s;
  ASSERT_TRUE(ReadBody("{}", &s));
  // An absent jobStatus reads as 0, not the -1 a default StatusResponse writes.
  EXPECT_EQ(s.jobStatus, 0);
}

TEST(Messages, RejectsAnythingButOneObjectOfTheRightTypes) {
  const char* bad[] = {
      "",
      "not json",
      "[1,2]",
      "\"text\"",
      "{\"filePath\":\"/a.pdf\"} trailing",
      "{\"filePath\":\"/a.pdf\"}{}",
      "{\"filePath\":1}",
      "{\"docType\":\"4\"}",
      "{\"docType\":1.5}",
      "{\"docType\":true}",
      "{\"docType\":4294967296}",
      "{\"bOCR\":1}",
      "{\"filePath\":null}",
      "{\"filePath\":\"/a.pdf\"",
  };
  for (const char* text : bad) {
    ConversionRequest r;
    r.filePath = "unchanged";
    EXPECT_FALSE(ReadBody(text, &r)) << text;
    EXPECT_EQ(r.filePath, "unchanged") << text;
  }
  FileRequest f{"unchanged", ""};
  // A valid object wrapped in an array is refused as well.
  EXPECT_FALSE(ReadBody("[{\"filePath\":\"/a.pdf\"}]", &f));
  EXPECT_EQ(f.filePath, "unchanged");
}

TEST(Messages, IgnoresUnknownKeysAndOrder) {
  FileRequest f;
  ASSERT_TRUE(ReadBody("{\"passWord\":\"p\",\"extra\":[1],\"filePath\":\"/b.pdf\"}", &f));
  EXPECT_EQ(f.filePath, "/b.pdf");
  EXPECT_EQ(f.passWord, "p");
}
