#include "StartupArgument.h"

QString StartupArgument(const QStringList& Arguments) {
  return Arguments.mid(1).join(QLatin1Char(' '));
}

bool IsBlank(const QString& Text) {
  for (QChar Character : Text) {
    if (Character != QLatin1Char(' ')) return false;
  }
  return true;
}

QString WithoutQuotes(const QString& Text) {
  QString Result = Text;
  Result.remove(QLatin1Char('"'));
  return Result;
}
