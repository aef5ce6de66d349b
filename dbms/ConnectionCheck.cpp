/*
 * Opens short-lived driver connections behind the progress window, either to try a login or to
 * fetch the server's database names. Both operations read the password from the parameters first,
 * so that the text of a caught driver error can be starred before it is raised again. Each call
 * makes its own connection and destroys it on return.
 */
#include "dbms/ConnectionCheck.h"

#include "dbms/ConnectionFactory.h"
#include "dbms/DBConnection.h"
#include "foundation/BRNException.h"
#include "foundation/Services.h"
#include "foundation/zSettingsList.h"
#include "model/BRNDatabaseSettings.h"

#include <algorithm>
#include <memory>

namespace {

QString cck_Password(const TBRNSettingsList& parameters)
{
    return parameters.GetValue(QStringLiteral("PASSWORD"));
}

// The connection of the target's driver with the parameters given.
std::unique_ptr<TDBConnection> cck_MakeConnection(const QString& dbid, const TBRNSettingsList& parameters)
{
    std::unique_ptr<TDBConnection> connection = CreateDBConnection(GetTargetDriverName(dbid));
    connection->SetDBID(dbid);
    connection->ConnectionParameters.Assign(&parameters);
    return connection;
}

// Runs the step with the progress window up and hides it whatever happens;
// a failure is raised again without the password in its text.
template <class Step>
void cck_RunShowingProgress(const QString& caption, const QString& password, Step step)
{
    UserServices().ShowProgress(caption, 0);
    try {
        step();
    } catch (const EBRNException& e) {
        // The window is hidden before the new exception leaves, as the call after the try block is
        // not reached on this path.
        UserServices().HideProgress();
        throw EBRNException(HideConnectionPassword(e.Message(), password));
    } catch (const std::exception& e) {
        UserServices().HideProgress();
        throw EBRNException(HideConnectionPassword(QString::fromLocal8Bit(e.what()), password));
    }
    UserServices().HideProgress();
}

} // namespace

QString HideConnectionPassword(const QString& text, const QString& password)
{
    // Replacing an empty text would insert the stars between all the characters, so the text is
    // returned unchanged.
    if (password.isEmpty())
        return text;
    QString result = text;
    result.replace(password, QStringLiteral("*****"));
    return result;
}

void TestDatabaseConnection(const QString& dbid, const TBRNSettingsList& parameters)
{
    const QString password = cck_Password(parameters);
    std::unique_ptr<TDBConnection> connection;
    try {
        // The caption needs the finished connection, so it is made before the progress step and
        // needs a catch of its own. An unknown driver key or a definition that does not load fails
        // here.
        connection = cck_MakeConnection(dbid, parameters);
    } catch (const EBRNException& e) {
        throw EBRNException(HideConnectionPassword(e.Message(), password));
    }
    const QString caption =
        QStringLiteral("Testing connection to ") + connection->GetConnectionDisplayText() + QLatin1Char('.');
    cck_RunShowingProgress(caption, password, [&connection] {
        connection->Connect();
        connection->Disconnect();
    });
}

QStringList CollectDatabaseNames(const QString& dbid, const TBRNSettingsList& parameters)
{
    const QString password = cck_Password(parameters);
    QStringList names;
    cck_RunShowingProgress(QStringLiteral("Collecting database names. Please wait...."), password,
                           [&] {
                               // Made inside the step, as the caption needs nothing from it; a
                               // failure here is starred and hides the window too.
                               std::unique_ptr<TDBConnection> connection = cck_MakeConnection(dbid, parameters);
                               connection->GetDatabaseNames(names);
                               try {
                                   connection->Disconnect();
                               } catch (...) {
                                   // The names are read; a failing goodbye changes nothing.
                               }
                           });
    // The order ignores case: "alpha", "Beta", "gamma".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}
