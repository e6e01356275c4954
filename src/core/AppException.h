#pragma once
#include <QString>
#include <QByteArray>
#include <exception>

// The one exception type of the application. Its message is French text meant
// for the user: screens show it after the common error prefix.
class TAppException : public std::exception {
public:
    explicit TAppException(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}
    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
