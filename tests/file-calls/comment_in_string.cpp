// A shape of a raw file change: "//" inside a string on the line that opens
// a file for writing.
#include <QFile>

bool ShapeCommentInString(QFile& file, QString& url) { url = QStringLiteral("https://example.org"); return file.open(QIODevice::WriteOnly); }
