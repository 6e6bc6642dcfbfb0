/*
 * Byte-level helpers for the start-up argument: joining the arguments, testing for blanks only,
 * and removing quotes, none of which decodes the bytes.
 */
#include "ui/StartupArgument.h"

QByteArray StartupArgument(int Count, const char* const* Arguments) {
  QByteArray Text;
  // Index 0 is the program's name, so a Count of 1 gives an empty result.
  for (int Index = 1; Index < Count; ++Index) {
    if (Index > 1) Text.append(' ');
    Text.append(Arguments[Index]);
  }
  return Text;
}

bool IsBlank(const QByteArray& Text) {
  for (char Character : Text) {
    if (Character != ' ') return false;
  }
  return true;
}

QByteArray WithoutQuotes(const QByteArray& Text) {
  QByteArray Result = Text;
  Result.removeIf([](char Character) { return Character == '"'; });
  return Result;
}
