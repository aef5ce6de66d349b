#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvik for Databases"));
    QLabel window(QStringLiteral("Tarvik for Databases"));
    window.resize(800, 600);
    window.show();
    return app.exec();
}
