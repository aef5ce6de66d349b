// The code editor of the program: a memo with SQL syntax colouring, a small
// tool bar (open, save, clipboard, undo, redo, find, find and replace) and the
// keys Ctrl+F, Ctrl+H and F3. Dialogs embed it through TCodePanel; the larger
// window TFormExtendedEditor holds one with its tool bar.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <QWidget>

#include <functional>

class QCheckBox;
class QDialog;
class QLineEdit;
class QToolButton;

// One style of the SQL styler: its name, the words it colours and their look.
struct TEditorStyle {
    QString Name;
    QStringList Keywords;
    QTextCharFormat Format;
};

// The SQL styler: keyword styles, "--" line comments, "/* */" block comments
// (across lines) and quoted strings.
class TBRNSQLHighlighter : public QSyntaxHighlighter {
public:
    explicit TBRNSQLHighlighter(QTextDocument* document);
    QList<TEditorStyle> Styles;
    // Words offered for completion (the data type names among them).
    QStringList AutoCompletion;
    QTextCharFormat CommentFormat;
    QTextCharFormat StringFormat;
    // Takes the styles of another styler and colours again.
    void AssignStyles(const TBRNSQLHighlighter& other);

protected:
    void highlightBlock(const QString& text) override;
};

// The options of a search in the memo.
struct TEditorSearch {
    QString Text;
    bool CaseSensitive = false;
    bool WholeWords = false;
    bool Backward = false;
};

class TBRNEditor : public QWidget {
public:
    explicit TBRNEditor(QWidget* owner = nullptr);

    QWidget* ToolBar = nullptr;        // 29 high along the top
    QWidget* ClientPanel = nullptr;
    QPlainTextEdit* Memo = nullptr;
    TBRNSQLHighlighter* Styler = nullptr;
    // The tool bar buttons by their glyph names ("EDITOROPEN" ... "EDITORFINDREPLACE").
    QList<QToolButton*> Buttons;
    QToolButton* Button(const QString& glyph) const;

    // The state of the find dialog (also what F3 searches for).
    TEditorSearch Search;
    QString ReplaceText;

    // File choices; the defaults ask with the platform's file dialogs. "" cancels.
    std::function<QString()> ChooseOpenFile;
    std::function<QString()> ChooseSaveFile;

    // The style whose name equals the text (letter case ignored); nullptr when none.
    TEditorStyle* FindStyle(const QString& name);
    // Replace the keyword list of the style "SQL Standard Default" when the
    // styler has it; the data type words also join the completion list.
    void SetKeywords(const QStringList& words);
    void SetDataTypeKeywords(const QStringList& words);

    // The tool bar commands.
    void OpenFile();
    // The memo's lines, each ending in CR LF, written atomically: a failed
    // write leaves the old file whole.
    void SaveFile();
    void ShowFindDialog();
    void ShowReplaceDialog();
    // Searches again for the find dialog's text with its options; false when
    // nothing (more) was found.
    bool FindNext();
    // Replaces every occurrence of the search text; the number replaced.
    int ReplaceAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* addButton(int left, const char* glyph, const QString& hint);
};
