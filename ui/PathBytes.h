#pragma once
// File paths as the exact bytes the system uses, and the text shown for them.
// A Linux file name is any sequence of bytes. Text made from it for the screen
// replaces what is not valid UTF-8, so the shown text is never turned back
// into a path: the bytes are kept beside it.

#include <QByteArray>
#include <QString>
#include <optional>

class QUrl;

// The path as text for display: bytes that are not valid UTF-8 show as the
// replacement character U+FFFD.
QString DisplayText(const QByteArray& Path);

// The name part of the path (everything after its last '/') as text for
// display.
QString DisplayName(const QByteArray& Path);

// The bytes of a path that a file dialog gave as text, or nothing when the
// text may stand for other bytes. Qt turns bytes that are not valid UTF-8
// into U+FFFD, so a text holding U+FFFD names either such a file or one
// really named with U+FFFD, and nothing tells which.
std::optional<QByteArray> ExactPathOfText(const QString& Text);

// The bytes of the local path of a file: URL, taken from its percent-encoding
// so that bytes that are not valid UTF-8 come through unchanged.
QByteArray ExactPathOfUrl(const QUrl& Url);

// The folder the file-open dialog starts in: the folder of LoadedPath as an
// absolute path; the home folder when nothing was loaded yet or when the
// folder's name is not valid text (the dialog could not open it exactly).
QString DialogStartFolder(const QByteArray& LoadedPath);
