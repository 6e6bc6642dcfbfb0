#pragma once

#include <QString>
#include <QStringList>

// The program's argument text: the arguments after the program's own name,
// joined by single blanks, so that an unquoted path with blanks stays one path.
QString StartupArgument(const QStringList& Arguments);

// True when Text is empty or holds nothing but blanks.
bool IsBlank(const QString& Text);

// Text with every double quote removed, wherever it stands; blanks stay.
QString WithoutQuotes(const QString& Text);
