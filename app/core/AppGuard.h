// The one guard around every command and event handler of the program: an
// exception never crosses the event loop, it is reported to the user through
// the registered services and the program goes on.
#pragma once

#include <QString>

#include <exception>
#include <functional>

// The message of an exception of any kind the program raises ("" for none).
QString ExceptionMessage(const std::exception_ptr& error);

// The text the exception handler shows: a message about a file that cannot be
// created (letter case ignored) gets the hint that another program may hold it.
QString AppExceptionText(const QString& message);

// The application's exception handler: shows AppExceptionText(message) as an
// error message; the program keeps running.
void AppException(const QString& message);

// Runs the handler; an exception it raises goes to AppException. Returns true
// when the handler ended normally.
bool RunGuarded(const std::function<void()>& handler);
