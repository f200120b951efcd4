/*
 * Converts text between std::string and QString in two encodings. Game text is Latin-1, one byte
 * per character; file names use Qt's local file-name encoding. Messages pass through
 * displayMessage first.
 */
#include "platform/ui/application.h"

#include "platform/display_name.h"

#include <QFile>

namespace platform {

QString fromLatin1(const std::string &text)
{
    // The size is passed explicitly, so an embedded zero byte stays part of the text.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

std::string toLatin1(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

QString fromFileName(const std::string &path)
{
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

QString fromMessage(const std::string &message)
{
    return QString::fromStdString(displayMessage(message));
}

std::string toFileName(const QString &path)
{
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

} // namespace platform
