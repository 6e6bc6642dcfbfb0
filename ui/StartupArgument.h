#pragma once

#include <QByteArray>

// The program's argument text, as the bytes the system gave: the arguments
// after the program's own name, joined by single blanks, so that an unquoted
// path with blanks stays one path. Read straight from main's argument list,
// before Qt sees it, so that nothing that looks like one of Qt's options is
// taken away.
QByteArray StartupArgument(int Count, const char* const* Arguments);

// True when Text is empty or holds nothing but blanks.
bool IsBlank(const QByteArray& Text);

// Text with every double quote removed, wherever it stands; blanks stay. The
// byte of the double quote never occurs inside a longer UTF-8 character, so
// this is safe on any file name.
QByteArray WithoutQuotes(const QByteArray& Text);
