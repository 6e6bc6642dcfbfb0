// EncryptString and DecryptString on any text and key: the encryption is
// nettle's Serpent in ECB mode over the zero-padded text, the hex form is the
// upper-case hex of the raw form, decryption gives the padded text back,
// Progress is raised once per block and ends at 100; and every column kernel
// gives the same bytes.
//
// Input: one byte whose value mod 33 is the key length, the key, then the
// text. Key and text may hold any bytes, NUL included.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/clsSerpent.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/KernelChoice.h"
#include "tests/support/NettleEcb.h"

namespace {

std::string UpperHex(const std::string& Bytes) {
  static constexpr char Digits[] = "0123456789ABCDEF";
  std::string Result;
  for (const char Character : Bytes) {
    const auto Code = static_cast<std::uint8_t>(Character);
    Result += Digits[Code >> 4];
    Result += Digits[Code & 15];
  }
  return Result;
}

// The text followed by zero bytes up to a multiple of 16, at least 16.
std::string Padded(const std::string& Text) {
  const std::size_t Length = Text.empty() ? 16 : (Text.size() + 15) / 16 * 16;
  std::string Result = Text;
  Result.resize(Length, '\0');
  return Result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  FuzzReader Input(Data, Size);
  const std::string Key = Input.Bytes(Input.Byte() % 33);
  const std::string Text = Input.Rest();
  const std::string Plain = Padded(Text);
  const std::string Expected = NettleEcb(Key, Plain, false);

  clsSerpent Engine;
  std::vector<std::int16_t> Reports;
  Engine.Progress = [&Reports](std::int16_t& Percent) { Reports.push_back(Percent); };

  const std::string Cipher = Engine.EncryptString(Text, Key, false);
  FUZZ_CHECK(Cipher == Expected, "the encryption is nettle's Serpent of the padded text");
  FUZZ_CHECK(Reports.size() == Plain.size() / 16, "one Progress report per block");
  FUZZ_CHECK(Reports.back() == 100, "an encryption's last report is 100");
  for (std::size_t Index = 1; Index < Reports.size(); ++Index) {
    FUZZ_CHECK(Reports[Index - 1] <= Reports[Index] && Reports[Index] <= 100,
               "reports rise from 0 to 100");
  }

  const std::string Hex = Engine.EncryptString(Text, Key, true);
  FUZZ_CHECK(Hex == UpperHex(Cipher), "the hex output is the upper-case hex of the raw one");

  std::string CipherCopy = Cipher;
  FUZZ_CHECK(Engine.DecryptString(CipherCopy, Key, false) == Plain,
             "decryption gives the text and its zero padding");
  std::string HexCopy = Hex;
  FUZZ_CHECK(Engine.DecryptString(HexCopy, Key, true) == Plain,
             "decryption of the hex form gives the text and its zero padding");

  ForEachKernel(Engine, [&](const char* Kernel) {
    const bool Encrypts = Engine.EncryptString(Text, Key, false) == Expected;
    std::string Copy = Cipher;
    const bool Decrypts = Engine.DecryptString(Copy, Key, false) == Plain;
    if (!Encrypts || !Decrypts) std::fprintf(stderr, "kernel: %s\n", Kernel);
    FUZZ_CHECK(Encrypts, "every kernel encrypts as nettle does");
    FUZZ_CHECK(Decrypts, "every kernel decrypts to the padded text");
  });
  return 0;
}
