/*
 * Runs a handler and turns whatever it throws into a message for the user. RunGuarded catches,
 * ExceptionMessage finds the text, and AppException extends it where needed and shows it.
 */
#include "app/core/AppGuard.h"

#include "foundation/BRNException.h"
#include "foundation/FileUtils.h"
#include "foundation/RegistryStore.h"
#include "foundation/Services.h"

#include <new>

QString ExceptionMessage(const std::exception_ptr& error)
{
    if (!error)
        return QString();
    try {
        // Rethrowing lets the catch clauses sort the exception by type. bad_alloc has to stand
        // before std::exception, its base class, or its own text would never be used.
        std::rethrow_exception(error);
    } catch (const EBRNException& e) {
        return e.Message();
    } catch (const ERegistryError& e) {
        return e.message();
    } catch (const EFileError& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory.");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

QString AppExceptionText(const QString& message)
{
    // Only a copy is put in upper case for the search; the text shown keeps its letters.
    if (message.toUpper().contains(QLatin1String("CANNOT CREATE FILE")))
        return message
               + QStringLiteral(". File in use by another process/application. Please close the other "
                                "process/application and try again.");
    return message;
}

void AppException(const QString& message)
{
    ShowErrorMessage(AppExceptionText(message));
}

bool RunGuarded(const std::function<void()>& handler)
{
    try {
        // An empty handler is skipped and counts as a normal end, so the result is true.
        if (handler)
            handler();
        return true;
    } catch (...) {
        const QString message = ExceptionMessage(std::current_exception());
        try {
            AppException(message);
        } catch (...) {
            // A failing message box must not take the program down either.
        }
        return false;
    }
}
