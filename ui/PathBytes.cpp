/*
 * Converts between path bytes and text with the bytes as the source. Text made from bytes is for
 * display only, and text or URLs turn back into bytes only where the result is exact.
 */
#include "ui/PathBytes.h"

#include <QDir>
#include <QUrl>
#include <string_view>

#include "core/replace/PathParts.h"

namespace {

// Whether Bytes are valid UTF-8, so that their text gives them back exactly.
bool IsExactText(const QByteArray& Bytes) {
  // For example, byte 0xFF becomes U+FFFD, whose UTF-8 is three other bytes, so the comparison
  // fails.
  return QString::fromUtf8(Bytes).toUtf8() == Bytes;
}

}  // namespace

QString DisplayText(const QByteArray& Path) {
  return QString::fromUtf8(Path);
}

QString DisplayName(const QByteArray& Path) {
  return DisplayText(QByteArray::fromStdString(
      quenmire::SplitPath(std::string_view(Path.constData(), Path.size())).Name));
}

std::optional<QByteArray> ExactPathOfText(const QString& Text) {
  if (Text.contains(QChar::ReplacementCharacter)) return std::nullopt;
  QByteArray Bytes = Text.toUtf8();
  // A lone surrogate has no UTF-8 form and would not come back.
  if (QString::fromUtf8(Bytes) != Text) return std::nullopt;
  return Bytes;
}

QByteArray ExactPathOfUrl(const QUrl& Url) {
  if (!Url.isLocalFile()) return {};
  // Decoding the fully encoded path's percent escapes yields the raw bytes: %FF gives byte 0xFF,
  // not U+FFFD.
  QByteArray Path = QByteArray::fromPercentEncoding(Url.path(QUrl::FullyEncoded).toLatin1());
  const QString Host = Url.host(QUrl::FullyEncoded);
  // An empty host or localhost gives the plain path; any other host is kept in front as //host.
  if (!Host.isEmpty() && Host != QLatin1String("localhost")) Path.prepend("//" + Host.toLatin1());
  return Path;
}

QString DialogStartFolder(const QByteArray& LoadedPath) {
  if (LoadedPath.isEmpty()) return QDir::homePath();
  const std::string Folder =
      quenmire::SplitPath(std::string_view(LoadedPath.constData(), LoadedPath.size())).Folder;
  const QByteArray FolderBytes = QByteArray::fromStdString(Folder);
  // A folder name that is not exact text falls back to the home folder.
  if (!IsExactText(FolderBytes)) return QDir::homePath();
  return QDir(DisplayText(FolderBytes)).absolutePath();
}
