// The plain exception of the program: a message for the user, nothing more.
#pragma once

#include <QString>

#include <stdexcept>

class EBRNException : public std::runtime_error {
public:
    explicit EBRNException(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString Message() const { return m_message; }
private:
    QString m_message;
};
