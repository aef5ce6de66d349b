/*
 * Provides a plain text editor with SQL colouring, a tool bar, file loading and saving, and
 * search. TBRNEditor creates the buttons, the memo and the highlighter, which is attached to the
 * memo's document and recolours lines as they change. Buttons reach their commands by object name,
 * while the keys F3, Ctrl+F and Ctrl+H arrive through an event filter on the memo. The search
 * dialogs only fill Search and ReplaceText; FindNext and ReplaceAll work from these members, so a
 * search can be repeated without a dialog.
 */
#include "editors/zEditor.h"

#include "foundation/FileUtils.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList& editor_DefaultKeywords()
{
    // Built once and shared by later calls. The literals are joined before the split, so each
    // piece but the last must end in a space; otherwise CROSS and DECLARE would become one word.
    static const QStringList words = QStringLiteral(
        "ADD ALL ALTER AND ANY AS ASC BEGIN BETWEEN BY CASCADE CASE CHECK COLUMN COMMIT CONSTRAINT CREATE CROSS "
        "DECLARE DEFAULT DELETE DESC DISTINCT DROP ELSE END EXCEPT EXISTS FOREIGN FROM FULL FUNCTION GRANT GROUP "
        "HAVING IF IN INDEX INNER INSERT INTERSECT INTO IS JOIN KEY LEFT LIKE NOT NULL ON OR ORDER OUTER PRIMARY "
        "PROCEDURE REFERENCES RETURN RETURNS REVOKE RIGHT ROLLBACK SELECT SEQUENCE SET TABLE THEN TO TRIGGER UNION "
        "UNIQUE UPDATE USING VALUES VIEW WHEN WHERE WITH")
                                          .split(QLatin1Char(' '));
    return words;
}

QTextCharFormat editor_Format(const QColor& colour, bool bold, bool italic)
{
    QTextCharFormat format;
    format.setForeground(colour);
    // The weight is set only for bold; otherwise the format leaves it to the memo's font.
    if (bold)
        format.setFontWeight(QFont::Bold);
    format.setFontItalic(italic);
    return format;
}

// A tool bar command: an error is reported, never passed to the event loop.
template <class F>
void editor_Guarded(F f)
{
    try {
        f();
    } catch (const std::exception& error) {
        ShowErrorMessage(QString::fromUtf8(error.what()));
    }
}

// The glyphs the platform has no standard picture for: scissors, two
// sheets, a clipboard, a magnifier and a magnifier over a pencil stroke.
QIcon editor_DrawnGlyph(const QString& name)
{
    // Coordinates below are in a 16 by 16 pixel square; the fractions are smoothed by
    // antialiasing.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QPen ink(QColor(60, 60, 60), 1.4);
    p.setPen(ink);
    if (name == QLatin1String("EDITORCUT")) {
        p.drawLine(QPointF(4, 1), QPointF(10.5, 11));
        p.drawLine(QPointF(12, 1), QPointF(5.5, 11));
        p.drawEllipse(QPointF(4.5, 13), 2.3, 2.3);
        p.drawEllipse(QPointF(11.5, 13), 2.3, 2.3);
    } else if (name == QLatin1String("EDITORCOPY")) {
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 8, 10));
        p.drawRect(QRectF(6.5, 4.5, 8, 10));
    } else if (name == QLatin1String("EDITORPASTE")) {
        p.setBrush(QColor(222, 184, 135));
        p.drawRect(QRectF(2.5, 2.5, 11, 12.5));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(5.5, 0.8, 5, 3));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(5.5, 6.5, 7, 7.5));
    } else if (name == QLatin1String("EDITORFIND") || name == QLatin1String("EDITORFINDREPLACE")) {
        p.drawEllipse(QPointF(6.5, 6.5), 4.3, 4.3);
        p.setPen(QPen(QColor(60, 60, 60), 2.2));
        p.drawLine(QPointF(9.8, 9.8), QPointF(14.5, 14.5));
        // The replace glyph is the find glyph with a red stroke added at the lower left.
        if (name == QLatin1String("EDITORFINDREPLACE")) {
            p.setPen(QPen(QColor(200, 60, 40), 1.8));
            p.drawLine(QPointF(1, 15), QPointF(7, 15));
        }
    } else {
        // A null icon tells addButton to use a standard picture.
        return QIcon();
    }
    // Painting has to end before the pixmap is copied into the icon.
    p.end();
    return QIcon(pixmap);
}

bool editor_IsWordChar(QChar c)
{
    // The underscore belongs to the word, so ORDER_ID is one word and its ORDER is not coloured as
    // a keyword.
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// A small modal dialog of the editor's search: text, options and, for
// replacing, the new text.
class TEditorSearchDialog : public QDialog {
public:
    // Starts from the last search, so its text and options are offered again. eReplace is created
    // only for replacing and stays null otherwise; only ShowReplaceDialog may read it.
    TEditorSearchDialog(QWidget* owner, bool replacing, const TEditorSearch& search, const QString& replaceText)
        : QDialog(owner)
    {
        setObjectName(replacing ? QStringLiteral("ReplaceDialog") : QStringLiteral("FindDialog"));
        setWindowTitle(replacing ? QStringLiteral("Replace") : QStringLiteral("Find"));
        auto* form = new QFormLayout;
        eText = new QLineEdit(search.Text, this);
        eText->setObjectName(QStringLiteral("eText"));
        form->addRow(QStringLiteral("Find what:"), eText);
        if (replacing) {
            eReplace = new QLineEdit(replaceText, this);
            eReplace->setObjectName(QStringLiteral("eReplace"));
            form->addRow(QStringLiteral("Replace with:"), eReplace);
        }
        cbCase = new QCheckBox(QStringLiteral("Match case"), this);
        cbCase->setChecked(search.CaseSensitive);
        cbWhole = new QCheckBox(QStringLiteral("Whole words only"), this);
        cbWhole->setChecked(search.WholeWords);
        form->addRow(cbCase);
        form->addRow(cbWhole);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(replacing ? QStringLiteral("Replace all") : QStringLiteral("Find next"),
                           QDialogButtonBox::AcceptRole);
        buttons->addButton(QDialogButtonBox::Cancel);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(form);
        layout->addWidget(buttons);
    }
    QLineEdit* eText = nullptr;
    QLineEdit* eReplace = nullptr;
    QCheckBox* cbCase = nullptr;
    QCheckBox* cbWhole = nullptr;
};

} // namespace

TBRNSQLHighlighter::TBRNSQLHighlighter(QTextDocument* document) : QSyntaxHighlighter(document)
{
    // The style names serve as keys for FindStyle; after a rename SetKeywords would silently do
    // nothing. The order counts too: highlightBlock takes the first style that contains a word.
    Styles.append({QStringLiteral("SQL Standard Default"), editor_DefaultKeywords(),
                   editor_Format(QColor(0, 0, 160), true, false)});
    Styles.append({QStringLiteral("Data types"), QStringList(), editor_Format(QColor(128, 0, 128), false, false)});
    CommentFormat = editor_Format(QColor(0, 128, 0), false, true);
    StringFormat = editor_Format(QColor(160, 0, 0), false, false);
}

void TBRNSQLHighlighter::AssignStyles(const TBRNSQLHighlighter& other)
{
    Styles = other.Styles;
    AutoCompletion = other.AutoCompletion;
    CommentFormat = other.CommentFormat;
    StringFormat = other.StringFormat;
    // Formats reach the text only through highlightBlock, so new styles need a full pass to become
    // visible.
    rehighlight();
}

void TBRNSQLHighlighter::highlightBlock(const QString& text)
{
    // Words first; comments and strings paint over them.
    for (int i = 0; i < text.size();) {
        if (!editor_IsWordChar(text[i])) {
            ++i;
            continue;
        }
        // Takes the longest run of word characters: in "SELECT id_1" the first word spans 0 to 6
        // and the next 7 to 11, end excluded.
        int end = i;
        while (end < text.size() && editor_IsWordChar(text[end]))
            ++end;
        const QString word = text.mid(i, end - i);
        for (const TEditorStyle& style : std::as_const(Styles))
            if (style.Keywords.contains(word, Qt::CaseInsensitive)) {
                setFormat(i, end - i, style.Format);
                // The first style with the word wins; later styles are not asked.
                break;
            }
        i = end;
    }
    // State 1: inside a block comment carried over from the line before.
    int i = 0;
    // Reset on each pass, so that a line whose comment opening was removed goes back to 0. Qt
    // recolours the following line when this state changes, which carries the edit down the text.
    setCurrentBlockState(0);
    // The first line of the document has no line before it and gets -1, which counts as outside a
    // comment.
    if (previousBlockState() == 1) {
        const int close = text.indexOf(QStringLiteral("*/"));
        if (close < 0) {
            // No end on this line: all of it is comment, and state 1 passes that on to the next
            // line.
            setFormat(0, text.size(), CommentFormat);
            setCurrentBlockState(1);
            return;
        }
        setFormat(0, close + 2, CommentFormat);
        i = close + 2;
    }
    while (i < text.size()) {
        // Whichever mark comes first decides: "--" inside a string starts no comment, and a quote
        // inside a comment starts no string, since i jumps past the whole piece.
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A string ends at the same kind of quote or at the end of the line; it is not carried
            // over. A doubled quote needs no special case: 'it''s' is coloured as two strings side
            // by side.
            int end = i + 1;
            while (end < text.size() && text[end] != c)
                ++end;
            // Without a closing quote end equals the text size, and qMin keeps the length inside
            // the line: for "x='ab" i is 2, end is 5 and the length is 5 - 2 = 3.
            setFormat(i, qMin(end + 1, int(text.size())) - i, StringFormat);
            i = end + 1;
        } else if (text.mid(i, 2) == QLatin1String("--")) {
            setFormat(i, text.size() - i, CommentFormat);
            return;
        } else if (text.mid(i, 2) == QLatin1String("/*")) {
            const int close = text.indexOf(QStringLiteral("*/"), i + 2);
            if (close < 0) {
                setFormat(i, text.size() - i, CommentFormat);
                setCurrentBlockState(1);
                return;
            }
            setFormat(i, close + 2 - i, CommentFormat);
            i = close + 2;
        } else {
            ++i;
        }
    }
}

TBRNEditor::TBRNEditor(QWidget* owner) : QWidget(owner)
{
    setObjectName(QStringLiteral("BRNEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar = new QWidget(this);
    ToolBar->setObjectName(QStringLiteral("pToolBar"));
    ToolBar->setFixedHeight(29);
    // Buttons are 26 wide, so lefts 26 apart touch; an extra 4 pixels separates the groups, as
    // between 30 + 26 = 56 and 60. The names are looked up again by the connects below and must
    // match them.
    addButton(4, "EDITOROPEN", QStringLiteral("Open file"));
    addButton(30, "EDITORSAVE", QStringLiteral("Save to file"));
    addButton(60, "EDITORCUT", QStringLiteral("Cut"));
    addButton(86, "EDITORCOPY", QStringLiteral("Copy to clipboard"));
    addButton(112, "EDITORPASTE", QStringLiteral("Paste from clipboard"));
    addButton(142, "EDITORUNDO", QStringLiteral("Undo"));
    addButton(168, "EDITORREDO", QStringLiteral("Redo"));
    addButton(198, "EDITORFIND", QStringLiteral("Find text"));
    addButton(224, "EDITORFINDREPLACE", QStringLiteral("Find and replace text"));
    ClientPanel = new QWidget(this);
    ClientPanel->setObjectName(QStringLiteral("pClient"));
    auto* client = new QVBoxLayout(ClientPanel);
    client->setContentsMargins(0, 0, 0, 0);
    Memo = new QPlainTextEdit(ClientPanel);
    Memo->setObjectName(QStringLiteral("Memo"));
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont font(QStringLiteral("Liberation Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setPointSize(10);
    Memo->setFont(font);
    client->addWidget(Memo);
    // The highlighter belongs to the memo's document and goes away with it. Replacing the text
    // through setPlainText keeps the same document, so the colouring stays attached.
    Styler = new TBRNSQLHighlighter(Memo->document());
    // The keys are caught at the memo, so the shortcuts work even when the tool bar is hidden, as
    // in TCodePanel.
    Memo->installEventFilter(this);
    layout->addWidget(ToolBar);
    layout->addWidget(ClientPanel, 1);

    // The file choice is held in callable members, so it can be replaced without touching OpenFile
    // and SaveFile. An empty file name means the user cancelled.
    ChooseOpenFile = [this] { return QFileDialog::getOpenFileName(this, QStringLiteral("Open file")); };
    ChooseSaveFile = [this] { return QFileDialog::getSaveFileName(this, QStringLiteral("Save to file")); };

    // File commands can throw, so they run guarded; the edit commands below go straight to the
    // memo's own slots.
    connect(Button(QStringLiteral("EDITOROPEN")), &QToolButton::clicked, this, [this] { editor_Guarded([this] { OpenFile(); }); });
    connect(Button(QStringLiteral("EDITORSAVE")), &QToolButton::clicked, this, [this] { editor_Guarded([this] { SaveFile(); }); });
    connect(Button(QStringLiteral("EDITORCUT")), &QToolButton::clicked, Memo, &QPlainTextEdit::cut);
    connect(Button(QStringLiteral("EDITORCOPY")), &QToolButton::clicked, Memo, &QPlainTextEdit::copy);
    connect(Button(QStringLiteral("EDITORPASTE")), &QToolButton::clicked, Memo, &QPlainTextEdit::paste);
    connect(Button(QStringLiteral("EDITORUNDO")), &QToolButton::clicked, Memo, &QPlainTextEdit::undo);
    connect(Button(QStringLiteral("EDITORREDO")), &QToolButton::clicked, Memo, &QPlainTextEdit::redo);
    connect(Button(QStringLiteral("EDITORFIND")), &QToolButton::clicked, this, [this] { ShowFindDialog(); });
    connect(Button(QStringLiteral("EDITORFINDREPLACE")), &QToolButton::clicked, this, [this] { ShowReplaceDialog(); });
}

QToolButton* TBRNEditor::addButton(int left, const char* glyph, const QString& hint)
{
    static const QHash<QString, QStyle::StandardPixmap> icons{
        {QStringLiteral("EDITOROPEN"), QStyle::SP_DialogOpenButton},
        {QStringLiteral("EDITORSAVE"), QStyle::SP_DialogSaveButton},
        {QStringLiteral("EDITORUNDO"), QStyle::SP_ArrowBack},
        {QStringLiteral("EDITORREDO"), QStyle::SP_ArrowForward},
        {QStringLiteral("EDITORFIND"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("EDITORFINDREPLACE"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("EDITORCUT"), QStyle::SP_DialogDiscardButton},
        {QStringLiteral("EDITORCOPY"), QStyle::SP_FileDialogNewFolder},
        {QStringLiteral("EDITORPASTE"), QStyle::SP_DialogApplyButton}};
    auto* button = new QToolButton(ToolBar);
    const QString name = QString::fromLatin1(glyph);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setGeometry(left, 4, 26, 24);
    const QIcon drawn = editor_DrawnGlyph(name);
    // A drawn glyph takes precedence. Names without one get their standard picture from the table,
    // and a name in neither gets the plain file icon.
    button->setIcon(drawn.isNull() ? style()->standardIcon(icons.value(name, QStyle::SP_FileIcon)) : drawn);
    button->setIconSize(QSize(16, 16));
    Buttons.append(button);
    return button;
}

QToolButton* TBRNEditor::Button(const QString& glyph) const
{
    // Gives null for an unknown name, so a caller has to pass one that addButton was given.
    for (QToolButton* button : Buttons)
        if (button->objectName() == glyph)
            return button;
    return nullptr;
}

TEditorStyle* TBRNEditor::FindStyle(const QString& name)
{
    // The result points into the highlighter's own list, so changes through it take effect there,
    // but adding or removing styles may invalidate it. Names are compared without regard to case.
    for (TEditorStyle& style : Styler->Styles)
        if (style.Name.compare(name, Qt::CaseInsensitive) == 0)
            return &style;
    return nullptr;
}

void TBRNEditor::SetKeywords(const QStringList& words)
{
    if (TEditorStyle* style = FindStyle(QStringLiteral("SQL Standard Default"))) {
        // Replaces the whole list, built-in words included; the text is then coloured anew, as a
        // changed list alone repaints nothing.
        style->Keywords = words;
        Styler->rehighlight();
    }
}

void TBRNEditor::SetDataTypeKeywords(const QStringList& words)
{
    if (TEditorStyle* style = FindStyle(QStringLiteral("SQL Standard Default"))) {
        style->Keywords = words;
        Styler->AutoCompletion.append(words);
        Styler->rehighlight();
    }
}

void TBRNEditor::OpenFile()
{
    // An unset callable is treated like a cancelled dialog.
    const QString fileName = ChooseOpenFile ? ChooseOpenFile() : QString();
    if (fileName.isEmpty())
        return;
    if (!QFileInfo::exists(fileName))
        throw EFileError(QStringLiteral("Cannot open file \"%1\".").arg(fileName));
    QString text = LoadPlainTextFile(fileName);
    // Line ends are converted before the last one is dropped; otherwise chop would remove only the
    // "\n" and leave a "\r" behind.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one final line end goes: "a\r\nb\r\n" becomes "a\nb" and shows two lines, not a third
    // empty one.
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    Memo->clear();
    // setPlainText also drops the undo history, so Undo does not lead back to the text before the
    // file was opened.
    Memo->setPlainText(text);
}

void TBRNEditor::SaveFile()
{
    const QString fileName = ChooseSaveFile ? ChooseSaveFile() : QString();
    if (fileName.isEmpty())
        return;
    QString text = Memo->toPlainText();
    // The memo separates lines with "\n"; the file gets "\r\n", the reverse of the conversion in
    // OpenFile.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Written beside the file and then put in its place.
    WritePlainTextFile(text, fileName);
}

void TBRNEditor::ShowFindDialog()
{
    TEditorSearchDialog dialog(this, false, Search, ReplaceText);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return;
    // Written only after acceptance, so Cancel keeps the former search for F3.
    Search.Text = dialog.eText->text();
    Search.CaseSensitive = dialog.cbCase->isChecked();
    Search.WholeWords = dialog.cbWhole->isChecked();
    FindNext();
}

void TBRNEditor::ShowReplaceDialog()
{
    TEditorSearchDialog dialog(this, true, Search, ReplaceText);
    if (RunModal(dialog, QDialog::Rejected) != QDialog::Accepted)
        return;
    Search.Text = dialog.eText->text();
    ReplaceText = dialog.eReplace->text();
    Search.CaseSensitive = dialog.cbCase->isChecked();
    Search.WholeWords = dialog.cbWhole->isChecked();
    // Replaces throughout the document at once, with no question per hit.
    ReplaceAll();
}

bool TBRNEditor::FindNext()
{
    // F3 before any search ends here, as there is nothing to look for.
    if (Search.Text.isEmpty())
        return false;
    QTextDocument::FindFlags flags;
    if (Search.CaseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (Search.WholeWords)
        flags |= QTextDocument::FindWholeWords;
    if (Search.Backward)
        flags |= QTextDocument::FindBackward;
    // Searches from the memo's cursor and selects the hit, so the next call goes on from there. It
    // does not wrap: past the last hit the result is false and the cursor stays.
    return Memo->find(Search.Text, flags);
}

int TBRNEditor::ReplaceAll()
{
    if (Search.Text.isEmpty())
        return 0;
    QTextDocument::FindFlags flags;
    if (Search.CaseSensitive)
        flags |= QTextDocument::FindCaseSensitively;
    if (Search.WholeWords)
        flags |= QTextDocument::FindWholeWords;
    QTextCursor edit(Memo->document());
    // The edit block belongs to the document, so the replacements made through the other cursor
    // fall into it as well and a single Undo takes them all back.
    edit.beginEditBlock();
    int count = 0;
    // Starts at position 0 whatever the memo's cursor, and Search.Backward is not used here.
    QTextCursor found = Memo->document()->find(Search.Text, 0, flags);
    while (!found.isNull()) {
        found.insertText(ReplaceText);
        ++count;
        // Continues behind the inserted text, so a replacement that contains the search text is
        // not matched again: replacing "a" by "aa" in "aba" gives "aabaa" with a count of 2 and
        // ends.
        found = Memo->document()->find(Search.Text, found.position(), flags);
    }
    edit.endEditBlock();
    return count;
}

bool TBRNEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Memo && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Modifiers are not tested, so Shift+F3 also runs FindNext in the direction Search holds.
        // Returning true keeps the key from the memo.
        if (key->key() == Qt::Key_F3) {
            FindNext();
            return true;
        }
        // Control must be the only modifier; Ctrl+Shift+F goes on to the memo.
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_F) {
            ShowFindDialog();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_H) {
            ShowReplaceDialog();
            return true;
        }
    }
    // Whatever was not handled above continues on its normal way, so typing works as usual.
    return QWidget::eventFilter(watched, event);
}
