/*
 * Takes the part after the last slash, or the whole path.
 */
#include "FileTitle.h"

QString FileTitleOf(const QString& Path) {
  const qsizetype Slash = Path.lastIndexOf(QLatin1Char('/'));
  return Slash < 0 ? Path : Path.mid(Slash + 1);
}
