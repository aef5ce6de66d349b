// The message log of long database operations (generation, altering, reverse
// engineering, import). Keeps the lines of one run, counts the errors, can stop
// the run at the first error, passes status lines to whoever shows progress and
// saves the lines to a dated, numbered text file.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// What a message can name: a model object with its display name. The model's
// root object class derives from this.
class TBRNLogObject {
public:
    virtual ~TBRNLogObject() = default;
    virtual QString LogDisplayName() const = 0;
};

class TBRNLogger {
public:
    // Message levels shared with the messages pane; only Error is special here.
    enum TLevel : quint8 { Found = 0, Hint = 1, Warning = 2, Error = 3, Info = 4, Suggestion = 5 };
    // Formatting of stored lines.
    enum TOption : unsigned {
        PrefixErrors = 1,       // "Error : " [+ object name + " : "] before an error line
        PrefixObjectNames = 2,  // object name + " : " before a line of another level
        FlagMultiLine = 4,      // a line holding CR LF gets CR LF + "?" appended
    };
    using TProgressEvent = std::function<void(void* sender, const QString& message)>;
    using TLogEvent = std::function<void(TBRNLogger* sender, quint8 level, const TBRNLogObject* object,
                                         const QString& text)>;

    TBRNLogger() = default;
    virtual ~TBRNLogger() = default;
    TBRNLogger(const TBRNLogger&) = delete;
    TBRNLogger& operator=(const TBRNLogger&) = delete;

    // Counts an error, fires OnLog with the unformatted text, then (when logging
    // is enabled) stores the formatted line; an error raises EBRNException with
    // the unformatted text when ContinueOnError is off, after it is stored.
    virtual void Log(quint8 level, const TBRNLogObject* object, const QString& text);
    // Calls OnProgress when assigned. Can serve as another logger's OnProgress:
    //   inner.OnProgress = [&outer](void* s, const QString& m) { outer.Progress(s, m); };
    void Progress(void* sender, const QString& message);
    // ErrorCount := 0 and no messages; options and events stay.
    void Clear();
    // Writes the messages to Folder/Name_yyyymmddN.txt (the first free N from 1),
    // each line ended by CR LF; the full file name, or "" when writing failed.
    QString SaveToFile(const QString& folder, const QString& name) const;

    // Points OnProgress at the shared progress window of the user services.
    void ShowProgressThroughServices();

    // The name of a level ("Found" ... "Suggestion"); "" for an unknown one.
    static QString LevelName(int level);

    QStringList Messages;
    int ErrorCount = 0;
    bool ContinueOnError = true;
    bool LoggingEnabled = true;
    unsigned Options = PrefixErrors | FlagMultiLine;
    TProgressEvent OnProgress;
    TLogEvent OnLog;
};

// Base names of the log files the program writes.
inline constexpr const char* CreateDBLogName = "CreateDBLog";
inline constexpr const char* UpdateDBLogName = "UpdateDBLog";
