// Services that low layers ask of the user interface: questions and progress.
// The UI registers its own implementation at start-up; until then (and in
// command-line runs and tests) the headless default answers.
#pragma once

#include <QString>
#include <QStringList>

class TUserServices {
public:
    virtual ~TUserServices() = default;
    // A Yes/No question; Yes is the default button. Headless: Yes, as an
    // unattended run goes on with the default answer.
    virtual bool AskYesNo(const QString& question);
    // The one shared progress window.
    virtual void ShowProgress(const QString& caption, int percent);
    virtual void HideProgress();
    // Name filter: 0 when the term is blank, 1 when it matches the name, -1
    // when not. A term is a ";"-separated list of name masks (NameFilter.h);
    // a label term ("#LABEL:<label>#<part of the name>", any character in place
    // of the "#") chooses the first of Labels whose name starts the text after
    // "LABEL:" and then needs the name to contain the part (-1 without a list
    // or without that label). A malformed mask raises EBRNException.
    // Headless: the same rules (see NameFilter.cpp).
    virtual int MatchFilter(const QString& name, const QString& filterTerm, const QStringList* labels);

    // Yes (6), No (7) or Cancel (2); Yes is the default button. Headless: Yes.
    virtual int AskYesNoCancel(const QString& question);
    // Notices in plain text; the result is the pressed button's (OK, 1).
    // Headless: the text goes to standard error.
    virtual int ShowErrorMessage(const QString& text);
    virtual int ShowInfoMessage(const QString& text);
};

// The registered services (never null). SetUserServices(nullptr) restores the
// headless default; the caller keeps ownership of what it registers.
TUserServices& UserServices();
void SetUserServices(TUserServices* services);

inline bool AskYesNo(const QString& question) { return UserServices().AskYesNo(question); }
inline int AskYesNoCancel(const QString& question) { return UserServices().AskYesNoCancel(question); }
inline int ShowErrorMessage(const QString& text) { return UserServices().ShowErrorMessage(text); }
inline int ShowInfoMessage(const QString& text) { return UserServices().ShowInfoMessage(text); }

inline int MatchFilter(const QString& name, const QString& filterTerm, const QStringList* labels = nullptr)
{
    return UserServices().MatchFilter(name, filterTerm, labels);
}
// True when the include filter is empty or matches the name and the exclude
// filter does not match it.
inline bool PassesFilter(const QString& name, const QString& includeFilter, const QString& excludeFilter)
{
    return MatchFilter(name, includeFilter) != -1 && MatchFilter(name, excludeFilter) != 1;
}
