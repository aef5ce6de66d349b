/*
 * Runs a model checker while a small window shows its progress and counts. Run hands the
 * dictionaries to the checker, shows the window and calls CheckModel, which hooks the checker's
 * OnObjectDone for the length of the check. Each such event reaches ObjectDone, which now and then
 * updates the object line and refreshes the counts through ShowCounts. The check runs on the
 * calling thread, so the window repaints only when events are processed in between. A checker
 * given to UseChecker is borrowed and must be set before Run.
 */
#include "app/frmModelCheck.h"

#include "foundation/gfx/MarkupText.h"
#include "model/zDataDictionary.h"
#include "project/BRNProject.h"
#include "ui/BRNHotSpotPanel.h"
#include "ui/DialogRunner.h"
#include "ui/UIServices.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const int modelcheck_ClientWidth = 420;
const int modelcheck_ButtonBarHeight = 41;

QLabel* modelcheck_Line(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setIndent(4);
    // Plain text keeps a project or object name such as "<b>" from being read as markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A count box: the caption on the left, the number right-aligned.
QWidget* modelcheck_CountBox(QWidget* parent, const char* name, const QString& caption, const char* numberName,
                             QLabel*& number)
{
    auto* box = new QFrame(parent);
    box->setObjectName(QLatin1String(name));
    box->setFrameShape(QFrame::StyledPanel);
    box->setFrameShadow(QFrame::Sunken);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 0, 6, 0);
    auto* label = new QLabel(caption, box);
    label->setObjectName(QLatin1String(name) + QStringLiteral("Caption"));
    // number refers to the caller's field, so this sets pH, pW or pE of the form.
    number = new QLabel(QStringLiteral("0"), box);
    number->setObjectName(QLatin1String(numberName));
    number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(label);
    layout->addWidget(number, 1);
    return box;
}

} // namespace

TFormModelCheck::TFormModelCheck(QWidget* owner) : QDialog(owner ? owner : AppMainForm())
{
    setObjectName(QStringLiteral("FormModelCheck"));
    setWindowTitle(QStringLiteral("Checking model"));
    // The font must be in place before ArrangeControls, which derives the line height from it.
    if (QWidget* main = AppMainForm())
        setFont(main->font());
    pProject = modelcheck_Line(this, "pProject", QString());
    pObject = modelcheck_Line(this, "pObject", QStringLiteral("Preparing...."));
    pHints = modelcheck_CountBox(this, "pHints", QStringLiteral("Hints:"), "pH", pH);
    pWarnings = modelcheck_CountBox(this, "pWarnings", QStringLiteral("Warnings:"), "pW", pW);
    pErrors = modelcheck_CountBox(this, "pErrors", QStringLiteral("Errors:"), "pE", pE);
    pButtons = new QWidget(this);
    pButtons->setObjectName(QStringLiteral("pButtons"));
    bOK = new QPushButton(QStringLiteral("OK"), pButtons);
    bOK->setObjectName(QStringLiteral("bOK"));
    bOK->setDefault(true);
    bOK->resize(75, 25);
    connect(bOK, &QPushButton::clicked, this, &QDialog::accept);
    ArrangeControls();
    CentreOnMainForm(*this);
}

void TFormModelCheck::ArrangeControls()
{
    const int lineHeight = GetFontHeight(TFontFromQFont(font())) + 10;
    // Leaves a margin of 9 on both sides: 420 - 18 = 402.
    const int lineWidth = modelcheck_ClientWidth - 18;
    pProject->setGeometry(9, 9, lineWidth, lineHeight);
    // QRect's bottom() is the last row inside the rectangle, so + 1 gives the first free row and +
    // 4 the gap.
    pObject->setGeometry(9, pProject->geometry().bottom() + 1 + 4, lineWidth, lineHeight);
    // Two gaps of 4 separate three boxes: (402 - 8) / 3 = 131. The division drops a remainder of
    // 1, so the last box ends one pixel short of the lines above.
    const int boxWidth = (lineWidth - 8) / 3;
    const int boxTop = pObject->geometry().bottom() + 1 + 4;
    int left = 9;
    for (QWidget* box : {pHints, pWarnings, pErrors}) {
        box->setGeometry(left, boxTop, boxWidth, lineHeight);
        left += boxWidth + 4;
    }
    // With a line height of 24 the count boxes end at 89 and the height is 72 + 41 + 36 = 149, so
    // the button bar starts at 108.
    const int clientHeight = 3 * lineHeight + modelcheck_ButtonBarHeight + 36;
    pButtons->setGeometry(0, clientHeight - modelcheck_ButtonBarHeight, modelcheck_ClientWidth,
                          modelcheck_ButtonBarHeight);
    bOK->move((modelcheck_ClientWidth - bOK->width()) / 2, (modelcheck_ButtonBarHeight - bOK->height()) / 2);
    setFixedSize(modelcheck_ClientWidth, clientHeight);
}

void TFormModelCheck::UseChecker(TModelChecker& checker) { m_checker = &checker; }

bool TFormModelCheck::Run(bool showResult, TBRNDataDictionary* dictionary, TBRNDataDictionary* modelDictionary)
{
    ShowResult = showResult;
    m_checker->Dictionary = dictionary;
    m_checker->ModelDictionary = modelDictionary;
    // Starting above 9 makes the first object's name appear at once.
    m_progressCounter = 10;
    show();
    const bool ok = CheckModel(dictionary);
    hide();
    // The same window comes back modally, now with the final counts and "Model checked".
    if (ShowResult)
        RunModal(*this, QDialog::Accepted);
    return ok;
}

bool TFormModelCheck::CheckModel(TBRNDataDictionary* dictionary)
{
    // No count equals -1, so the first ShowCounts writes all three numbers, zeros included, over
    // those of an earlier run.
    m_shownHints = m_shownWarnings = m_shownErrors = -1;
    TBRNProject* project = GetActiveProject();
    pProject->setText(QStringLiteral("Project: ") + (project ? project->GetProjectName() : QString()));
    // Lets the window paint before the check occupies the thread.
    QCoreApplication::processEvents();
    // The window's view joins whatever the caller wired to the checker.
    struct Restore {
        TModelChecker& checker;
        TModelChecker::TObjectEvent objectDone;
        QLabel* pObject;
        ~Restore()
        {
            // Runs on a normal return and on an exception alike, so the checker doesn't keep a
            // lambda that points to this window.
            checker.OnObjectDone = std::move(objectDone);
            pObject->setText(QStringLiteral("Model checked"));
        }
    } restore{*m_checker, m_checker->OnObjectDone, pObject};
    // The caller's handler runs first, then the window's own update.
    m_checker->OnObjectDone = [this, previous = restore.objectDone](TBRNNamedObject* object) {
        if (previous)
            previous(object);
        ObjectDone(object);
    };
    const bool ok = m_checker->CheckModel(dictionary);
    // Picks up whatever was counted after the last object event.
    ShowCounts();
    return ok;
}

void TFormModelCheck::ObjectDone(TBRNNamedObject* object)
{
    // Names appear for objects 1, 11, 21 and so on. A null object still advances the counter but
    // shows nothing, so the next real object takes its turn.
    if (object && m_progressCounter > 9) {
        m_progressCounter = 0;
        if (isVisible()) {
            pObject->setText(object->GetName());
            QCoreApplication::processEvents();
        }
    }
    ++m_progressCounter;
    ShowCounts();
}

void TFormModelCheck::ShowCounts()
{
    const struct {
        int count;
        // A reference, so assigning c.shown below updates the form's field although the array is
        // const.
        int& shown;
        QLabel* label;
    } counts[] = {{m_checker->Hints, m_shownHints, pH},
                  {m_checker->Warnings, m_shownWarnings, pW},
                  {m_checker->Errors, m_shownErrors, pE}};
    for (const auto& c : counts) {
        if (c.count == c.shown)
            continue;
        c.shown = c.count;
        c.label->setText(QString::number(c.count));
    }
}

bool RunModelCheckWindow(TModelChecker& checker, bool showResult)
{
    TFormModelCheck form;
    form.UseChecker(checker);
    // The checker's own dictionaries are passed back in, so Run's assignments leave them
    // unchanged.
    return form.Run(showResult, checker.Dictionary, checker.ModelDictionary);
}
