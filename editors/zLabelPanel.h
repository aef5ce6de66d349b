// The label strip of an object (its label names drawn as coloured tags in
// the colours of the project's labels) and the flat button that opens
// "Select labels" for a strip.
#pragma once

#include <QStringList>
#include <QToolButton>
#include <QWidget>

class TBRNNamedObjectsList;

class TBRNLabelsGraphicControl : public QWidget {
public:
    explicit TBRNLabelsGraphicControl(QWidget* parent = nullptr);

    // The list that gives the colours (not owned; may be nullptr: grey tags).
    void SetLabelList(TBRNNamedObjectsList* labels);
    TBRNNamedObjectsList* LabelList() const { return m_labels; }
    const QStringList& Names() const { return m_names; }
    // Resizes the strip to its tags and repaints it.
    void SetNames(const QStringList& names);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fitSize();
    TBRNNamedObjectsList* m_labels = nullptr;
    QStringList m_names;
};

class TBRNLabelsButton : public QToolButton {
public:
    explicit TBRNLabelsButton(QWidget* parent = nullptr);
    void SetStrip(TBRNLabelsGraphicControl* strip) { m_strip = strip; }
    TBRNLabelsGraphicControl* Strip() const { return m_strip; }
    // "Select labels" on the strip's label list and names; on OK the strip
    // shows the chosen names.
    void Click();

private:
    TBRNLabelsGraphicControl* m_strip = nullptr;
};
