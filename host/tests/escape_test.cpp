// How outside text is shown in plughost's lines: valid UTF-8 that is no
// control character as it is, every other byte as \xHH.
#include <gtest/gtest.h>

#include <string>

#include "host/escape.h"

namespace {

TEST(Escaped, ShowsControlsAndBytesThatAreNotUtf8AsHex) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  // The row with a NUL gives its length, 8, since the text would otherwise end there. Literals are
  // split where a hex digit follows an escape: "\x80b" in one piece would read as a single, larger
  // escape.
  const Case cases[] = {
      {"plain text and a Windows path", "C:\\x\\a b.png", "C:\\x\\a b.png"},
      {"text in other scripts", "\xCF\x80\xE6\x97\xA5 \xF0\x9F\x98\x80", "\xCF\x80\xE6\x97\xA5 \xF0\x9F\x98\x80"},
      {"a terminal's escape sequence", "\x1b[2J PNG chunk", "\\x1b[2J PNG chunk"},
      {"line ends, tab, DEL and NUL", std::string("a\nb\r\t\x7f\0z", 8), "a\\x0ab\\x0d\\x09\\x7f\\x00z"},
      {"C1 controls, though valid UTF-8", "\xC2\x9B" "2J\xC2\x85", "\\xc2\\x9b2J\\xc2\\x85"},
      {"U+00A0, the first after them", "\xC2\xA0", "\xC2\xA0"},
      {"a lone continuation byte and a bad lead", "a\x80" "b\xFF", "a\\x80b\\xff"},
      {"a sequence cut by the end", "ok\xE6\x97", "ok\\xe6\\x97"},
      {"a sequence cut by ASCII", "\xE6" "A", "\\xe6A"},
      {"overlong forms", "\xC0\xAF\xE0\x80\xAF", "\\xc0\\xaf\\xe0\\x80\\xaf"},
      {"a surrogate", "\xED\xA0\x80", "\\xed\\xa0\\x80"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"U+10FFFF itself", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ref::Escaped(c.in), c.out) << c.what;
    // Escaped text holds no control bytes and no broken UTF-8, and a backslash passes as it is, so
    // a second pass has nothing to change: the four characters \x1b stay four characters.
    EXPECT_EQ(ref::Escaped(c.out), c.out) << c.what << ": escaped twice";
  }
}

}  // namespace
