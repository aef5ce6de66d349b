/*
 * Lays out the fields of group boxes, panels and button rows, and wraps the calls that leave the
 * form: folder dialog, file or link opening, error message. The two column layouts collect the
 * visible controls in tab order, take the widest caption as the shared caption width, then stack
 * the rows downwards. A button row is placed once and afterwards held at its right or bottom edge
 * by a keeper object living in the container. The folder and open calls each go through a
 * process-wide hook when one is set, otherwise to Qt.
 */
#include "ui/brennholtutils.h"

#include "foundation/BRNException.h"
#include "foundation/zSettingsList.h"
#include "ui/brennholtctrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QResizeEvent>
#include <QUrl>

namespace {

// Captions and bound buttons are siblings of their field, so a walk over the container meets them
// too; they must be skipped because their field places them. Neither class declares Q_OBJECT,
// hence dynamic_cast.
bool utils_isCompanion(const QWidget* w)
{
    return dynamic_cast<const TBRNBoundLabel*>(w) || dynamic_cast<const TBRNBoundButton*>(w);
}

// Labels (captions, information and link labels) are drawn, not windowed.
bool utils_isWindowed(const QWidget* w)
{
    return !qobject_cast<const QLabel*>(w) && !w->isWindow();
}

// Tests the control's own hidden state, since isVisible is false for every child while the
// container is off screen. Layouts can therefore run before the form is shown.
bool utils_isVisible(const QWidget* w)
{
    return !w->isHidden() || (w->parentWidget() && w->isVisibleTo(w->parentWidget()));
}

// Direct children only: a nested panel counts as one control and its contents are left alone.
QList<QWidget*> utils_children(QWidget* container)
{
    return container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
}

// Null for plain Qt widgets. TBRNLabeledControl is no QObject, so the cast has to go sideways
// through the joined class.
TBRNLabeledControl* utils_labeled(QWidget* w)
{
    return dynamic_cast<TBRNLabeledControl*>(w);
}

// Keeps anchored controls at their distance from the right and bottom edges.
class TBRNAnchorKeeper : public QObject {
public:
    enum : int { akRight = 1, akBottom = 2 };
    // Owned by the container, so it dies with it and needs no explicit release.
    explicit TBRNAnchorKeeper(QWidget* container) : QObject(container) { container->installEventFilter(this); }
    static TBRNAnchorKeeper* For(QWidget* container)
    {
        // No meta-object of its own: found by its type.
        for (QObject* child : container->children())
            if (auto* k = dynamic_cast<TBRNAnchorKeeper*>(child))
                return k;
        return new TBRNAnchorKeeper(container);
    }
    void Anchor(QWidget* control, int anchors)
    {
        auto* container = static_cast<QWidget*>(parent());
        for (auto& e : m_entries)
            if (e.control == control) {
                // Distances run from the container's far edges to the control's left and top, not
                // to its right and bottom. At x 310 in a container 400 wide, 90 is kept, so
                // widening to 500 moves the control to 410. Anchoring the same control again
                // replaces its entry instead of adding one.
                e = {control, anchors, container->width() - control->x(), container->height() - control->y()};
                return;
            }
        m_entries.append({control, anchors, container->width() - control->x(), container->height() - control->y()});
    }
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == parent() && event->type() == QEvent::Resize) {
            auto* container = static_cast<QWidget*>(parent());
            for (const auto& e : m_entries) {
                // The pointer turns null once the control is deleted; such entries stay in the
                // list and are passed over.
                if (!e.control)
                    continue;
                QPoint p = e.control->pos();
                if (e.anchors & akRight)
                    p.setX(container->width() - e.fromRight);
                if (e.anchors & akBottom)
                    p.setY(container->height() - e.fromBottom);
                e.control->move(p);
            }
        }
        // The container must still receive its own resize event.
        return false;
    }
private:
    struct Entry {
        QPointer<QWidget> control;
        int anchors;
        int fromRight;
        int fromBottom;
    };
    QList<Entry> m_entries;
};

std::function<bool(const QString&, const QString&, QString&)>& utils_browseHook()
{
    static std::function<bool(const QString&, const QString&, QString&)> hook;
    return hook;
}

std::function<bool(const QString&)>& utils_openHook()
{
    static std::function<bool(const QString&)> hook;
    return hook;
}

} // namespace

// An explicit order set by SetTabOrder wins; otherwise the position among the parent's children
// counts, captions and non-widget objects included. Values are narrowed to 16 bits, so 40000 reads
// as -25536.
int TabOrderOf(const QWidget* control)
{
    const QVariant v = control->property("TabOrder");
    if (v.isValid())
        return qint16(v.toInt());
    if (const QWidget* parent = control->parentWidget())
        return qint16(parent->children().indexOf(const_cast<QWidget*>(control)));
    return 0;
}

// Stores only the property read by TabOrderOf; Qt's own focus chain is not changed.
void SetTabOrder(QWidget* control, int order)
{
    control->setProperty("TabOrder", order);
}

// Appends to the list without clearing it. Hidden controls are taken from the candidates but not
// passed on, so they leave no gap in a layout. With orders A 0, B 1, C 1 the result is A, C, B.
void CollectControlsInTabOrder(QWidget* container, QList<QWidget*>& list)
{
    // Repeatedly the smallest tab order not taken yet; on a tie the later child.
    QList<QWidget*> candidates;
    for (QWidget* w : utils_children(container))
        if (utils_isWindowed(w) && !utils_isCompanion(w))
            candidates.append(w);
    while (!candidates.isEmpty()) {
        qsizetype best = 0;
        for (qsizetype j = 1; j < candidates.size(); ++j)
            if (TabOrderOf(candidates[j]) <= TabOrderOf(candidates[best]))
                best = j;
        QWidget* w = candidates.takeAt(best);
        if (utils_isVisible(w))
            list.append(w);
    }
}

// Selection sort in place. Because it swaps, ties can come out differently than in
// CollectControlsInTabOrder: equal A, B, C become C, A, B here, but C, B, A there.
void SortControlsByTabOrder(QList<QWidget*>& list)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        qsizetype best = i;
        for (qsizetype j = i + 1; j < list.size(); ++j)
            if (TabOrderOf(list[j]) <= TabOrderOf(list[best]))
                best = j;
        if (best != i)
            list.swapItemsAt(i, best);
    }
}

int CountVisibleControls(QWidget* groupBox)
{
    QList<QWidget*> list;
    CollectVisibleControls(groupBox, list);
    return int(list.size());
}

// In child order, and unlike the tab order collection it includes free-standing labels.
void CollectVisibleControls(QWidget* groupBox, QList<QWidget*>& list)
{
    for (QWidget* w : utils_children(groupBox))
        if (!utils_isCompanion(w) && utils_isVisible(w))
            list.append(w);
}

// Memos do not widen the column, though the layouts still give them the shared width. The result
// is 0 if no caption counts.
int MaxCaptionWidth(const QList<QWidget*>& list)
{
    int widest = 0;
    for (QWidget* w : list) {
        TBRNLabeledControl* c = utils_labeled(w);
        if (!c || c->LabeledKind() == TBRNLabeledControl::lkMemo || !c->BoundLabel())
            continue;
        // The caption's advance in the control's font; never less than the
        // label's own width, so that a caption never reaches into its field.
        const int text = QFontMetrics(w->font()).horizontalAdvance(c->BoundLabel()->text());
        widest = std::max({widest, text, c->BoundLabel()->text().isEmpty() ? 0 : c->BoundLabel()->width()});
    }
    return widest;
}

// Returns the new height of the box, which is also resized. With a title and two edits, y runs
// from 18 to 66 and the height is 76 plus the bottom offset.
int LayoutGroupBox(QGroupBox* groupBox, int width, int minCaptionWidth, const QString& options)
{
    bool ok = false;
    int bottomOffset = GetSettingFromText(options, QStringLiteral("bottomoffset")).trimmed().toInt(&ok);
    if (!ok)
        bottomOffset = 0;
    QList<QWidget*> list;
    CollectControlsInTabOrder(groupBox, list);
    const int cw = std::max(minCaptionWidth, MaxCaptionWidth(list));
    int y = groupBox->title().isEmpty() ? 10 : 18;
    for (QWidget* w : list) {
        int x = w->x();
        int wd = w->width();
        TBRNLabeledControl* c = utils_labeled(w);
        if (c && c->LabeledKind() == TBRNLabeledControl::lkButtonEdit) {
            // Set before SetBounds, which places the caption using this width.
            c->SetCaptionWidth(cw);
            x = cw + 8;
            const auto* be = static_cast<TBRNLabeledButtonEdit*>(c);
            // Leaves room for the button, so both kinds of field end 10 pixels before the edge.
            // With width 300, caption width 80 and a 20 pixel button, the edit spans 88 to 268 and
            // the button 270 to 290; a plain labeled field spans 88 to 290.
            wd = width - x - (be->BoundButton() ? be->BoundButton()->width() : 0) - 12;
        } else if (c) {
            c->SetCaptionWidth(cw);
            x = cw + 8;
            wd = width - cw - 18;
        } else {
            x = 8;
        }
        const int top = qobject_cast<QCheckBox*>(w) ? y + 2 : y;
        if (c)
            c->SetBounds(x, top, wd, w->height());
        else
            w->setGeometry(x, top, wd, w->height());
        // Rows have a fixed pitch of 24 whatever the control's height; only a memo advances by its
        // own height.
        y += (c && c->LabeledKind() == TBRNLabeledControl::lkMemo) ? w->height() + 3 : 24;
    }
    const int h = y + 10 + bottomOffset;
    groupBox->resize(width, h);
    return h;
}

void LayoutLabeledControls(QWidget* panel, int left, int top, int minCaptionWidth, int right)
{
    QList<QWidget*> list;
    CollectControlsInTabOrder(panel, list);
    const int cw = std::max(minCaptionWidth, MaxCaptionWidth(list));
    int y = top;
    // No extra gap here: the field begins right where the caption column ends.
    const int x = left + cw;
    for (QWidget* w : list) {
        TBRNLabeledControl* c = utils_labeled(w);
        const bool memo = c && c->LabeledKind() == TBRNLabeledControl::lkMemo;
        if (c) {
            c->SetCaptionWidth(cw);
            int wd = right - x;
            if (c->LabeledKind() == TBRNLabeledControl::lkButtonEdit) {
                const auto* be = static_cast<TBRNLabeledButtonEdit*>(c);
                // The 2 is the gap between edit and button, so the button's right edge lands on
                // the given right limit.
                wd -= (be->BoundButton() ? be->BoundButton()->width() : 0) + 2;
            }
            c->SetBounds(x, y, wd, w->height());
        } else {
            w->move(left, y);
        }
        y += memo ? w->height() + 2 : 24;
        // Shifted after y has advanced, so the 2 pixels do not add up over the following rows.
        if (qobject_cast<QCheckBox*>(w))
            w->move(w->x(), w->y() + 2);
    }
}

// Placements 0 to 2 fill from the left, 3 to 5 from the right; within each three the order is top,
// bottom, middle. Other values do nothing. The list is a copy, so sorting leaves the caller's
// order alone.
void ArrangeControlRow(QWidget* container, QList<QWidget*> controls, int placement, int margin, int offset, int gap)
{
    if (placement < 0 || placement > 5)
        return;
    if (margin == -1)
        margin = 10;
    if (offset == -1)
        offset = 10;
    SortControlsByTabOrder(controls);
    const int h = container->height();
    const auto topFor = [&](const QWidget* w) {
        switch (placement % 3) {
        case 0:
            return margin;
        case 1:
            return h - margin - w->height();
        default:
            return h / 2 - w->height() / 2;
        }
    };
    // A middle row is also held at its distance from the bottom, so it is not centred again when
    // the container grows.
    const int anchors = (placement >= 3 ? TBRNAnchorKeeper::akRight : 0)
                        | (placement % 3 != 0 ? TBRNAnchorKeeper::akBottom : 0);
    TBRNAnchorKeeper* keeper = anchors ? TBRNAnchorKeeper::For(container) : nullptr;
    const auto place = [&](QWidget* w, int left) {
        w->move(left, topFor(w));
        if (keeper)
            keeper->Anchor(w, anchors);
    };
    if (placement <= 2) {
        int x = offset;
        for (QWidget* w : controls) {
            place(w, x);
            x += w->width() + gap + 1;
        }
    } else {
        // Runs backwards so the last control sits outermost. With width 400, offset 10, gap 5 and
        // two 75 pixel buttons, the last starts at 315 and the first at 234, leaving gap + 1
        // pixels between them.
        int x = container->width() - offset;
        for (qsizetype i = controls.size() - 1; i >= 0; --i) {
            QWidget* w = controls[i];
            place(w, x - w->width());
            x -= w->width() + gap + 1;
        }
    }
}

// The folder is both input and output: the dialog starts there, or at root if it is empty, and
// cancelling leaves it unchanged.
bool BrowseForFolder(const QString& title, const QString& root, QString& folder)
{
    if (utils_browseHook())
        return utils_browseHook()(title, root, folder);
    QFileDialog dlg(nullptr, title, folder.isEmpty() ? root : folder);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly, true);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    folder = dlg.selectedFiles().constFirst();
    return true;
}

// An empty function brings Qt's dialog back.
void SetBrowseForFolderHook(std::function<bool(const QString&, const QString&, QString&)> hook)
{
    utils_browseHook() = std::move(hook);
}

// Returns 42 if the opener accepted the target, 5 for an executable file, and 2 for a refused
// scheme, a missing file or a failed opening.
int ShellExecuteFile(const QString& fileName, const QString& parameters, const QString& directory, int showCommand)
{
    Q_UNUSED(parameters);
    Q_UNUSED(showCommand);
    // Links from model text or other outside input: only web and mail links
    // and local files that cannot run are opened; nothing is executed.
    const QUrl url(fileName, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    QString target;
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto") {
        target = url.toString();
    } else {
        QString path = fileName;
        if (scheme == u"file")
            path = url.toLocalFile();
        else if (url.isValid() && scheme.size() > 1)
            return 2; // other schemes are not opened
        QFileInfo info(path);
        if (info.isRelative() && !directory.isEmpty())
            info = QFileInfo(directory + u'/' + path);
        if (!info.exists())
            return 2;
        // Folders are exempt because on Unix their execute permission only means they can be
        // entered.
        if (info.isExecutable() && !info.isDir())
            return 5;
        target = QUrl::fromLocalFile(info.absoluteFilePath()).toString();
    }
    const bool opened = utils_openHook() ? utils_openHook()(target) : QDesktopServices::openUrl(QUrl(target));
    return opened ? 42 : 2;
}

// The hook replaces only the final opening; it sees targets that passed the checks, already in URL
// form.
void SetShellOpenHook(std::function<bool(const QString&)> hook)
{
    utils_openHook() = std::move(hook);
}

void ShowUiError(QWidget* parent, const QString& message)
{
    const QString platform = QGuiApplication::platformName();
    // These platforms have no user to close a modal box, which would block the run.
    if (platform == u"offscreen" || platform == u"minimal")
        qWarning("%s", qPrintable(message));
    else
        QMessageBox::warning(parent, QApplication::applicationDisplayName(), message);
}

// Call only from within a catch block: the bare throw rethrows the current exception, and without
// one the program terminates.
QString CurrentExceptionMessage()
{
    try {
        throw;
    } catch (const EBRNException& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error.");
    }
}
