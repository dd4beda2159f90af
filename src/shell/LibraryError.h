#pragma once

#include <QString>
#include <stdexcept>

// A failure raised by the library's own code with a text for the user (which, like every
// message, still goes through the server's translation in the error dialog).
class LibraryError : public std::runtime_error
{
public:
    explicit LibraryError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};
