/*
 * Turns a multi-line message into one line: it splits at each newline, trims trailing blanks and
 * carriage returns, and joins the non-empty lines with single blanks.
 */
#include "cli/OneLineMessage.h"

namespace quenmire {

std::string OneLineMessage(const std::string& Message) {
  std::string Result;
  std::string::size_type Start = 0;
  for (;;) {
    const std::string::size_type End = Message.find('\n', Start);
    std::string Line = Message.substr(Start, End == std::string::npos ? End : End - Start);
    while (!Line.empty() && (Line.back() == '\r' || Line.back() == ' ')) Line.pop_back();
    // Empty lines add no blank, so "a\n\nb " becomes "a b".
    if (!Result.empty() && !Line.empty()) Result += ' ';
    Result += Line;
    if (End == std::string::npos) return Result;
    Start = End + 1;
  }
}

}  // namespace quenmire
