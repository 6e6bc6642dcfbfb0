// KeyToWindows1252 against glibc's iconv: a key it accepts gives exactly the
// bytes iconv gives; it refuses exactly the keys iconv cannot convert and the
// keys with a NUL. The one difference on purpose: the five code points that
// Windows-1252 leaves undefined (U+0081, U+008D, U+008F, U+0090, U+009D) are
// taken as the bytes of the same value, as Windows maps them, where glibc
// refuses them. And glibc drops the Unicode tag characters (U+E0000 to
// U+E007F) without a word, where a key must keep every character typed: the
// expectation refuses them. The length of a key is not this function's business (the
// commands refuse a key longer than 32 characters), so long keys convert too.
//
// Input: the key as UTF-8 (any bytes).

#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>

#include "core/format/KeyText.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

bool UndefinedInWindows1252(unsigned char Byte) {
  return Byte == 0x81 || Byte == 0x8D || Byte == 0x8F || Byte == 0x90 || Byte == 0x9D;
}

// Whether Utf8 holds the UTF-8 form of a tag character, F3 A0 80..81 80..BF.
// The lead byte F3 is never a continuation byte, so a match is a character
// or the input is malformed (and refused) anyway.
bool HasTagCharacter(const std::string& Utf8) {
  for (std::size_t Index = 0; Index + 3 < Utf8.size(); ++Index) {
    const auto Byte = [&](std::size_t Offset) {
      return static_cast<unsigned char>(Utf8[Index + Offset]);
    };
    if (Byte(0) == 0xF3 && Byte(1) == 0xA0 && (Byte(2) == 0x80 || Byte(2) == 0x81) &&
        (Byte(3) & 0xC0) == 0x80) {
      return true;
    }
  }
  return false;
}

// The key's Windows-1252 bytes by iconv, or nothing when iconv refuses it,
// drops a tag character, or the result holds a NUL.
std::optional<std::string> ByIconv(const std::string& Utf8) {
  static const iconv_t Converter = iconv_open("WINDOWS-1252//", "UTF-8");
  FUZZ_CHECK(Converter != reinterpret_cast<iconv_t>(-1), "iconv knows WINDOWS-1252");
  iconv(Converter, nullptr, nullptr, nullptr, nullptr);
  if (HasTagCharacter(Utf8)) return std::nullopt;

  std::string Result;
  std::string In = Utf8;
  char* InPointer = In.data();
  std::size_t InLeft = In.size();
  while (InLeft > 0) {
    char Out[256];
    char* OutPointer = Out;
    std::size_t OutLeft = sizeof Out;
    const std::size_t Done = iconv(Converter, &InPointer, &InLeft, &OutPointer, &OutLeft);
    const int Error = errno;
    Result.append(Out, static_cast<std::size_t>(OutPointer - Out));
    if (Done != static_cast<std::size_t>(-1)) continue;
    if (Error == E2BIG) continue;
    // The two UTF-8 bytes of an undefined code point: its own byte.
    const auto Lead = static_cast<unsigned char>(InPointer[0]);
    const auto Next = InLeft > 1 ? static_cast<unsigned char>(InPointer[1]) : 0;
    if (Error == EILSEQ && Lead == 0xC2 && UndefinedInWindows1252(Next)) {
      Result.push_back(static_cast<char>(Next));
      InPointer += 2;
      InLeft -= 2;
      continue;
    }
    return std::nullopt;
  }
  if (Result.find('\0') != std::string::npos) return std::nullopt;
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string Key(reinterpret_cast<const char*>(Data), Size);
  const std::optional<std::string> Expected = ByIconv(Key);
  const std::optional<std::string> Converted = quenmire::KeyToWindows1252(Key);
  FUZZ_CHECK(Converted.has_value() == Expected.has_value(),
             "refused exactly when iconv refuses or the key holds a NUL");
  if (Converted) FUZZ_CHECK(*Converted == *Expected, "an accepted key gives iconv's bytes");
  return 0;
}
