#pragma once

#include <QString>

#include <stdexcept>

// The base of the program's own errors (grid, formula, undo, text): each
// carries its message as text, so a caller that only reports a failure
// catches this one class and shows Message().
class EProgramError : public std::runtime_error {
public:
    explicit EProgramError(const QString& Message)
        : std::runtime_error(Message.toStdString())
    {
    }
    QString Message() const { return QString::fromUtf8(what()); }
};
