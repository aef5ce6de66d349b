// The print preview window: one page of the diagram as it will be printed,
// the page buttons, the print options and scaling, printer setup and printing.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QSpinBox;
class QToolButton;
class TBRNDiagram;
class TBRNPrinter;

class TFormPrintPreview : public QDialog {
public:
    explicit TFormPrintPreview(TBRNDiagram* diagram, QWidget* owner = nullptr);
    ~TFormPrintPreview() override;

    QWidget* pTop = nullptr;
    QToolButton* sbPrint = nullptr;
    QToolButton* sbPrinterSetup = nullptr;
    QToolButton* sbPrev = nullptr;
    QToolButton* sbNext = nullptr;
    QGroupBox* gbOptions = nullptr;
    QCheckBox* chSelectedOnly = nullptr;
    QCheckBox* chShadows = nullptr;
    QCheckBox* chPrintToFit = nullptr;
    QGroupBox* gbScaling = nullptr;
    QSpinBox* eScale = nullptr;
    QWidget* pBody = nullptr;
    QLabel* pImage = nullptr;
    QFrame* pShadowHor = nullptr;
    QFrame* pShadowVer = nullptr;
    QLabel* pProgress = nullptr;

    TBRNPrinter& Printer() { return *m_printer; }
    int PageIndex() const { return m_pageIndex; }
    // The message of the last failed command (tests read it).
    QString LastErrorMessage;
    // Runs the printer setup dialog on the printer; true when confirmed.
    // Tests replace it.
    std::function<bool(TFormPrintPreview& form)> RunPrinterSetup;

    // Renders the current page and shows it.
    void ShowPage();

    void sbPrevClick();
    void sbNextClick();
    void sbPrinterSetupClick();
    void sbPrintClick();
    void chSelectedOnlyClick();
    void chShadowsClick();
    void chPrintToFitClick();
    void eScaleChange();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void guarded(const std::function<void()>& action);
    std::unique_ptr<TBRNPrinter> m_printer;
    int m_pageIndex = 0;
    bool m_creating = true;
    bool m_showing = false;
};

// The preview of a diagram, shown modally. Raises "Cannot print because the
// diagram window is empty." when the diagram has no control.
void ShowPrintPreview(TBRNDiagram* diagram, QWidget* owner = nullptr);
