// Helpers of the widget tests: pictures of widgets for a person to look at,
// a registry store on a temporary file, and a main form to centre on.
#pragma once

#include "foundation/RegistryStore.h"
#include "foundation/zTarvikGlobals.h"
#include "ui/UIServices.h"
#include "ui/frmSimple.h"

#include "tests/support/TestSupport.h"

#include <QDir>
#include <QImage>
#include <QWidget>

#include <memory>

namespace uitest {

// Saves a picture of the widget into $TARVIK_UI_SHOTS (when set) as <name>.png.
inline QImage Shot(QWidget& widget, const QString& name)
{
    const QImage image = widget.grab().toImage();
    const QString folder = qEnvironmentVariable("TARVIK_UI_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    return image;
}

// A registry store on a temporary file for the dialog positions, the program's
// registry key, and a main form at a known place; all undone at the end.
class FormsEnvironment {
public:
    explicit FormsEnvironment(bool withMainForm = true)
        : m_store(std::make_unique<RegistryStore>(m_dir.file(QStringLiteral("registry"))))
    {
        m_savedKey = AppRegistryKey;
        AppRegistryKey = QStringLiteral("SOFTWARE\\Brennholt\\Tarvik for Databases");
        SetFormsRegistryStore(m_store.get());
        if (withMainForm) {
            m_main = std::make_unique<QWidget>();
            m_main->setGeometry(100, 50, 600, 500);
            SetAppMainForm(m_main.get());
        }
    }
    ~FormsEnvironment()
    {
        SetAppMainForm(nullptr);
        SetFormsRegistryStore(nullptr);
        AppRegistryKey = m_savedKey;
    }
    RegistryStore& store() { return *m_store; }
    QWidget* mainForm() { return m_main.get(); }
    QString formsKey(const QString& name) const { return AppRegistryKey + QStringLiteral("\\Forms\\") + name; }

private:
    testsupport::TempDir m_dir;
    std::unique_ptr<RegistryStore> m_store;
    std::unique_ptr<QWidget> m_main;
    QString m_savedKey;
};

} // namespace uitest
