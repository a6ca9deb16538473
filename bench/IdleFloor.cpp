// The floors of the program benchmarks: with "--tick" a Qt program that ticks at 16 ms, the
// period the program once polled at; with "--window" the bare Qt GUI without any timer that
// Brisko's memory and idle cost are weighed against: a shown main window with a menu bar and
// eleven combo boxes of 22 entries.
#include <QApplication>
#include <QComboBox>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [] {});
    if (arguments.contains("--tick"))
        tick.start(16);
    std::unique_ptr<QMainWindow> window;
    if (arguments.contains("--window")) {
        window = std::make_unique<QMainWindow>();
        for (const char* menu : {"&Datei", "&Bearbeiten", "&Wechseln zu", "&Extras", "&?"})
            window->menuBar()->addMenu(QString::fromUtf8(menu))->addAction("Eintrag");
        auto* page = new QWidget;
        auto* rows = new QVBoxLayout(page);
        for (int n = 1; n <= 11; ++n) {
            auto* list = new QComboBox;
            for (int i = 0; i < 22; ++i)
                list->addItem(QString("Aktion %1").arg(i));
            rows->addWidget(list);
        }
        window->setCentralWidget(page);
        window->resize(687, 492);
        window->show();
    }
    return app.exec();
}
